// The tool's options, each once: its names, its argument, the range or the words it takes, what
// the shell offers after it and its lines in --help. The parser, the nearest-option hint, --help
// and the bash completion are made from this table, the manual page is checked against it, and
// the desktop program reads the options it shares with the tool (--help, --version) from it.
// Plain C++ with no library behind it, so that the window and the build's generators can use it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "convert/Settings.h"

namespace gw::cli {

enum class OptionId {
  kOutput,
  kFormat,
  kScale,
  kWidth,
  kHeight,
  kCellAspect,
  kHorizontalShrink,
  kVerticalShrink,
  kContrast,
  kInvert,
  kNoAutorotate,
  kCoverage,
  kDither,
  kMatch,
  kChars,
  kFont,
  kFontSize,
  kSeed,
  kThreads,
  kTable,
  kQuiet,
  kHelp,
  kVersion,
};

// What the shell offers after an option that takes a value.
enum class Completion {
  kOwnValue,    // nothing: a value of the user's own (a number, a text)
  kFile,        // file names
  kWords,       // the option's words
  kFontFamily,  // the installed fixed-pitch families
};

// One of the words an option takes, with the value it stands for (an enumerator of the option's
// own type, as a whole number).
struct OptionWord {
  std::string_view word;
  int value;
};

struct OptionRow {
  OptionId id;
  char shortName = 0;              // 'o' for -o; 0 for none
  std::string_view longName;       // "--output"
  std::string_view argument = {};  // "FILE"; empty for a switch
  Completion completion = Completion::kOwnValue;
  // The words it takes, in the order its error lists them; what a word option's words are called
  // in that error ("format").
  std::span<const OptionWord> words = {};
  std::string_view wordsAre = {};
  // The whole numbers it takes; {0, 0}: no such range.
  IntRange range = {0, 0};
  // Its lines in --help after the names' column, '\n' between them; "{range}" stands for the
  // range as RangeText writes it.
  std::string_view help = {};
  // The desktop program takes it too, to the same effect.
  bool window = false;
};

// In the order --help lists them.
std::span<const OptionRow> Options();

// The option named exactly `name` ("-o", "--output"), or nullptr.
const OptionRow* FindOption(std::string_view name);

// "1..100", or "1 or 2" where the range holds two numbers.
std::string RangeText(IntRange range);

// The words an option's error lists: "text, cp1252, ansi, html, png or svg".
std::string WordList(const OptionRow& option);

// The option's names as --help and the shell show them: "-o, --output" or "--scale".
std::string OptionNames(const OptionRow& option);

// The option's block of --help: its names and argument, then its help lines in the column.
std::string HelpLines(const OptionRow& option);

}  // namespace gw::cli
