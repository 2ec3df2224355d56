// The writers of text: UTF-8, Windows-1252, terminal colours and a web page, each turning
// lines into bytes in large buffered writes. Each writes the break before a line rather than
// after it, so that a bare text's last line stays open, as a saved or copied text's does.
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
  Utf8Output(ByteOutput& target, const ArtLook& look) : ArtWriter(target, look, "\n") {}
  void Line(std::string_view chars, const TColor*) override {
    const auto& utf8 = Utf8Table();
    // The line break, up to three bytes a character, and one spare for the padded copy.
    char* out = StartLine(Reserve(chars.size() * 3 + 5));
    for (char c : chars) out = Put(out, utf8[std::uint8_t(c)]);
    Advance(out);
  }
};

class Cp1252Output : public ArtWriter {
 public:
  Cp1252Output(ByteOutput& target, const ArtLook& look) : ArtWriter(target, look, "\r\n") {}
  void Line(std::string_view chars, const TColor*) override {
    char* out = StartLine(Reserve(chars.size() + 2));
    // std::copy_n, not memcpy: an empty line may come as a view with no pointer.
    std::copy_n(chars.data(), chars.size(), out);
    Advance(out + chars.size());
  }
};

class AnsiOutput : public ArtWriter {
 public:
  AnsiOutput(ByteOutput& target, const ArtLook& look) : ArtWriter(target, look, "\n") {}
  bool NeedsColour() const override { return true; }
  void Line(std::string_view chars, const TColor* colours) override {
    static constexpr std::string_view kLead = "\x1b[38;2;";
    static constexpr std::string_view kReset = "\x1b[0m";
    const auto& utf8 = Utf8Table();
    const auto& dec = DecimalTable();
    // The line break; per character at most the escape (7 + 3 * 4 + 1 = 20 bytes) and three
    // bytes of text.
    char* out = StartLine(Reserve(1 + chars.size() * 23 + kReset.size() + 4));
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

// A page of its own, or (bare) the fragment a paste takes: the clipboard's HTML. A page's
// colour spans end with their line; a fragment's run on across lines while the colour stays.
class HtmlOutput : public ArtWriter {
 public:
  HtmlOutput(ByteOutput& target, const ArtLook& look) : ArtWriter(target, look, "\n") {}
  bool NeedsColour() const override { return true; }

  void Begin(const ArtFrame& frame) override {
    if (Look().bare) {
      Append(
          "<html><head><meta charset=\"utf-8\"></head><body>"
          "<pre style=\"font-family: 'Courier New', Courier, monospace\">");
      return;
    }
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
    Append(Look().darkBackground ? "body { background: #000000; color: #ffffff; margin: 0; }\n"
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
    const auto& utf8 = Utf8Table();
    const bool page = !Look().bare;
    // The line break; per character at most a closing and an opening tag (7 + 20 + 8 bytes)
    // and an entity; the closing tag at the end.
    char* out = StartLine(Reserve(1 + chars.size() * 41 + kClose.size() + 1));
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const TColor c = colours ? colours[i] : TColor(0);
      if (!open_ || c != colour_) {
        if (open_) out = Close(out);
        std::memcpy(out, kOpen.data(), kOpen.size());
        out += kOpen.size();
        detail::PutHex(out, c);
        out += 6;
        *out++ = '"';
        *out++ = '>';
        open_ = true;
        colour_ = c;
      }
      // A pasted fragment has always kept its quotation marks as they are: in an element's
      // text they mean nothing to the markup.
      const std::string_view e = page || chars[i] != '"' ? detail::MarkupEscape(chars[i]) : std::string_view();
      if (e.empty()) {
        out = Put(out, utf8[std::uint8_t(chars[i])]);
      } else {
        std::memcpy(out, e.data(), e.size());
        out += e.size();
      }
    }
    if (page && open_) out = Close(out);
    Advance(out);
  }

  void End() override {
    if (open_) Append(kClose);
    open_ = false;
    EndLastLine();
    Append(Look().bare ? "</pre></body></html>" : "</pre>\n</body>\n</html>\n");
    Flush();
  }

 private:
  static constexpr std::string_view kClose = "</span>";
  char* Close(char* out) {
    std::memcpy(out, kClose.data(), kClose.size());
    open_ = false;
    return out + kClose.size();
  }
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

  bool open_ = false;  // a colour span is open
  TColor colour_ = 0;  // the open span's colour
};

}  // namespace

ArtWriter::ArtWriter(ByteOutput& target, const ArtLook& look, std::string_view lineBreak)
    : target_(target), look_(look), lineBreak_(lineBreak), buffer_(new char[kBufferBytes]), capacity_(kBufferBytes) {}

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

void ArtWriter::End() {
  EndLastLine();
  Flush();
}

void ArtWriter::EndLastLine() {
  if (lines_ > 0 && !look_.bare) Append(lineBreak_);
}

void ArtWriter::Append(std::string_view text) {
  char* out = Reserve(text.size());
  std::copy_n(text.data(), text.size(), out);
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
      return std::make_unique<Cp1252Output>(target, look);
    case ExportFormat::kAnsi:
      return std::make_unique<AnsiOutput>(target, look);
    case ExportFormat::kHtml:
      return std::make_unique<HtmlOutput>(target, look);
    case ExportFormat::kPng:
      return detail::MakePngWriter(target, look);
    case ExportFormat::kSvg:
      return detail::MakeSvgWriter(target, look);
    case ExportFormat::kText:
      break;
  }
  return std::make_unique<Utf8Output>(target, look);
}

}  // namespace gw
