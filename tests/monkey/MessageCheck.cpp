#include "MessageCheck.h"

#include <cstdlib>
#include <regex>
#include <set>
#include <string_view>
#include <vector>

#include "platform/Error.h"

namespace gw::monkey {

namespace {

// What may stand in a placeholder. A file name is always given in full; a cause is the
// system's own description of an error number, or the program's refusal to wait on a pipe.
enum class Slot { Path, Cause, Number, Text };

struct Template {
  const char* text;
  std::vector<Slot> slots;
};

// Every text the window can show. The font notice is missing on purpose: it goes to the
// terminal, and a box showing it would be a fault.
const std::vector<Template>& Templates() {
  static const std::vector<Template> all = {
      {msg::kCannotOpenFile, {Slot::Path, Slot::Cause}},
      {msg::kCannotCreateFile, {Slot::Path, Slot::Cause}},
      {msg::kCannotWriteFile, {Slot::Path, Slot::Cause}},
      {msg::kCannotWriteStandardOutput, {Slot::Cause}},
      {msg::kBitmapNotValid, {}},
      {msg::kStreamRead, {}},
      {msg::kSystemError, {Slot::Number, Slot::Cause}},
      {msg::kJpegError, {Slot::Number}},
      {msg::kPngError, {Slot::Text}},
      {msg::kWebpError, {Slot::Text}},
      {msg::kNotAPicture, {}},
      {msg::kScanLineOutOfRange, {}},
      {msg::kInvalidFloatOp, {}},
      {msg::kFloatDivByZero, {}},
      {msg::kDivByZero, {}},
      {msg::kFailedSaveStream, {}},
      {msg::kInvalidShrinkRatio, {}},
      {msg::kNoAvailableCharacters, {}},
      {msg::kOutOfMemory, {}},
      {msg::kFontEngineFailed, {}},
      {msg::kNoFixedPitchFont, {}},
      {msg::kFontCellTooNarrow, {Slot::Text, Slot::Number}},
      {msg::kNothingToDraw, {}},
      {msg::kImageTooLarge, {Slot::Number, Slot::Number, Slot::Number}},
  };
  return all;
}

const std::set<std::string>& Causes() {
  static const std::set<std::string> causes = [] {
    std::set<std::string> all;
    for (int errnum = 0; errnum < 200; ++errnum) all.insert(SystemText(errnum));
    all.insert(msg::kWouldWait);
    return all;
  }();
  return causes;
}

bool IsNumber(std::string_view s) {
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  if (s.empty() || s.size() > 10) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool Fits(Slot slot, std::string_view s) {
  switch (slot) {
    case Slot::Path:
      return !s.empty() && s.front() == '/';
    case Slot::Cause:
      return Causes().count(std::string(s)) != 0;
    case Slot::Number:
      return IsNumber(s);
    case Slot::Text:
      return true;
  }
  return false;
}

// A template split at its placeholders: literal, slot, literal, ..., literal.
struct Pattern {
  std::vector<std::string> literals;
  std::vector<Slot> slots;
};

Pattern Split(const Template& t) {
  Pattern p;
  std::string literal;
  for (const char* c = t.text; *c; ++c) {
    if (c[0] == '%' && (c[1] == 's' || c[1] == 'd')) {
      p.literals.push_back(literal);
      literal.clear();
      ++c;
    } else {
      literal += *c;
    }
  }
  p.literals.push_back(literal);
  p.slots = t.slots;
  return p;
}

// The system error's number and its description belong together.
bool Consistent(const std::vector<std::string_view>& filled, const std::vector<Slot>& slots) {
  if (slots.size() != 2 || slots[0] != Slot::Number || slots[1] != Slot::Cause) return true;
  const long long errnum = std::strtoll(std::string(filled[0]).c_str(), nullptr, 10);
  return errnum >= 0 && errnum <= 100000 && SystemText(static_cast<int>(errnum)) == filled[1];
}

bool Match(const Pattern& p, std::string_view text, std::size_t slot, std::vector<std::string_view>& filled) {
  const std::string& literal = p.literals[slot];
  if (text.substr(0, literal.size()) != literal) return false;
  text.remove_prefix(literal.size());
  if (slot == p.slots.size()) return text.empty() && Consistent(filled, p.slots);
  for (std::size_t end = 0; end <= text.size(); ++end) {
    const std::string_view value = text.substr(0, end);
    if (!Fits(p.slots[slot], value)) continue;
    filled.push_back(value);
    if (Match(p, text.substr(end), slot + 1, filled)) return true;
    filled.pop_back();
  }
  return false;
}

bool MatchesTable(std::string_view raw) {
  for (const Template& t : Templates()) {
    std::vector<std::string_view> filled;
    if (Match(Split(t), raw, 0, filled)) return true;
  }
  return false;
}

}  // namespace

bool IsProgramMessage(const std::string& boxText) {
  // The box adds a full stop to some texts: the text before it is the message, and the box must
  // have completed it exactly as it completes every message.
  std::vector<std::string> raws = {boxText};
  if (!boxText.empty() && boxText.back() == '.') raws.push_back(boxText.substr(0, boxText.size() - 1));
  for (const std::string& raw : raws)
    if (MessageBoxText(raw) == boxText && MatchesTable(raw)) return true;
  return false;
}

bool IsProgramQuestion(const std::string& boxText) {
  // Sizes are written with the locale's group separators, here commas.
  static const std::regex largeImage(
      "The image will be [0-9][0-9,]* \u00d7 [0-9][0-9,]* pixels \\([0-9][0-9,]* megapixels\\); many viewers cannot "
      "open an image this large\\.\n\nExport it anyway\\?");
  return boxText == "Save changes to the text?" || std::regex_match(boxText, largeImage);
}

}  // namespace gw::monkey
