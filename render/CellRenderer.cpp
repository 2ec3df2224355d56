/*
 * Turns glyph bitmaps into runs of ink and draws lines of text from them into rows of pixels.
 * CellGlyphs is filled once and then only read; CellGeometry maps text positions to target pixels.
 * For a line, the selected band is filled first, then the cells near the area are visited and each
 * glyph's runs are clipped to the area and written. The two public drawing functions pick the
 * pixel layout once per call, and the templates below them do the work.
 */
#include "render/CellRenderer.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

#include "text/TextModel.h"

namespace gw {

namespace {

// Weighted mean rounded to the nearest: alpha 0 gives `under` and 255 gives `over` exactly. Black
// over white at alpha 128 is (255 * 127 + 127) / 255 = 127.
std::uint8_t Mix(int under, int over, int alpha) {
  return std::uint8_t((under * (255 - alpha) + over * alpha + 127) / 255);
}

// Writes and blends one pixel in either layout; the layout is a template parameter, so that
// the inner loops know it.
template <PixelLayout L>
struct Pixel;

// Pixels are accessed as whole words, so the rows must be aligned for 32-bit access. Blending
// ignores the old top byte and writes 255 there.
template <>
struct Pixel<PixelLayout::kXrgb32> {
  static constexpr int kBytes = 4;
  using Value = std::uint32_t;
  static Value Pack(Rgb c) { return 0xFF000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b; }
  static void Put(std::uint8_t* p, Value v) { *reinterpret_cast<std::uint32_t*>(p) = v; }
  static void Blend(std::uint8_t* p, Rgb c, int alpha) {
    const std::uint32_t under = *reinterpret_cast<const std::uint32_t*>(p);
    Put(p, Pack(Rgb{Mix(int(under >> 16 & 255), c.r, alpha), Mix(int(under >> 8 & 255), c.g, alpha),
                    Mix(int(under & 255), c.b, alpha)}));
  }
};

// Written byte by byte, so a pixel may start at any address and the order does not depend on the
// machine's byte order.
template <>
struct Pixel<PixelLayout::kRgb24> {
  static constexpr int kBytes = 3;
  using Value = Rgb;
  static Value Pack(Rgb c) { return c; }
  static void Put(std::uint8_t* p, Value c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
  static void Blend(std::uint8_t* p, Rgb c, int alpha) {
    p[0] = Mix(p[0], c.r, alpha);
    p[1] = Mix(p[1], c.g, alpha);
    p[2] = Mix(p[2], c.b, alpha);
  }
};

// Does not clip to the target: the caller's area must lie within its rows and width.
template <PixelLayout L>
void Fill(const PixelTarget& target, const PixelRect& area, Rgb colour) {
  const typename Pixel<L>::Value value = Pixel<L>::Pack(colour);
  for (int y = area.top; y < area.bottom; ++y) {
    std::uint8_t* p = target.rows[y] + std::ptrdiff_t(area.left) * Pixel<L>::kBytes;
    if constexpr (L == PixelLayout::kXrgb32) {
      // As whole words, which the library fills a vector at a time: the pane fills its whole
      // frame before every paint.
      std::fill_n(reinterpret_cast<std::uint32_t*>(p), area.right - area.left, value);
    } else {
      for (int x = area.left; x < area.right; ++x, p += Pixel<L>::kBytes) Pixel<L>::Put(p, value);
    }
  }
}

// Clips each run by itself, in 64 bits, so the pen may lie outside the area. The pointer into a
// row is formed only after clipping.
template <PixelLayout L>
void DrawGlyph(const PixelTarget& target, const PixelRect& area, const CellGlyphs& glyphs, const CellGlyphs::Glyph& g,
               std::int64_t pen, std::int64_t baseline, Rgb colour) {
  const std::uint8_t* cover = glyphs.Cover();
  const typename Pixel<L>::Value value = Pixel<L>::Pack(colour);
  for (const CellGlyphs::Run& run : g.runs) {
    const std::int64_t y = baseline + run.dy;
    if (y < area.top || y >= area.bottom) continue;
    const std::int64_t x0 = std::max<std::int64_t>(area.left, pen + run.x0);
    const std::int64_t x1 = std::min<std::int64_t>(area.right, pen + run.x1);
    if (x0 >= x1) continue;
    std::uint8_t* p = target.rows[y] + x0 * Pixel<L>::kBytes;
    if (run.cover < 0) {
      for (std::int64_t x = x0; x < x1; ++x, p += Pixel<L>::kBytes) Pixel<L>::Put(p, value);
      continue;
    }
    // Skips the coverage of the pixels clipped off at the left: with the pen at 10, a run from 2
    // and the area from 14, the first two bytes are passed over.
    const std::uint8_t* a = cover + run.cover + (x0 - pen - run.x0);
    for (std::int64_t x = x0; x < x1; ++x, p += Pixel<L>::kBytes, ++a) {
      if (*a == 255)
        Pixel<L>::Put(p, value);
      else if (*a)
        Pixel<L>::Blend(p, colour, *a);
    }
  }
}

template <PixelLayout L>
void DrawLine(const PixelTarget& target, const PixelRect& area, const CellGlyphs& glyphs, const CellGeometry& geometry,
              const CellColours& colours, std::int64_t line, const CellLine& cells) {
  const std::int64_t length = std::int64_t(cells.text.size());
  // The bottom is the next line's top rather than top plus a scaled height, so the bands of
  // successive selected lines meet without a gap at any scale.
  const std::int64_t top = geometry.LineTop(line), bottom = geometry.LineTop(line + 1);
  const std::int64_t baseline =
      top + (geometry.scale == 1.0 ? geometry.ascent : std::int64_t(std::lround(geometry.ascent * geometry.scale)));
  const std::int64_t from = cells.selFrom, to = cells.selTo;
  if (to > from) {
    const std::int64_t left = geometry.DeviceX(TextModel::DisplayColumnIn(cells.text, from) * geometry.advance);
    // The end is capped at the text's length, and a selected line break adds one cell. For "abc"
    // with columns from 1 on and the break selected, an advance of 8 and no scroll or scaling, the
    // band is pixels 8 to 32.
    const std::int64_t right = geometry.DeviceX(
        (TextModel::DisplayColumnIn(cells.text, std::min(to, length)) + (cells.breakSelected ? 1 : 0)) *
        geometry.advance);
    PixelRect band;
    band.left = int(std::max<std::int64_t>(left, area.left));
    band.right = int(std::min<std::int64_t>(right, area.right));
    band.top = int(std::max<std::int64_t>(top, area.top));
    band.bottom = int(std::min<std::int64_t>(bottom, area.bottom));
    if (!band.Empty()) Fill<L>(target, band, colours.highlight);
  }

  // One cell to each side of the area, as a glyph's ink may reach into its neighbours.
  const double cellWidth = geometry.advance * geometry.scale;
  const double left = geometry.scrollX * geometry.scale;
  // With a scroll of 20, an advance of 8, scale 1 and an area of pixels 0 to 80, the edge pixels
  // fall in cells 2 and 12, so cells 1 to 13 are visited. At the start of the text the first cell
  // can be -1.
  const std::int64_t firstCell = std::int64_t(std::floor((left + area.left) / cellWidth)) - 1;
  const std::int64_t endCell = std::int64_t(std::floor((left + (area.right - 1)) / cellWidth)) + 2;
  // `column` indexes the text and its colours, while `cell` is the place on screen; a tab makes
  // them differ. Selection is tested by column and overrides the character's own colour.
  TextModel::ForEachCellIn(cells.text, firstCell, endCell, [&](std::int64_t column, std::int64_t cell) {
    const auto byte = std::uint8_t(cells.text[std::size_t(column)]);
    Rgb colour = colours.ink;
    if (column >= from && column < to) {
      colour = colours.highlightText;
    } else if (cells.rgb) {
      const std::uint8_t* c = cells.rgb + column * 3;
      colour = Rgb{c[0], c[1], c[2]};
    }
    DrawGlyph<L>(target, area, glyphs, glyphs.Of(byte), geometry.DeviceX(cell * geometry.advance), baseline, colour);
  });
}

}  // namespace

CellGlyphs::CellGlyphs(const std::array<GlyphBitmap, 256>& glyphs, const std::bitset<256>& has) {
  for (int b = 0; b < 256; ++b)
    if (has[std::size_t(b)]) Add(std::uint8_t(b), glyphs[std::size_t(b)]);
}

CellGlyphs CellGlyphs::Measured(const GlyphRasteriser& font) {
  CellGlyphs glyphs;
  for (int b = 0; b < 256; ++b)
    if (font.HasGlyph(std::uint8_t(b))) glyphs.Add(std::uint8_t(b), font.Glyph(std::uint8_t(b)));
  return glyphs;
}

// Cuts each row into runs at its blank pixels. The row 0, 255, 255, 0, 128, 255 gives a full run
// [1, 3) with no stored coverage and a run [4, 6) whose two bytes go to cover_, both shifted by
// g.left. Runs are appended, so a byte must be added only once.
void CellGlyphs::Add(std::uint8_t byte, const GlyphBitmap& g) {
  Glyph& out = glyphs_[byte];
  out.present = true;
  for (int gy = 0; gy < g.rows; ++gy) {
    const std::uint8_t* row = g.cover.data() + std::size_t(gy) * std::size_t(g.width);
    for (int gx = 0; gx < g.width;) {
      if (!row[gx]) {
        ++gx;
        continue;
      }
      // A run holds the pixels with ink up to the next paper; it is filled at once where all
      // of them are full ink.
      int end = gx;
      // The &= evaluates its right side even when `full` is already false, which is what advances
      // `end`; a short-circuiting && would never finish.
      bool full = true;
      while (end < g.width && row[end]) full &= row[end++] == 255;
      // An offset rather than a pointer, since cover_ may move as it grows.
      std::ptrdiff_t at = -1;
      if (!full) {
        at = std::ptrdiff_t(cover_.size());
        cover_.insert(cover_.end(), row + gx, row + end);
      }
      out.runs.push_back({gy - g.top, g.left + gx, g.left + end, at});
      // Only rows with ink count. For a top of 10, row 0 reaches 10 above the baseline and row 12
      // reaches 3 below it.
      inkAbove_ = std::max(inkAbove_, g.top - gy);
      inkBelow_ = std::max(inkBelow_, gy - g.top + 1);
      gx = end;
    }
  }
}

// A present glyph without ink simply has no runs; only an absent one throws, which can leave a
// line partly drawn.
const CellGlyphs::Glyph& CellGlyphs::Of(std::uint8_t byte) const {
  const Glyph& g = glyphs_[byte];
  if (!g.present) throw std::logic_error("the glyph of byte " + std::to_string(byte) + " was not rasterised");
  return g;
}

// Each edge is rounded from its own unscaled x, so errors do not add up: with an advance of 8 and
// scale 1.2, cells start at 0, 10, 19 and 29. Halves round up for negative x too, keeping the rule
// the same on both sides of the left edge.
std::int64_t CellGeometry::DeviceX(std::int64_t textX) const {
  const std::int64_t x = textX - scrollX;
  return scale == 1.0 ? x : std::int64_t(std::floor(double(x) * scale + 0.5));
}

// originY is already in target pixels and is added after scaling: two lines below topLine, with a
// height of 14, scale 1.5 and origin 5, the top is 42 + 5 = 47.
std::int64_t CellGeometry::LineTop(std::int64_t line) const {
  const std::int64_t y = (line - topLine) * lineHeight;
  return originY + (scale == 1.0 ? y : std::int64_t(std::floor(double(y) * scale + 0.5)));
}

void FillPixels(const PixelTarget& target, const PixelRect& area, Rgb colour) {
  if (target.layout == PixelLayout::kXrgb32)
    Fill<PixelLayout::kXrgb32>(target, area, colour);
  else
    Fill<PixelLayout::kRgb24>(target, area, colour);
}

// `line` only sets the position; what is drawn comes from `cells`.
void DrawCellLine(const PixelTarget& target, const PixelRect& area, const CellGlyphs& glyphs,
                  const CellGeometry& geometry, const CellColours& colours, std::int64_t line, const CellLine& cells) {
  if (target.layout == PixelLayout::kXrgb32)
    DrawLine<PixelLayout::kXrgb32>(target, area, glyphs, geometry, colours, line, cells);
  else
    DrawLine<PixelLayout::kRgb24>(target, area, glyphs, geometry, colours, line, cells);
}

}  // namespace gw
