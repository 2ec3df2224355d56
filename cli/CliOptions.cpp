#include "cli/CliOptions.h"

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

OutputFormat ParseFormat(const std::string& text) {
  if (text == "text") return OutputFormat::kText;
  if (text == "cp1252") return OutputFormat::kCp1252;
  if (text == "ansi") return OutputFormat::kAnsi;
  if (text == "html") return OutputFormat::kHtml;
  throw UsageError("--format: unknown format '" + text + "' (text, cp1252, ansi or html)");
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

}  // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
  CliOptions o;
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
      if (attached) throw UsageError(name + ": takes no value");
    };
    if (name == "-o" || name == "--output") {
      o.output = value();
      if (o.output.empty()) throw UsageError(name + ": the file name is empty");
    } else if (name == "-f" || name == "--format") {
      o.format = ParseFormat(value());
    } else if (name == "--hshrink") {
      o.values.horizontalShrink = ParsePercent(name, value(), kShrinkRange);
    } else if (name == "--vshrink") {
      o.values.verticalShrink = ParsePercent(name, value(), kShrinkRange);
    } else if (name == "--contrast") {
      o.values.contrast = ParsePercent(name, value(), kContrastRange);
    } else if (name == "--chars") {
      o.values.availableCharacters = ParseChars(value());
    } else if (name == "--seed") {
      const std::string text = value();
      const auto seed = ParseWhole<std::uint64_t>(text);
      if (!seed) throw UsageError("--seed: '" + text + "' is not a whole number from 0 to 18446744073709551615");
      o.seed = *seed;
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
      throw UsageError("unknown option '" + arg + "'");
    }
  }
  if (o.help || o.version) return o;
  if (o.table) {
    if (!operands.empty()) throw UsageError("--table takes no picture");
    return o;
  }
  if (operands.empty()) throw UsageError("no picture given");
  if (operands.size() > 1) throw UsageError("one picture at a time ('" + operands[1] + "' is one too many)");
  o.picture = operands.front();
  if (KindOfPicture(o.picture) == PictureKind::kNone)
    throw UsageError("'" + o.picture +
                     "' is not a picture this program reads (the name must end in .bmp, .jpg or .jpeg)");
  return o;
}

std::string UsageText() {
  return "Usage: glyphweave-cli [OPTIONS] PICTURE\n"
         "       glyphweave-cli --table [--chars TEXT]\n"
         "Turns a BMP or JPEG picture into text art, one character per pixel.\n"
         "\n"
         "  -o, --output FILE     write to FILE instead of standard output\n"
         "  -f, --format FORMAT   text (default): UTF-8, LF after every line\n"
         "                        cp1252: Windows-1252, CR LF after every line\n"
         "                        ansi: UTF-8 with 24-bit terminal colours\n"
         "                        html: a standalone HTML page in colour\n"
         "      --hshrink P       horizontal shrink ratio, whole percent 1..100 (default 100)\n"
         "      --vshrink P       vertical shrink ratio, whole percent 1..100 (default 100)\n"
         "      --contrast P      increase grey-level contrast by P percent, 0..100 (default 0)\n"
         "      --chars TEXT      the available characters (each must exist in Windows-1252);\n"
         "                        default: the 97 characters of the options window\n"
         "      --seed N          seed of the random choice among equally near characters\n"
         "                        (default: from the clock)\n"
         "      --table           print the character table instead of converting\n"
         "  -h, --help            show this help\n"
         "      --version         show the version\n";
}

}  // namespace gw::cli
