#include "cli/CliOptions.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "cli/PictureSource.h"
#include "platform/Cp1252.h"

namespace gw::cli {

namespace {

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

int ParsePercent(const std::string& option, const std::string& text, IntRange range) {
  std::string_view digits = text;
  const bool negative = digits.starts_with('-');
  if (negative) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    throw UsageError(option + ": '" + text + "' is not a whole number");
  // Too many digits for an int is still a number, just far out of range.
  const auto value = ParseWhole<int>(digits);
  if (!value || !range.Contains(negative ? -*value : *value))
    throw UsageError(option + ": " + text + " is out of range " + std::to_string(range.min) + ".." +
                     std::to_string(range.max));
  return negative ? -*value : *value;
}

Coverage ParseCoverage(const std::string& text) {
  if (text == "design") return Coverage::kDesign;
  if (text == "grey") return Coverage::kGrey;
  throw UsageError("--coverage: unknown table '" + text + "' (grey or design)");
}

Match ParseMatch(const std::string& text) {
  if (text == "tone") return Match::kTone;
  if (text == "shape") return Match::kShape;
  throw UsageError("--match: unknown choice '" + text + "' (tone or shape)");
}

OutputFormat ParseFormat(const std::string& text) {
  if (text == "text") return OutputFormat::kText;
  if (text == "cp1252") return OutputFormat::kCp1252;
  if (text == "ansi") return OutputFormat::kAnsi;
  if (text == "html") return OutputFormat::kHtml;
  if (text == "png") return OutputFormat::kPng;
  if (text == "svg") return OutputFormat::kSvg;
  throw UsageError("--format: unknown format '" + text + "' (text, cp1252, ansi, html, png or svg)");
}

// A bound on the output: a picture has at most this many pixels a side, and so the text at
// most this many characters a line or lines.
constexpr IntRange kOutputSizeRange{1, 1 << 16};

// Cores a run may use: the work splits in two at most.
constexpr IntRange kThreadsRange{1, 2};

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
  if (!plain || ec != std::errc() || end != text.data() + text.size())
    throw UsageError(option + ": '" + text + "' is not a number or 'font'");
  if (value < kMinCellAspect || value > kMaxCellAspect)
    throw UsageError(option + ": " + text + " is out of range 0.1..10");
  return value;
}

// The options, for suggestions; the short forms are -o, -f, -q and -h.
constexpr std::string_view kLongOptions[] = {
    "--output",   "--format", "--width", "--height",    "--cell-aspect", "--hshrink", "--vshrink", "--invert",
    "--contrast", "--chars",  "--seed",  "--table",     "--help",        "--version", "--threads", "--no-autorotate",
    "--coverage", "--dither", "--font",  "--font-size", "--scale",       "--match",   "--quiet"};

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
  for (std::string_view known : kLongOptions)
    if (known.starts_with(name)) prefixed = known, ++prefixes;
  if (prefixes == 1) return std::string(prefixed);
  std::string_view best;
  std::size_t bestDistance = std::max<std::size_t>(1, std::min<std::size_t>(3, (name.size() - 2) / 3)) + 1;
  for (std::string_view known : kLongOptions)
    if (const std::size_t d = EditDistance(name, known); d < bestDistance) best = known, bestDistance = d;
  return std::string(best);
}

UsageError UnknownOption(const std::string& arg, const std::string& name) {
  const std::string nearest = NearestOption(arg.starts_with("--") ? name : arg);
  return UsageError("unknown option '" + arg + "'" + (nearest.empty() ? "" : " (did you mean '" + nearest + "'?)"));
}

std::string ParseChars(const std::string& utf8) {
  std::string bytes;
  char32_t bad = 0;
  if (!Utf8ToCp1252(utf8, bytes, bad)) {
    if (bad == 0xFFFD) throw UsageError("--chars: the text is not valid UTF-8");
    throw UsageError("--chars: " + CodePointName(bad) + " is not a Windows-1252 character");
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

}  // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
  CliOptions o;
  bool cellAspectGiven = false;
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
    auto value = [&]() -> std::string {
      if (attached) return *attached;
      if (i + 1 >= args.size()) throw UsageError(name + ": a value is missing");
      return args[++i];
    };
    auto flag = [&]() {
      // "-height" is a long option with a dash lost, not -h with a value.
      if (attached && !name.starts_with("--")) throw UnknownOption(arg, name);
      if (attached) throw UsageError(name + ": takes no value");
    };
    if (name == "-o" || name == "--output") {
      o.output = value();
      if (o.output.empty()) throw UsageError(name + ": the file name is empty");
    } else if (name == "-f" || name == "--format") {
      o.format = ParseFormat(value());
    } else if (name == "--hshrink") {
      o.values.shrink.horizontal = ParsePercent(name, value(), kShrinkRange);
      o.size.horizontalGiven = true;
    } else if (name == "--vshrink") {
      o.values.shrink.vertical = ParsePercent(name, value(), kShrinkRange);
      o.size.verticalGiven = true;
    } else if (name == "--width") {
      o.size.columns = ParsePercent(name, value(), kOutputSizeRange);
    } else if (name == "--height") {
      o.size.rows = ParsePercent(name, value(), kOutputSizeRange);
    } else if (name == "--cell-aspect") {
      o.size.cellAspect = ParseCellAspect(name, value());
      cellAspectGiven = true;
    } else if (name == "--invert") {
      flag();
      o.values.invert = true;
    } else if (name == "--no-autorotate") {
      flag();
      o.autorotate = false;
    } else if (name == "--coverage") {
      o.values.coverage = ParseCoverage(value());
    } else if (name == "--match") {
      o.values.match = ParseMatch(value());
    } else if (name == "--dither") {
      flag();
      o.values.dither = true;
    } else if (name == "--contrast") {
      o.values.contrast = ParsePercent(name, value(), kContrastRange);
    } else if (name == "--chars") {
      o.values.availableCharacters = ParseChars(value());
    } else if (name == "--seed") {
      const std::string text = value();
      const auto seed = ParseWhole<std::uint64_t>(text);
      if (!seed) throw UsageError("--seed: '" + text + "' is not a whole number from 0 to 18446744073709551615");
      o.seed = *seed;
    } else if (name == "--font") {
      o.fontFamily = value();
      if (o.fontFamily.empty()) throw UsageError("--font: the font name is empty");
    } else if (name == "--font-size") {
      o.fontSize = ParsePercent(name, value(), kCharHeightRange);
    } else if (name == "--threads") {
      o.threads = ParsePercent(name, value(), kThreadsRange);
    } else if (name == "--scale") {
      o.scale = ParsePercent(name, value(), {1, kMaxPngScale});
    } else if (name == "-q" || name == "--quiet") {
      flag();
      o.quiet = true;
    } else if (name == "--table") {
      flag();
      o.table = true;
    } else if (name == "-h" || name == "--help") {
      flag();
      o.help = true;
    } else if (name == "--version") {
      flag();
      o.version = true;
    } else {
      throw UnknownOption(arg, name);
    }
  }
  if (o.help || o.version) return o;
  // Text is mostly read in a terminal, whose cells are about twice as high as wide; an image or
  // a page draws the font's own cells.
  const bool drawn =
      o.format == OutputFormat::kPng || o.format == OutputFormat::kSvg || o.format == OutputFormat::kHtml;
  if (!cellAspectGiven && !drawn) o.size.cellAspect = kTerminalCellAspect;
  if (o.scale && o.format != OutputFormat::kPng) throw UsageError("--scale is for -f png only");
  if (o.size.columns && o.size.horizontalGiven)
    throw UsageError("--width and --hshrink both set the width: give one of them");
  if (o.size.rows && o.size.verticalGiven)
    throw UsageError("--height and --vshrink both set the height: give one of them");
  if (o.table) {
    if (!operands.empty()) throw UsageError("--table takes no picture");
    return o;
  }
  if (operands.empty()) throw UsageError("no picture given");
  if (operands.size() > 1) throw UsageError("one picture at a time ('" + operands[1] + "' is one too many)");
  o.picture = operands.front();
  if (o.picture != kStandardInput && KindOfName(o.picture) == PictureKind::kNone)
    throw UsageError("'" + o.picture + "' is not a picture this program reads (the name must end in " +
                     ExtensionList() + "; - reads standard input)");
  return o;
}

std::string UsageText() {
  return "Usage: glyphweave-cli [OPTIONS] PICTURE\n"
         "       glyphweave-cli --table [--chars TEXT] [--coverage TABLE]\n"
         "                      [--font NAME] [--font-size PX]\n"
         "Turns a BMP, JPEG, PNG or WebP picture into text art, one character per pixel\n"
         "of the picture as shrunk. PICTURE - reads the picture from standard input, its\n"
         "kind told by its first bytes. Transparent parts of a PNG or WebP picture are\n"
         "put onto white. A JPEG is turned upright as its EXIF orientation says (a\n"
         "phone's photo taken standing).\n"
         "\n"
         "  -o, --output FILE     write to FILE instead of standard output\n"
         "  -f, --format FORMAT   text (default): UTF-8, LF after every line\n"
         "                        cp1252: Windows-1252, CR LF after every line\n"
         "                        ansi: UTF-8 with 24-bit terminal colours\n"
         "                        html: a standalone HTML page in colour\n"
         "                        png: an image of the text as the window draws it,\n"
         "                        in colour\n"
         "                        svg: a vector picture of the same, in the same font\n"
         "      --scale N         png: each pixel N x N, 1..16 (default 1)\n"
         "      --width COLS      exactly COLS characters a line; the number of lines\n"
         "                        keeps the picture's proportions. A picture narrower\n"
         "                        than COLS pixels is not enlarged: it keeps one\n"
         "                        character per pixel\n"
         "      --height ROWS     exactly ROWS lines, likewise (both: each sets its own\n"
         "                        side); a picture of fewer rows is not enlarged\n"
         "      --cell-aspect R   a character cell's height over its width, for\n"
         "                        keeping the proportions; 'font': the cells of the\n"
         "                        --font as the window draws them (1.75 for its own,\n"
         "                        8 x 14 pixels). Default: 2, a terminal's, for\n"
         "                        text; 'font' for html, png and svg\n"
         "      --hshrink P       horizontal shrink ratio, whole percent 1..100\n"
         "                        (default 100)\n"
         "      --vshrink P       vertical shrink ratio, whole percent 1..100\n"
         "                        (default 100)\n"
         "      --contrast P      increase grey-level contrast by P percent, 0..100\n"
         "                        (default 0)\n"
         "      --invert          light text on a dark background: the character for\n"
         "                        grey g is the one for 255 - g (colours stay as they\n"
         "                        are); html, png and svg are drawn on black\n"
         "      --no-autorotate   convert a JPEG as it is stored, ignoring its EXIF\n"
         "                        orientation\n"
         "      --coverage TABLE  how the characters' brightness is measured:\n"
         "                        design (default), black pixels of the whole text\n"
         "                        drawn at once; grey, each character alone,\n"
         "                        anti-aliased, over its whole cell (finer tones)\n"
         "      --dither          spread each pixel's error between its grey level and\n"
         "                        its character's brightness to its neighbours\n"
         "                        (Floyd-Steinberg)\n"
         "      --match HOW       tone (default): each character by its ink alone;\n"
         "                        shape: by the shape of the picture under it too,\n"
         "                        its lines and edges followed, where a character\n"
         "                        covers at least a glyph's pixels of the picture\n"
         "      --chars TEXT      the available characters (each must exist in\n"
         "                        Windows-1252); default: the 97 characters of the\n"
         "                        options window\n"
         "      --font NAME       measure the characters in the installed fixed-pitch\n"
         "                        font NAME (default: Liberation Mono, the window's)\n"
         "      --font-size PX    ... at a character height of PX pixels, 6..48\n"
         "                        (default 11)\n"
         "      --seed N          seed of the random choice among equally near\n"
         "                        characters (default: from the clock)\n"
         "      --threads N       use N cores (1 or 2; default: 2 where the machine\n"
         "                        has them)\n"
         "      --table           print the character table (of the chosen --coverage)\n"
         "                        instead of converting\n"
         "  -q, --quiet           show no progress bar (one is shown on standard\n"
         "                        error, when it is a terminal, for runs longer\n"
         "                        than half a second)\n"
         "  -h, --help            show this help\n"
         "      --version         show the version\n"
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
