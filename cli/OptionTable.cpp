/*
 * Keeps the program's options as one constant table and derives from it the lookup by name and the
 * wording for ranges, word lists and help. A row joins an option's identifier and names with its
 * argument, its range or words and its help text, so a lookup and the help draw on the same data.
 * HelpLines builds one help entry, taking the names from OptionNames and, where the help text
 * holds a {range} mark, the limits from RangeText. Argument values are not checked here: ranges
 * and words are only handed out. The functions keep no state beyond the table, so they need no
 * order of calls.
 */
#include "cli/OptionTable.h"

#include <algorithm>
#include <array>

#include "export/ArtWriter.h"

namespace gw::cli {

namespace {

// The names' column of --help: two spaces, the names and argument, at least two spaces more.
constexpr std::size_t kHelpColumn = 24;

// Each word carries its enumerator as a plain int, because the one OptionWord type serves formats,
// coverages and matches alike; whoever reads the number must cast it back to the enumeration of
// that row. A new format needs an entry here and also a line in the --format help below, which is
// written by hand.
constexpr OptionWord kFormats[] = {{"text", int(ExportFormat::kText)}, {"cp1252", int(ExportFormat::kCp1252)},
                                   {"ansi", int(ExportFormat::kAnsi)}, {"html", int(ExportFormat::kHtml)},
                                   {"png", int(ExportFormat::kPng)},   {"svg", int(ExportFormat::kSvg)}};
// WordList keeps the order of these entries, so this list reads "grey or design" although design
// is the default.
constexpr OptionWord kCoverages[] = {{"grey", int(Coverage::kGrey)}, {"design", int(Coverage::kDesign)}};
constexpr OptionWord kMatches[] = {{"tone", int(Match::kTone)}, {"shape", int(Match::kShape)}};
// Besides a number.
constexpr OptionWord kCellAspects[] = {{"font", 0}};

// A bound on the output: a picture has at most this many pixels a side, and so the text at
// most this many characters a line or lines.
constexpr IntRange kOutputSizeRange{1, 1 << 16};
// Cores a run may use: the work splits in two at most.
constexpr IntRange kThreadsRange{1, 2};

using C = Completion;
using Id = OptionId;

// The array's length is deduced from the rows, which is why each one spells out OptionRow.
// Designated initialisers must follow the order in which OptionRow declares its members, and a
// member left out takes its default. In a help text "\n" starts a new line of the help column, and
// {range} is filled in from the row's own range; the defaults quoted there are plain text and must
// be changed by hand along with the real ones.
constexpr std::array kOptions{
    OptionRow{.id = Id::kOutput,
              .shortName = 'o',
              .longName = "--output",
              .argument = "FILE",
              .completion = C::kFile,
              .help = "write to FILE instead of standard output"},
    OptionRow{.id = Id::kFormat,
              .shortName = 'f',
              .longName = "--format",
              .argument = "FORMAT",
              .completion = C::kWords,
              .words = kFormats,
              .wordsAre = "format",
              .help = "text (default): UTF-8, LF after every line\n"
                      "cp1252: Windows-1252, CR LF after every line\n"
                      "ansi: UTF-8 with 24-bit terminal colours\n"
                      "html: a standalone HTML page in colour\n"
                      "png: an image of the text as the window draws it,\n"
                      "in colour\n"
                      "svg: a vector picture of the same, in the same font"},
    OptionRow{.id = Id::kScale,
              .longName = "--scale",
              .argument = "N",
              .range = {1, kMaxPngScale},
              .help = "png: each pixel N x N, {range} (default 1)"},
    OptionRow{.id = Id::kWidth,
              .longName = "--width",
              .argument = "COLS",
              .range = kOutputSizeRange,
              .help = "exactly COLS characters a line; the number of lines\n"
                      "keeps the picture's proportions. A picture narrower\n"
                      "than COLS pixels is not enlarged: it keeps one\n"
                      "character per pixel"},
    OptionRow{.id = Id::kHeight,
              .longName = "--height",
              .argument = "ROWS",
              .range = kOutputSizeRange,
              .help = "exactly ROWS lines, likewise (both: each sets its own\n"
                      "side); a picture of fewer rows is not enlarged"},
    OptionRow{.id = Id::kCellAspect,
              .longName = "--cell-aspect",
              .argument = "R",
              .completion = C::kWords,
              .words = kCellAspects,
              .help = "a character cell's height over its width, for\n"
                      "keeping the proportions; 'font': the cells of the\n"
                      "--font as the window draws them (1.75 for its own,\n"
                      "8 x 14 pixels). Default: 2, a terminal's, for\n"
                      "text; 'font' for html, png and svg"},
    OptionRow{.id = Id::kHorizontalShrink,
              .longName = "--hshrink",
              .argument = "P",
              .range = kShrinkRange,
              .help = "horizontal shrink ratio, whole percent {range}\n"
                      "(default 100)"},
    OptionRow{.id = Id::kVerticalShrink,
              .longName = "--vshrink",
              .argument = "P",
              .range = kShrinkRange,
              .help = "vertical shrink ratio, whole percent {range}\n"
                      "(default 100)"},
    OptionRow{.id = Id::kContrast,
              .longName = "--contrast",
              .argument = "P",
              .range = kContrastRange,
              .help = "increase grey-level contrast by P percent, {range}\n"
                      "(default 0)"},
    OptionRow{.id = Id::kInvert,
              .longName = "--invert",
              .help = "light text on a dark background: the character for\n"
                      "grey g is the one for 255 - g (colours stay as they\n"
                      "are); html, png and svg are drawn on black"},
    OptionRow{.id = Id::kNoAutorotate,
              .longName = "--no-autorotate",
              .help = "convert a JPEG as it is stored, ignoring its EXIF\n"
                      "orientation"},
    OptionRow{.id = Id::kCoverage,
              .longName = "--coverage",
              .argument = "TABLE",
              .completion = C::kWords,
              .words = kCoverages,
              .wordsAre = "table",
              .help = "how the characters' brightness is measured:\n"
                      "design (default), black pixels of the whole text\n"
                      "drawn at once; grey, each character alone,\n"
                      "anti-aliased, over its whole cell (finer tones)"},
    OptionRow{.id = Id::kDither,
              .longName = "--dither",
              .help = "spread each pixel's error between its grey level and\n"
                      "its character's brightness to its neighbours\n"
                      "(Floyd-Steinberg)"},
    OptionRow{.id = Id::kMatch,
              .longName = "--match",
              .argument = "HOW",
              .completion = C::kWords,
              .words = kMatches,
              .wordsAre = "choice",
              .help = "tone (default): each character by its ink alone;\n"
                      "shape: by the shape of the picture under it too,\n"
                      "its lines and edges followed, where a character\n"
                      "covers at least a glyph's pixels of the picture"},
    OptionRow{.id = Id::kChars,
              .longName = "--chars",
              .argument = "TEXT",
              .help = "the available characters (each must exist in\n"
                      "Windows-1252); default: the 97 characters of the\n"
                      "options window"},
    OptionRow{.id = Id::kFont,
              .longName = "--font",
              .argument = "NAME",
              .completion = C::kFontFamily,
              .help = "measure the characters in the installed fixed-pitch\n"
                      "font NAME (default: Liberation Mono, the window's)"},
    OptionRow{.id = Id::kFontSize,
              .longName = "--font-size",
              .argument = "PX",
              .range = kCharHeightRange,
              .help = "... at a character height of PX pixels, {range}\n"
                      "(default 11)"},
    OptionRow{.id = Id::kSeed,
              .longName = "--seed",
              .argument = "N",
              .help = "seed of the random choice among equally near\n"
                      "characters (default: from the clock)"},
    OptionRow{.id = Id::kThreads,
              .longName = "--threads",
              .argument = "N",
              .range = kThreadsRange,
              .help = "use N cores ({range}; default: 2 where the machine\n"
                      "has them)"},
    OptionRow{.id = Id::kTable,
              .longName = "--table",
              .help = "print the character table (of the chosen --coverage)\n"
                      "instead of converting"},
    OptionRow{.id = Id::kQuiet,
              .shortName = 'q',
              .longName = "--quiet",
              .help = "show no progress bar (one is shown on standard\n"
                      "error, when it is a terminal, for runs longer\n"
                      "than half a second)"},
    OptionRow{.id = Id::kHelp, .shortName = 'h', .longName = "--help", .help = "show this help", .window = true},
    OptionRow{.id = Id::kVersion, .longName = "--version", .argument = "", .help = "show the version", .window = true},
};

}  // namespace

// A view of the table itself, in row order; the table is static, so the span and the pointers
// FindOption returns hold for the whole run.
std::span<const OptionRow> Options() { return kOptions; }

// Matches a whole name only: "--output" and "-o" both find the first row, but "--output=x" and
// "-ox" find nothing, so an attached value must be split off beforehand. Gives null for an unknown
// name.
const OptionRow* FindOption(std::string_view name) {
  // A row without a short name holds a zero there, and testing it first keeps a dash followed by a
  // zero byte from matching such a row. The length is tested before the two characters are read.
  for (const OptionRow& option : kOptions)
    if (option.longName == name ||
        (option.shortName && name.size() == 2 && name[0] == '-' && name[1] == option.shortName))
      return &option;
  return nullptr;
}

std::string RangeText(IntRange range) {
  const std::string min = std::to_string(range.min), max = std::to_string(range.max);
  // Two neighbouring values are named outright: {1, 2} gives "1 or 2", while {1, 65536} gives
  // "1..65536".
  return range.max == range.min + 1 ? min + " or " + max : min + ".." + max;
}

std::string WordList(const OptionRow& option) {
  std::string list;
  // The first word is tested for before the last, so a single word gets no " or " in front. The
  // six formats give "text, cp1252, ansi, html, png or svg"; a row without words gives an empty
  // string.
  for (std::size_t i = 0; i < option.words.size(); ++i)
    list += (i == 0 ? "" : i + 1 == option.words.size() ? " or " : ", ") + std::string(option.words[i].word);
  return list;
}

std::string OptionNames(const OptionRow& option) {
  // The braces matter: they make a string of the two characters, where parentheses would ask for
  // as many copies of the letter as the dash's character code.
  return (option.shortName ? std::string{'-', option.shortName} + ", " : "") + std::string(option.longName);
}

std::string HelpLines(const OptionRow& option) {
  // Six spaces stand in for the width of "  -o, ", so the long names line up whether or not a
  // short one precedes them.
  std::string names = (option.shortName ? "  " : "      ") + OptionNames(option);
  if (!option.argument.empty()) names += " " + std::string(option.argument);
  std::string help(option.help);
  // Only the first mark is replaced, and 7 is its length. A text without the mark stays as it is,
  // so the limits of --width do not show in its help.
  if (const auto at = help.find("{range}"); at != std::string::npos) help.replace(at, 7, RangeText(option.range));
  // "  -o, --output FILE" is 19 characters and gets 5 spaces to reach column 24. The inner minimum
  // keeps the unsigned subtraction from wrapping round for longer names; those get 2 spaces, and
  // their first help line starts further right than the rest.
  std::string lines =
      names + std::string(std::max<std::size_t>(2, kHelpColumn - std::min(names.size(), kHelpColumn)), ' ');
  for (std::size_t from = 0;;) {
    const std::size_t end = help.find('\n', from);
    // On the last piece `end` is npos, and substr cuts the huge count down to what remains. A help
    // text without a line break passes through here once.
    lines += help.substr(from, end - from) + "\n";
    if (end == std::string::npos) break;
    from = end + 1;
    // Added only once a further piece is known to follow, so the entry ends with its line break
    // and no stray indent.
    lines += std::string(kHelpColumn, ' ');
  }
  return lines;
}

}  // namespace gw::cli
