#include "cli/TextOutput.h"

#include <array>
#include <cstring>
#include <string>

#include "platform/Cp1252.h"

namespace gw::cli {

namespace {

constexpr std::size_t kBufferBytes = std::size_t(1) << 20;

// A short byte string padded to four bytes, so it can be copied whole and the cursor moved by
// its length: no per-character branching or stream operations on the hot path.
struct Piece {
  char bytes[4];
  std::uint8_t size;
};

inline char* Put(char* out, const Piece& p) {
  std::memcpy(out, p.bytes, 4);
  return out + p.size;
}

const std::array<Piece, 256>& Utf8Table() {
  static const std::array<Piece, 256> table = [] {
    std::array<Piece, 256> t{};
    for (int b = 0; b < 256; ++b) {
      std::string s;
      AppendUtf8(s, Cp1252ToUnicode(std::uint8_t(b)));
      std::memcpy(t[b].bytes, s.data(), s.size());
      t[b].size = std::uint8_t(s.size());
    }
    return t;
  }();
  return table;
}

const std::array<Piece, 256>& DecimalTable() {
  static const std::array<Piece, 256> table = [] {
    std::array<Piece, 256> t{};
    for (int v = 0; v < 256; ++v) {
      const std::string s = std::to_string(v);
      std::memcpy(t[v].bytes, s.data(), s.size());
      t[v].size = std::uint8_t(s.size());
    }
    return t;
  }();
  return table;
}

class Utf8Output : public TextOutput {
 public:
  explicit Utf8Output(OutputTarget& target) : TextOutput(target) {}
  void Line(std::string_view chars, const TColor*) override {
    const auto& utf8 = Utf8Table();
    // Up to three bytes a character, one spare for the padded copy, and the line feed.
    char* out = Reserve(chars.size() * 3 + 4);
    for (char c : chars) out = Put(out, utf8[std::uint8_t(c)]);
    *out++ = '\n';
    Advance(out);
  }
};

class Cp1252Output : public TextOutput {
 public:
  explicit Cp1252Output(OutputTarget& target) : TextOutput(target) {}
  void Line(std::string_view chars, const TColor*) override {
    char* out = Reserve(chars.size() + 2);
    std::memcpy(out, chars.data(), chars.size());
    out += chars.size();
    *out++ = '\r';
    *out++ = '\n';
    Advance(out);
  }
};

class AnsiOutput : public TextOutput {
 public:
  explicit AnsiOutput(OutputTarget& target) : TextOutput(target) {}
  bool NeedsColour() const override { return true; }
  void Line(std::string_view chars, const TColor* colours) override {
    static constexpr std::string_view kLead = "\x1b[38;2;";
    static constexpr std::string_view kReset = "\x1b[0m\n";
    const auto& utf8 = Utf8Table();
    const auto& dec = DecimalTable();
    // Per character at most the escape (7 + 3 * 4 + 1 = 20 bytes) and three bytes of text.
    char* out = Reserve(chars.size() * 23 + kReset.size() + 4);
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const TColor c = colours[i];
      if (i == 0 || c != colours[i - 1]) {
        std::memcpy(out, kLead.data(), kLead.size());
        out = Put(out + kLead.size(), dec[c & 0xFF]);
        *out++ = ';';
        out = Put(out, dec[(c >> 8) & 0xFF]);
        *out++ = ';';
        out = Put(out, dec[(c >> 16) & 0xFF]);
        *out++ = 'm';
      }
      out = Put(out, utf8[std::uint8_t(chars[i])]);
    }
    std::memcpy(out, kReset.data(), kReset.size());
    Advance(out + kReset.size());
  }
};

class HtmlOutput : public TextOutput {
 public:
  explicit HtmlOutput(OutputTarget& target) : TextOutput(target) {}
  bool NeedsColour() const override { return true; }

  void Begin(std::string_view title) override {
    Append(
        "<!DOCTYPE html>\n"
        "<html>\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<title>");
    std::string escaped;
    for (char c : title) {
      const std::string_view e = Escape(c);
      escaped.append(e.empty() ? std::string_view(&c, 1) : e);
    }
    Append(escaped);
    Append(
        "</title>\n"
        "<style>\n"
        "body { background: #ffffff; margin: 0; }\n"
        "pre { font-family: \"Liberation Mono\", \"Courier New\", Courier, monospace; font-size: 11px; "
        "line-height: 1; margin: 8px; }\n"
        "</style>\n"
        "</head>\n"
        "<body>\n"
        "<pre>\n");
  }

  void Line(std::string_view chars, const TColor* colours) override {
    static constexpr std::string_view kOpen = "<span style=\"color:#";
    static constexpr std::string_view kClose = "</span>";
    static constexpr char kHex[] = "0123456789abcdef";
    const auto& utf8 = Utf8Table();
    // Per character at most a closing and an opening tag (7 + 20 + 8 bytes) and an entity.
    char* out = Reserve(chars.size() * 41 + kClose.size() + 2);
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const TColor c = colours[i];
      if (i == 0 || c != colours[i - 1]) {
        if (i != 0) {
          std::memcpy(out, kClose.data(), kClose.size());
          out += kClose.size();
        }
        std::memcpy(out, kOpen.data(), kOpen.size());
        out += kOpen.size();
        for (int shift : {4, 0, 12, 8, 20, 16}) *out++ = kHex[(c >> shift) & 0xF];
        *out++ = '"';
        *out++ = '>';
      }
      const std::string_view e = Escape(chars[i]);
      if (e.empty()) {
        out = Put(out, utf8[std::uint8_t(chars[i])]);
      } else {
        std::memcpy(out, e.data(), e.size());
        out += e.size();
      }
    }
    if (!chars.empty()) {
      std::memcpy(out, kClose.data(), kClose.size());
      out += kClose.size();
    }
    *out++ = '\n';
    Advance(out);
  }

  void End() override {
    Append("</pre>\n</body>\n</html>\n");
    TextOutput::End();
  }

 private:
  // The characters that would be read as markup; the empty text for every other one.
  static std::string_view Escape(char c) {
    switch (c) {
      case '&':
        return "&amp;";
      case '<':
        return "&lt;";
      case '>':
        return "&gt;";
      case '"':
        return "&quot;";
      default:
        return {};
    }
  }
};

}  // namespace

TextOutput::TextOutput(OutputTarget& target)
    : target_(target), buffer_(new char[kBufferBytes]), capacity_(kBufferBytes) {}

TextOutput::~TextOutput() = default;

char* TextOutput::Reserve(std::size_t bytes) {
  if (used_ + bytes > capacity_) {
    Flush();
    if (bytes > capacity_) {
      buffer_.reset(new char[bytes]);
      capacity_ = bytes;
    }
  }
  return buffer_.get() + used_;
}

void TextOutput::Append(std::string_view text) {
  char* out = Reserve(text.size());
  std::memcpy(out, text.data(), text.size());
  Advance(out + text.size());
}

void TextOutput::Flush() {
  if (used_ == 0) return;
  target_.Write(buffer_.get(), used_);
  used_ = 0;
}

std::unique_ptr<TextOutput> MakeTextOutput(OutputFormat format, OutputTarget& target) {
  switch (format) {
    case OutputFormat::kCp1252:
      return std::make_unique<Cp1252Output>(target);
    case OutputFormat::kAnsi:
      return std::make_unique<AnsiOutput>(target);
    case OutputFormat::kHtml:
      return std::make_unique<HtmlOutput>(target);
    case OutputFormat::kText:
      break;
  }
  return std::make_unique<Utf8Output>(target);
}

}  // namespace gw::cli
