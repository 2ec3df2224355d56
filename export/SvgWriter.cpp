// The art as a vector picture: one text element per line in the pane's face, a span per run
// of one colour, and every character placed at its cell, so that a browser lays it out on the
// pane's grid whatever its own text layout would do.
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string>

#include "export/WriterParts.h"
#include "platform/GlyphRasteriser.h"
#include "text/TextModel.h"

namespace gw::detail {

namespace {

class SvgWriter : public ArtWriter {
 public:
  SvgWriter(ByteOutput& target, const ArtLook& look) : ArtWriter(target, look), look_(look) {}
  bool NeedsColour() const override { return true; }

  void Begin(const ArtFrame& frame) override {
    if (!frame.font) throw std::logic_error("a vector picture needs the art's font");
    const GlyphRasteriser& font = *frame.font;
    // The pane stretches the em to fill its cell: PixelWidth pixels wide, PixelHeight high. A font
    // size is one number, so the picture's units are unequal: PixelHeight / g of them to a pixel
    // across and PixelWidth / g down, which makes the em square in units and every position a
    // whole number.
    const int g = std::gcd(font.PixelWidth(), font.PixelHeight());
    unitsAcross_ = font.PixelHeight() / g;
    unitsDown_ = font.PixelWidth() / g;
    cell_ = std::int64_t(font.Advance()) * unitsAcross_;
    lineHeight_ = std::int64_t(font.LineHeight()) * unitsDown_;
    ascent_ = std::int64_t(font.Ascent()) * unitsDown_;
    const std::int64_t width = frame.columns * font.Advance();
    const std::int64_t height = frame.lines * font.LineHeight();
    const std::string w = std::to_string(width * unitsAcross_), h = std::to_string(height * unitsDown_);
    Append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
    Append(std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + w + " " + h +
           "\" preserveAspectRatio=\"none\">\n<title>");
    for (char c : frame.title) PutChar(c, false);
    Append("</title>\n<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#");
    Append(look_.darkBackground ? "000000" : "ffffff");
    std::string family;
    for (char c : font.FamilyName())
      if (c != '\'' && c != '"' && c != '&' && c != '<' && c != '>') family += c;
    Append("\"/>\n<g font-family=\"'" + family + "', monospace\" font-size=\"" +
           std::to_string(std::int64_t(font.PixelWidth()) * font.PixelHeight() / g) + "\" fill=\"#");
    Append(look_.darkBackground ? "ffffff" : "000000");
    Append("\">\n");
  }

  void Line(std::string_view chars, const TColor* colours) override {
    const std::int64_t line = line_++;
    if (chars.empty()) return;
    // Every space is a cell: none may be collapsed.
    Append("<text xml:space=\"preserve\" y=\"" + std::to_string(line * lineHeight_ + ascent_) + "\" x=\"");
    std::int64_t cell = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      if (i) Append(" ");
      Append(std::to_string(cell * cell_));
      cell = TextModel::NextCell(chars[i], cell);
    }
    Append("\">");
    for (std::size_t i = 0; i < chars.size(); ++i) {
      if (colours && (i == 0 || colours[i] != colours[i - 1])) {
        if (i) Append("</tspan>");
        static constexpr char kOpen[] = "<tspan fill=\"#000000\">";
        char open[sizeof kOpen];
        std::memcpy(open, kOpen, sizeof kOpen);
        PutHex(open + sizeof "<tspan fill=\"#" - 1, colours[i]);
        Append(open);
      }
      PutChar(chars[i], true);
    }
    Append(colours ? "</tspan></text>\n" : "</text>\n");
  }

  void End() override {
    Append("</g>\n</svg>\n");
    ArtWriter::End();
  }

 private:
  // A character as XML text. XML has no place for most control characters, not even as a
  // reference: in the art they stand for a cell with nothing drawn, and become a space.
  void PutChar(char c, bool inArt) {
    const auto byte = std::uint8_t(c);
    if (byte < 0x20 && !(inArt && byte == '\t')) c = ' ';
    const std::string_view e = MarkupEscape(c);
    if (!e.empty()) return Append(e);
    char* out = Reserve(4);
    Advance(Put(out, Utf8Table()[std::uint8_t(c)]));
  }

  ArtLook look_;
  std::int64_t unitsAcross_ = 1;
  std::int64_t unitsDown_ = 1;
  std::int64_t cell_ = 0;
  std::int64_t lineHeight_ = 0;
  std::int64_t ascent_ = 0;
  std::int64_t line_ = 0;
};

}  // namespace

std::unique_ptr<ArtWriter> MakeSvgWriter(ByteOutput& target, const ArtLook& look) {
  return std::make_unique<SvgWriter>(target, look);
}

}  // namespace gw::detail
