// The art drawn as the text pane draws it at 100 %: the pane's face, one glyph per cell at the
// pane's advance and line height, each character's ink in its colour over the background, later
// characters over earlier ones (the cell renderer draws both). Pixel rows leave as soon as no
// later line can reach them, so a picture of any height passes through a band a few lines high.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "colour/ColorConv.h"
#include "render/CellRenderer.h"

namespace gw {

class GlyphRasteriser;

class ArtRaster {
 public:
  // Takes each finished row once, top to bottom: Width() pixels of red, green and blue.
  using RowSink = std::function<void(const std::uint8_t* rgb)>;

  // `columns` cells by `lines` lines; the font must have the glyph of every character drawn.
  // `dark`: black background, white default colour.
  ArtRaster(const GlyphRasteriser& font, std::int64_t columns, std::int64_t lines, bool dark, RowSink sink);

  std::int64_t Width() const { return width_; }
  std::int64_t Height() const { return height_; }

  // The next line; `colours` one per character, or null for the default. Lines beyond the
  // declared count and cells beyond the declared columns are not drawn.
  void Line(std::string_view chars, const TColor* colours);
  // Hands out the rows still held, and the background for lines never given.
  void Finish();

 private:
  std::uint8_t* Row(std::int64_t y) { return band_.data() + std::size_t(y % bandRows_) * rowBytes_; }
  void Prepare(std::int64_t upTo);
  void EmitUpTo(std::int64_t upTo);

  CellGlyphs glyphs_;
  CellGeometry geometry_;
  CellColours colours_;
  std::int64_t columns_;
  std::int64_t lines_;
  std::int64_t width_;
  std::int64_t height_;
  int lineHeight_;
  Rgb background_;
  RowSink sink_;
  // How far above its line's top and below it a glyph's ink can reach, over the face's glyphs.
  int reachUp_ = 0;    // <= 0
  int reachDown_ = 0;  // >= line height
  std::int64_t bandRows_;
  std::size_t rowBytes_;
  std::vector<std::uint8_t> band_;   // rows y kept at y % bandRows_
  std::vector<std::uint8_t*> rows_;  // the band's rows that a line is drawn into, top to bottom
  std::vector<std::uint8_t> rgb_;    // the line's colours as the renderer takes them
  std::int64_t line_ = 0;            // the next line drawn
  std::int64_t emitted_ = 0;         // rows below this one have left
  std::int64_t ready_ = 0;           // rows below this one hold the background at least
};

}  // namespace gw
