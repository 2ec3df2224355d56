#include "export/ArtRaster.h"

#include <algorithm>

#include "platform/GlyphRasteriser.h"
#include "text/TextModel.h"

namespace gw {

ArtRaster::ArtRaster(const GlyphRasteriser& font, std::int64_t columns, std::int64_t lines, bool dark, RowSink sink)
    : font_(font),
      columns_(std::max<std::int64_t>(0, columns)),
      lines_(std::max<std::int64_t>(0, lines)),
      width_(columns_ * font.Advance()),
      height_(lines_ * font.LineHeight()),
      advance_(font.Advance()),
      lineHeight_(font.LineHeight()),
      background_{std::uint8_t(dark ? 0 : 255), std::uint8_t(dark ? 0 : 255), std::uint8_t(dark ? 0 : 255)},
      defaultColour_(dark ? MakeColor(255, 255, 255) : TColor(0)),
      sink_(std::move(sink)),
      runs_(256),
      prepared_(256, false),
      reachDown_(font.LineHeight()),
      rowBytes_(std::size_t(width_) * 3) {
  // The band must hold every row one line's glyphs can touch, from the highest reach above
  // its top to the lowest below; rows above the next line's reach can go.
  for (int b = 0; b < 256; ++b) {
    if (!font.HasGlyph(std::uint8_t(b))) continue;
    const GlyphBitmap& g = font.Glyph(std::uint8_t(b));
    if (g.rows == 0 || g.width == 0) continue;
    reachUp_ = std::min(reachUp_, font.Ascent() - g.top);
    reachDown_ = std::max(reachDown_, font.Ascent() - g.top + g.rows);
  }
  bandRows_ = std::max<std::int64_t>(1, reachDown_ - reachUp_ + lineHeight_);
  band_.resize(rowBytes_ * std::size_t(bandRows_));
}

const std::vector<ArtRaster::Run>& ArtRaster::RunsOf(std::uint8_t byte) {
  if (prepared_[byte]) return runs_[byte];
  const GlyphBitmap& g = font_.Glyph(byte);
  std::vector<Run>& runs = runs_[byte];
  for (int gy = 0; gy < g.rows; ++gy) {
    const std::uint8_t* ink = g.cover.data() + std::size_t(gy) * std::size_t(g.width);
    for (int gx = 0; gx < g.width;) {
      if (!ink[gx]) {
        ++gx;
        continue;
      }
      int end = gx;
      while (end < g.width && ink[end]) ++end;
      runs.push_back({font_.Ascent() - g.top + gy, g.left + gx, g.left + end});
      gx = end;
    }
  }
  prepared_[byte] = true;
  return runs;
}

void ArtRaster::Prepare(std::int64_t upTo) {
  upTo = std::min(upTo, height_);
  for (; ready_ < upTo; ++ready_) {
    std::uint8_t* row = Row(ready_);
    for (std::size_t i = 0; i < rowBytes_; i += 3) std::copy_n(background_, 3, row + i);
  }
}

void ArtRaster::EmitUpTo(std::int64_t upTo) {
  upTo = std::min(upTo, height_);
  Prepare(upTo);
  for (; emitted_ < upTo; ++emitted_) sink_(Row(emitted_));
}

void ArtRaster::Line(std::string_view chars, const TColor* colours) {
  if (line_ >= lines_) return;
  const std::int64_t top = line_ * lineHeight_;
  Prepare(top + reachDown_);
  std::int64_t cell = 0;
  for (std::size_t i = 0; i < chars.size() && cell < columns_; ++i) {
    const auto byte = std::uint8_t(chars[i]);
    // A tab only moves what follows it to the next tab stop, as in the pane.
    if (byte == '\t') {
      cell = TextModel::NextCell('\t', cell);
      continue;
    }
    const TColor colour = colours ? colours[i] : defaultColour_;
    const std::uint8_t rgb[3] = {std::uint8_t(colour), std::uint8_t(colour >> 8), std::uint8_t(colour >> 16)};
    const std::int64_t left = cell * advance_;
    for (const Run& run : RunsOf(byte)) {
      const std::int64_t y = top + run.dy;
      if (y < emitted_ || y >= height_) continue;
      const std::int64_t x0 = std::max<std::int64_t>(0, left + run.x0);
      const std::int64_t x1 = std::min<std::int64_t>(width_, left + run.x1);
      std::uint8_t* out = Row(y) + x0 * 3;
      for (std::int64_t x = x0; x < x1; ++x, out += 3) {
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
      }
    }
    ++cell;
  }
  ++line_;
  EmitUpTo(line_ * lineHeight_ + reachUp_);
}

void ArtRaster::Finish() { EmitUpTo(height_); }

}  // namespace gw
