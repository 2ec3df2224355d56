/*
 * Draws lines of characters as RGB pixel rows and hands the rows to a sink from top to bottom,
 * holding only a band of them. Each line first has its rows filled with background, is drawn over
 * them, and then releases the rows that the next line's glyphs cannot reach. Lines must therefore
 * come in order, with Finish last to release the rest.
 */
#include "export/ArtRaster.h"

#include <algorithm>

#include "platform/GlyphRasteriser.h"
#include "text/TextModel.h"

namespace gw {

// Negative counts become 0. The sizes are computed from the clamped members, so columns_ and
// lines_ must be declared before width_ and height_, and width_ before rowBytes_.
ArtRaster::ArtRaster(const GlyphRasteriser& font, std::int64_t columns, std::int64_t lines, bool dark, RowSink sink)
    : glyphs_(CellGlyphs::Measured(font)),
      columns_(std::max<std::int64_t>(0, columns)),
      lines_(std::max<std::int64_t>(0, lines)),
      width_(columns_ * font.Advance()),
      height_(lines_ * font.LineHeight()),
      lineHeight_(font.LineHeight()),
      background_{std::uint8_t(dark ? 0 : 255), std::uint8_t(dark ? 0 : 255), std::uint8_t(dark ? 0 : 255)},
      sink_(std::move(sink)),
      rowBytes_(std::size_t(width_) * 3) {
  geometry_.advance = font.Advance();
  geometry_.lineHeight = font.LineHeight();
  geometry_.ascent = font.Ascent();
  const std::uint8_t ink = dark ? 255 : 0;
  colours_.ink = Rgb{ink, ink, ink};
  // The band must hold every row one line's glyphs can touch, from the highest reach above
  // its top to the lowest below; rows above the next line's reach can go.
  reachUp_ = std::min(0, font.Ascent() - glyphs_.InkAbove());
  reachDown_ = std::max(lineHeight_, font.Ascent() + glyphs_.InkBelow());
  // With line height 16, ascent 12 and ink 14 above and 5 below the baseline, reachUp_ is -2,
  // reachDown_ 17 and the band 35 rows.
  bandRows_ = std::max<std::int64_t>(1, reachDown_ - reachUp_ + lineHeight_);
  band_.resize(rowBytes_ * std::size_t(bandRows_));
}

// Fills each row just once: a row already counted in ready_ may carry ink from the line above and
// must not be cleared again.
void ArtRaster::Prepare(std::int64_t upTo) {
  upTo = std::min(upTo, height_);
  for (; ready_ < upTo; ++ready_) {
    std::uint8_t* row = Row(ready_);
    // Copies three bytes from r onwards, so Rgb must hold r, g and b side by side in that order.
    for (std::size_t i = 0; i < rowBytes_; i += 3) std::copy_n(&background_.r, 3, row + i);
  }
}

void ArtRaster::EmitUpTo(std::int64_t upTo) {
  upTo = std::min(upTo, height_);
  Prepare(upTo);
  for (; emitted_ < upTo; ++emitted_) sink_(Row(emitted_));
}

// Lines past the declared number are ignored. A null colours draws in the plain ink; otherwise it
// must hold one colour for each character drawn.
void ArtRaster::Line(std::string_view chars, const TColor* colours) {
  if (line_ >= lines_) return;
  const std::int64_t top = line_ * lineHeight_;
  Prepare(top + reachDown_);
  // Only the characters whose cells lie within the declared columns are drawn.
  std::size_t count = 0;
  if (chars.find('\t') == std::string_view::npos) {
    count = std::size_t(std::min<std::int64_t>(std::int64_t(chars.size()), columns_));
  } else {
    // Counts characters, not cells, since a tab can advance several cells; a character that starts
    // inside the columns is kept.
    for (std::int64_t cell = 0; count < chars.size() && cell < columns_; ++count)
      cell = TextModel::NextCell(chars[count], cell);
  }
  CellLine cells;
  cells.text = chars.substr(0, count);
  if (colours) {
    rgb_.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
      // Red is the lowest byte of a TColor: 0x204080 gives red 0x80, green 0x40, blue 0x20.
      rgb_[i * 3] = std::uint8_t(colours[i]);
      rgb_[i * 3 + 1] = std::uint8_t(colours[i] >> 8);
      rgb_[i * 3 + 2] = std::uint8_t(colours[i] >> 16);
    }
    cells.rgb = rgb_.data();
  }
  // The rows this line can reach that have not left yet, drawn as one target.
  const std::int64_t first = std::max(top + reachUp_, emitted_);
  const std::int64_t end = std::min(top + reachDown_, height_);
  if (end > first) {
    rows_.resize(std::size_t(end - first));
    for (std::int64_t y = first; y < end; ++y) rows_[std::size_t(y - first)] = Row(y);
    const PixelTarget target{rows_.data(), int(width_), int(end - first), PixelLayout::kRgb24};
    geometry_.topLine = line_;
    geometry_.originY = int(top - first);
    DrawCellLine(target, PixelRect{0, 0, target.width, target.height}, glyphs_, geometry_, colours_, line_, cells);
  }
  ++line_;
  EmitUpTo(line_ * lineHeight_ + reachUp_);
}

// Lines never supplied come out as background, so the sink receives height_ rows in total.
void ArtRaster::Finish() { EmitUpTo(height_); }

}  // namespace gw
