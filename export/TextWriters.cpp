// The writers of text: UTF-8, Windows-1252, terminal colours and a web page, each turning
// lines into bytes in large buffered writes.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "export/ArtWriter.h"
#include "export/WriterParts.h"
#include "platform/Cp1252.h"
#include "platform/GlyphRasteriser.h"

namespace gw {

namespace {

using detail::Piece;
using detail::Put;
using detail::Utf8Table;

constexpr std::size_t kBufferBytes = std::size_t(1) << 20;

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

class Utf8Output : public ArtWriter {
 public:
  explicit Utf8Output(ByteOutput& target) : ArtWriter(target) {}
  void Line(std::string_view chars, const TColor*) override {
    const auto& utf8 = Utf8Table();
    // Up to three bytes a character, one spare for the padded copy, and the line feed.
    char* out = Reserve(chars.size() * 3 + 4);
    for (char c : chars) out = Put(out, utf8[std::uint8_t(c)]);
    *out++ = '\n';
    Advance(out);
  }
};

class Cp1252Output : public ArtWriter {
 public:
  explicit Cp1252Output(ByteOutput& target) : ArtWriter(target) {}
  void Line(std::string_view chars, const TColor*) override {
    char* out = Reserve(chars.size() + 2);
    std::memcpy(out, chars.data(), chars.size());
    out += chars.size();
    *out++ = '\r';
    *out++ = '\n';
    Advance(out);
  }
};

class AnsiOutput : public ArtWriter {
 public:
  explicit AnsiOutput(ByteOutput& target) : ArtWriter(target) {}
  bool NeedsColour() const override { return true; }
  void Line(std::string_view chars, const TColor* colours) override {
    static constexpr std::string_view kLead = "\x1b[38;2;";
    static constexpr std::string_view kReset = "\x1b[0m\n";
    const auto& utf8 = Utf8Table();
    const auto& dec = DecimalTable();
    // Per character at most the escape (7 + 3 * 4 + 1 = 20 bytes) and three bytes of text.
    char* out = Reserve(chars.size() * 23 + kReset.size() + 4);
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const TColor c = colours ? colours[i] : TColor(0);
      if (i == 0 || (colours && c != colours[i - 1])) {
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

class HtmlOutput : public ArtWriter {
 public:
  HtmlOutput(ByteOutput& target, const ArtLook& look) : ArtWriter(target), look_(look) {}
  bool NeedsColour() const override { return true; }

  void Begin(const ArtFrame& frame) override {
    if (!frame.font) throw std::logic_error("a page needs the art's font");
    const GlyphRasteriser& font = *frame.font;
    Append(
        "<!DOCTYPE html>\n"
        "<html>\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<title>");
    std::string escaped;
    for (char c : frame.title) {
      const std::string_view e = detail::MarkupEscape(c);
      escaped.append(e.empty() ? std::string_view(&c, 1) : e);
    }
    Append(escaped);
    // The pane's cell grid: its face at its em height, the em stretched to the pane's width
    // and the spacing making up the rest of each cell, one line every line height.
    const double stretch = double(font.PixelWidth()) / font.PixelHeight();
    const double spacing = font.Advance() / stretch - font.PixelHeight() * font.DesignAdvance();
    std::string style = "pre { font-family: \"" + CssName(font.FamilyName()) +
                        "\", monospace; font-size: " + std::to_string(font.PixelHeight()) +
                        "px; line-height: " + std::to_string(font.LineHeight()) +
                        "px; letter-spacing: " + Decimal(spacing) + "px; margin: 8px; ";
    if (font.PixelWidth() != font.PixelHeight())
      style += "transform: scaleX(" + Decimal(stretch) + "); transform-origin: 0 0; ";
    style += "}\n";
    Append(
        "</title>\n"
        "<style>\n");
    Append(look_.darkBackground ? "body { background: #000000; color: #ffffff; margin: 0; }\n"
                                : "body { background: #ffffff; color: #000000; margin: 0; }\n");
    Append(style);
    Append(
        "</style>\n"
        "</head>\n"
        "<body>\n"
        "<pre>\n");
  }

  void Line(std::string_view chars, const TColor* colours) override {
    static constexpr std::string_view kOpen = "<span style=\"color:#";
    static constexpr std::string_view kClose = "</span>";
    const auto& utf8 = Utf8Table();
    // Per character at most a closing and an opening tag (7 + 20 + 8 bytes) and an entity.
    char* out = Reserve(chars.size() * 41 + kClose.size() + 2);
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const TColor c = colours ? colours[i] : TColor(0);
      if (i == 0 || (colours && c != colours[i - 1])) {
        if (i != 0) {
          std::memcpy(out, kClose.data(), kClose.size());
          out += kClose.size();
        }
        std::memcpy(out, kOpen.data(), kOpen.size());
        out += kOpen.size();
        detail::PutHex(out, c);
        out += 6;
        *out++ = '"';
        *out++ = '>';
      }
      const std::string_view e = detail::MarkupEscape(chars[i]);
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
    ArtWriter::End();
  }

 private:
  // Up to four decimals, without trailing zeros: the same text for the same value everywhere.
  static std::string Decimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
  }
  // A family name inside double quotes in a style sheet.
  static std::string CssName(const std::string& family) {
    std::string s;
    for (char c : family)
      if (c != '"' && c != '\\' && c != '<' && c != '>') s += c;
    return s;
  }

  ArtLook look_;
};

}  // namespace

ArtWriter::ArtWriter(ByteOutput& target) : target_(target), buffer_(new char[kBufferBytes]), capacity_(kBufferBytes) {}

ArtWriter::~ArtWriter() = default;

char* ArtWriter::Reserve(std::size_t bytes) {
  if (used_ + bytes > capacity_) {
    Flush();
    if (bytes > capacity_) {
      buffer_.reset(new char[bytes]);
      capacity_ = bytes;
    }
  }
  return buffer_.get() + used_;
}

void ArtWriter::Append(std::string_view text) {
  char* out = Reserve(text.size());
  std::memcpy(out, text.data(), text.size());
  Advance(out + text.size());
}

void ArtWriter::Flush() {
  if (used_ == 0) return;
  target_.Write(buffer_.get(), used_);
  used_ = 0;
}

namespace detail {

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

void PutHex(char* out, TColor colour) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int shift : {4, 0, 12, 8, 20, 16}) *out++ = kHex[(colour >> shift) & 0xF];
}

std::string_view MarkupEscape(char c) {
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

}  // namespace detail

std::optional<ExportFormat> ExportFormatOfName(std::string_view fileName) {
  const std::size_t slash = fileName.rfind('/');
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string ext(fileName.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == "png") return ExportFormat::kPng;
  if (ext == "svg") return ExportFormat::kSvg;
  if (ext == "html" || ext == "htm") return ExportFormat::kHtml;
  if (ext == "ans" || ext == "ansi") return ExportFormat::kAnsi;
  if (ext == "txt") return ExportFormat::kCp1252;
  return std::nullopt;
}

std::unique_ptr<ArtWriter> MakeArtWriter(ExportFormat format, ByteOutput& target, const ArtLook& look) {
  switch (format) {
    case ExportFormat::kCp1252:
      return std::make_unique<Cp1252Output>(target);
    case ExportFormat::kAnsi:
      return std::make_unique<AnsiOutput>(target);
    case ExportFormat::kHtml:
      return std::make_unique<HtmlOutput>(target, look);
    case ExportFormat::kPng:
      return detail::MakePngWriter(target, look);
    case ExportFormat::kSvg:
      return detail::MakeSvgWriter(target, look);
    case ExportFormat::kText:
      break;
  }
  return std::make_unique<Utf8Output>(target);
}

}  // namespace gw
