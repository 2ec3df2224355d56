#include "cli/CliOptions.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "cli/OptionTable.h"
#include "cli/PictureSource.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"

namespace gw::cli {

namespace {

template <typename... Values>
UsageError Usage(const char* text, const Values&... values) {
  return UsageError(FillText(text, {std::string(values)...}));
}

std::string CodePointName(char32_t cp) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (char32_t v = cp; v != 0 || digits.size() < 4; v >>= 4) digits.insert(digits.begin(), kHex[v & 0xF]);
  return "U+" + digits;
}

// A whole number in decimal digits only: no sign, no spaces, no fraction.
template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
  T value{};
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A whole number within the option's range.
int ParseInRange(const std::string& option, const std::string& text, IntRange range) {
  std::string_view digits = text;
  const bool negative = digits.starts_with('-');
  if (negative) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    throw Usage(msg::kNotWholeNumber, option, text);
  // Too many digits for an int is still a number, just far out of range.
  const auto value = ParseWhole<int>(digits);
  if (!value || !range.Contains(negative ? -*value : *value))
    throw Usage(msg::kOutOfRange, option, text, std::to_string(range.min), std::to_string(range.max));
  return negative ? -*value : *value;
}

// The value one of the option's words stands for. The error names the option in full, however
// it was typed: it lists that option's words.
int ParseWord(const OptionRow& row, const std::string& text) {
  for (const OptionWord& word : row.words)
    if (word.word == text) return word.value;
  throw Usage(msg::kUnknownWord, row.longName, row.wordsAre, text, WordList(row));
}

// The shape of a character cell, height over width: from a tenth to ten times as high as wide.
constexpr double kMinCellAspect = 0.1;
constexpr double kMaxCellAspect = 10.0;
constexpr double kTerminalCellAspect = 2.0;

// A number, or "font" (nullopt): the cells of the font the characters are measured in.
std::optional<double> ParseCellAspect(const std::string& option, const std::string& text) {
  if (text == "font") return std::nullopt;
  double value = 0;
  const bool plain = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (!plain || ec != std::errc() || end != text.data() + text.size()) throw Usage(msg::kNotNumberOrFont, option, text);
  if (value < kMinCellAspect || value > kMaxCellAspect) throw Usage(msg::kOutOfRange, option, text, "0.1", "10");
  return value;
}

// Edits (insertions, deletions, substitutions, swaps of neighbours) from one text to the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The known option nearest to an unknown one: the only one it begins, or the nearest within a
// few edits (a third of its length at most, so that short names are not matched to anything).
std::string NearestOption(std::string name) {
  if (name.size() > 2 && name[0] == '-' && name[1] != '-') name.insert(0, "-");  // -width
  if (name.size() < 3) return "";
  std::string_view prefixed;
  int prefixes = 0;
  for (const OptionRow& known : Options())
    if (known.longName.starts_with(name)) prefixed = known.longName, ++prefixes;
  if (prefixes == 1) return std::string(prefixed);
  std::string_view best;
  std::size_t bestDistance = std::max<std::size_t>(1, std::min<std::size_t>(3, (name.size() - 2) / 3)) + 1;
  for (const OptionRow& known : Options())
    if (const std::size_t d = EditDistance(name, known.longName); d < bestDistance)
      best = known.longName, bestDistance = d;
  return std::string(best);
}

UsageError UnknownOption(const std::string& arg, const std::string& name) {
  const std::string nearest = NearestOption(arg.starts_with("--") ? name : arg);
  if (nearest.empty()) return Usage(msg::kUnknownOption, arg);
  return Usage(msg::kUnknownOptionNear, arg, nearest);
}

std::string ParseChars(const std::string& option, const std::string& utf8) {
  std::string bytes;
  char32_t bad = 0;
  if (!Utf8ToCp1252(utf8, bytes, bad)) {
    if (bad == 0xFFFD) throw Usage(msg::kCharsNotUtf8, option);
    throw Usage(msg::kCharNotCp1252, option, CodePointName(bad));
  }
  return bytes;
}

// ".bmp, .jpg, .jpeg, .png or .webp", from the table of kinds.
std::string ExtensionList() {
  std::vector<std::string_view> all;
  for (const PictureKindInfo& info : PictureKinds())
    all.insert(all.end(), info.extensions.begin(), info.extensions.end());
  std::string list;
  for (std::size_t i = 0; i < all.size(); ++i)
    list += (i == 0 ? "." : i + 1 == all.size() ? " or ." : ", .") + std::string(all[i]);
  return list;
}

// What the command line has said so far, and what it says of itself once it is read.
struct Reading {
  CliOptions o;
  bool cellAspectGiven = false;
};

// One option with its value (empty for a switch) into what the command line says.
void Take(Reading& r, const OptionRow& row, const std::string& name, const std::string& value) {
  CliOptions& o = r.o;
  switch (row.id) {
    case OptionId::kOutput:
      o.output = value;
      if (o.output.empty()) throw Usage(msg::kNameEmpty, name, "file");
      break;
    case OptionId::kFormat:
      o.format = OutputFormat(ParseWord(row, value));
      break;
    case OptionId::kScale:
      o.scale = ParseInRange(name, value, row.range);
      break;
    case OptionId::kWidth:
      o.size.columns = ParseInRange(name, value, row.range);
      break;
    case OptionId::kHeight:
      o.size.rows = ParseInRange(name, value, row.range);
      break;
    case OptionId::kCellAspect:
      o.size.cellAspect = ParseCellAspect(name, value);
      r.cellAspectGiven = true;
      break;
    case OptionId::kHorizontalShrink:
      o.values.shrink.horizontal = ParseInRange(name, value, row.range);
      o.size.horizontalGiven = true;
      break;
    case OptionId::kVerticalShrink:
      o.values.shrink.vertical = ParseInRange(name, value, row.range);
      o.size.verticalGiven = true;
      break;
    case OptionId::kContrast:
      o.values.contrast = ParseInRange(name, value, row.range);
      break;
    case OptionId::kInvert:
      o.values.invert = true;
      break;
    case OptionId::kNoAutorotate:
      o.autorotate = false;
      break;
    case OptionId::kCoverage:
      o.values.coverage = Coverage(ParseWord(row, value));
      break;
    case OptionId::kDither:
      o.values.dither = true;
      break;
    case OptionId::kMatch:
      o.values.match = Match(ParseWord(row, value));
      break;
    case OptionId::kChars:
      o.values.availableCharacters = ParseChars(name, value);
      break;
    case OptionId::kFont:
      o.fontFamily = value;
      if (o.fontFamily.empty()) throw Usage(msg::kNameEmpty, name, "font");
      break;
    case OptionId::kFontSize:
      o.fontSize = ParseInRange(name, value, row.range);
      break;
    case OptionId::kSeed:
      o.seed = ParseWhole<std::uint64_t>(value);
      if (!o.seed)
        throw Usage(msg::kSeedNotWholeNumber, name, value, std::to_string(std::numeric_limits<std::uint64_t>::max()));
      break;
    case OptionId::kThreads:
      o.threads = ParseInRange(name, value, row.range);
      break;
    case OptionId::kTable:
      o.table = true;
      break;
    case OptionId::kQuiet:
      o.quiet = true;
      break;
    case OptionId::kHelp:
      o.help = true;
      break;
    case OptionId::kVersion:
      o.version = true;
      break;
  }
}

// What the options say of each other and of the picture, once all are read.
void CheckTogether(Reading& r, const std::vector<std::string>& operands) {
  CliOptions& o = r.o;
  // Text is mostly read in a terminal, whose cells are about twice as high as wide; an image or
  // a page draws the font's own cells.
  const bool drawn =
      o.format == OutputFormat::kPng || o.format == OutputFormat::kSvg || o.format == OutputFormat::kHtml;
  if (!r.cellAspectGiven && !drawn) o.size.cellAspect = kTerminalCellAspect;
  if (o.scale && o.format != OutputFormat::kPng) throw Usage(msg::kOnlyForFormat, "--scale", "png");
  if (o.size.columns && o.size.horizontalGiven) throw Usage(msg::kSideSetTwice, "--width", "--hshrink", "width");
  if (o.size.rows && o.size.verticalGiven) throw Usage(msg::kSideSetTwice, "--height", "--vshrink", "height");
  if (o.table) {
    if (!operands.empty()) throw Usage(msg::kTakesNoPicture, "--table");
    return;
  }
  if (operands.empty()) throw Usage(msg::kNoPicture);
  if (operands.size() > 1) throw Usage(msg::kOnePictureAtATime, operands[1]);
  o.picture = operands.front();
  if (o.picture != kStandardInput && KindOfName(o.picture) == PictureKind::kNone)
    throw Usage(msg::kNotAPictureName, o.picture, ExtensionList());
}

}  // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
  Reading r;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Split "--name=value" and "-xVALUE" forms; remember whether a value came attached.
    std::string name = arg;
    std::optional<std::string> attached;
    if (arg.starts_with("--")) {
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        attached = arg.substr(eq + 1);
      }
    } else if (arg.size() > 2) {
      name = arg.substr(0, 2);
      attached = arg.substr(2);
    }
    const OptionRow* row = FindOption(name);
    if (!row) throw UnknownOption(arg, name);
    std::string value;
    if (row->argument.empty()) {
      // "-height" is a long option with a dash lost, not -h with a value.
      if (attached && !name.starts_with("--")) throw UnknownOption(arg, name);
      if (attached) throw Usage(msg::kTakesNoValue, name);
    } else if (attached) {
      value = *attached;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      throw Usage(msg::kValueMissing, name);
    }
    Take(r, *row, name, value);
  }
  if (!r.o.help && !r.o.version) CheckTogether(r, operands);
  return r.o;
}

std::string UsageText() {
  std::string text =
      "Usage: glyphweave-cli [OPTIONS] PICTURE\n"
      "       glyphweave-cli --table [--chars TEXT] [--coverage TABLE]\n"
      "                      [--font NAME] [--font-size PX]\n"
      "Turns a BMP, JPEG, PNG or WebP picture into text art, one character per pixel\n"
      "of the picture as shrunk. PICTURE - reads the picture from standard input, its\n"
      "kind told by its first bytes. Transparent parts of a PNG or WebP picture are\n"
      "put onto white. A JPEG is turned upright as its EXIF orientation says (a\n"
      "phone's photo taken standing).\n"
      "\n";
  for (const OptionRow& option : Options()) text += HelpLines(option);
  return text +
         "\n"
         "Without --width, --height, --hshrink or --vshrink, output to a terminal fits\n"
         "the whole picture on the screen, width and height; output to a file or a pipe\n"
         "keeps one character per pixel.\n"
         "\n"
         "Examples:\n"
         "  glyphweave-cli photo.jpg                         fit the terminal\n"
         "  glyphweave-cli -f ansi --invert photo.png        in colour, light on dark\n"
         "  glyphweave-cli --width 120 -o art.txt photo.jpg  a file 120 characters wide\n"
         "  glyphweave-cli -f html --width 200 -o art.html photo.jpg\n"
         "                                                   a web page\n"
         "  glyphweave-cli -f png --width 160 -o art.png photo.jpg\n"
         "                                                   an image of the art\n"
         "  curl -s https://example.org/a.png | glyphweave-cli --height 40 -\n"
         "                                                   from standard input\n"
         "\n"
         "Exit status: 0 on success, 1 when the picture cannot be read or converted\n"
         "(nothing is written), 2 for a command line that cannot be used.\n";
}

}  // namespace gw::cli
