// Cells of text drawn into pixels, with no window system: the text pane shows what this draws,
// and the art's PNG image is made of it, so the two agree pixel for pixel. A line is drawn as
// its selected band (the highlight), then each character's glyph in its colour, later
// characters over earlier ones; lines drawn later cover what earlier ones reached into.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/GlyphRasteriser.h"

namespace gw {

// How the pixels of a target are laid out: 0xffRRGGBB in a 32-bit word (a window's frame),
// or red, green and blue bytes (an image's rows).
enum class PixelLayout { kXrgb32, kRgb24 };

// The rows of pixels drawn into, borrowed for one call and never kept: rows[y] is row y. A
// table of rows rather than one stride lets a band that is reused round and round be drawn into.
struct PixelTarget {
  std::uint8_t* const* rows = nullptr;
  int width = 0;
  int height = 0;
  PixelLayout layout = PixelLayout::kXrgb32;
};

// Pixels [left, right) x [top, bottom) of a target; nothing outside it is touched.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Empty() const { return left >= right || top >= bottom; }
};

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

// The 256 glyphs of the Windows-1252 bytes at one size, as rows of runs: a glyph is drawn run
// by run, a run of full ink filled at once.
class CellGlyphs {
 public:
  CellGlyphs() = default;
  // `glyphs[b]` for every byte b whose `has` bit is set; drawing any other byte fails with
  // std::logic_error, as asking the rasteriser for it does.
  explicit CellGlyphs(const std::array<GlyphBitmap, 256>& glyphs,
                      const std::bitset<256>& has = std::bitset<256>().set());
  // The measured (monochrome) glyphs of every byte that `font` rasterised.
  static CellGlyphs Measured(const GlyphRasteriser& font);

  // One stretch of a glyph's row: pixels [x0, x1) from the pen position, dy below the baseline
  // (negative above); `cover` is the offset of its coverage in Cover(), or -1 for full ink.
  struct Run {
    int dy;
    int x0;
    int x1;
    std::ptrdiff_t cover;
  };
  struct Glyph {
    std::vector<Run> runs;
    bool present = false;
  };
  const Glyph& Of(std::uint8_t byte) const;
  const std::uint8_t* Cover() const { return cover_.data(); }
  // How far above the baseline the highest ink of any glyph reaches (rows, >= 0) and how far
  // below it the lowest does (rows past the baseline, >= 0).
  int InkAbove() const { return inkAbove_; }
  int InkBelow() const { return inkBelow_; }

 private:
  void Add(std::uint8_t byte, const GlyphBitmap& g);

  std::array<Glyph, 256> glyphs_;
  std::vector<std::uint8_t> cover_;
  int inkAbove_ = 0;
  int inkBelow_ = 0;
};

// Where cells land in the target: the unscaled cell (as the font measures it), the device
// pixels per unscaled pixel, and the view's place over the text.
struct CellGeometry {
  int advance = 8;
  int lineHeight = 14;
  int ascent = 11;
  double scale = 1.0;
  std::int64_t scrollX = 0;  // unscaled pixels of the text left of the target's left edge
  std::int64_t topLine = 0;  // the line whose top lies at originY
  int originY = 0;

  // The left edge of a cell at unscaled x, and the top of a line, in target pixels: the pixel
  // edges nearest the scaled ones, so that neighbouring cells neither overlap nor part.
  std::int64_t DeviceX(std::int64_t textX) const;
  std::int64_t LineTop(std::int64_t line) const;
};

// One line as drawn: its characters, their colours and its selected columns.
struct CellLine {
  std::string_view text;
  const std::uint8_t* rgb = nullptr;  // red, green, blue per character; null: all the default ink
  std::int64_t selFrom = 0;           // selected columns [selFrom, selTo) of the text
  std::int64_t selTo = 0;
  bool breakSelected = false;  // the line break after the text is selected, shown as one cell more
};

struct CellColours {
  Rgb ink;  // the characters without a colour of their own
  Rgb highlight;
  Rgb highlightText;
};

// Fills `area` with one colour.
void FillPixels(const PixelTarget& target, const PixelRect& area, Rgb colour);

// Draws lines [firstLine, endLine) where they cross `area`, together with the line before and
// after that area (descenders and accents reach over a line's edges); `lineOf(line)` gives each
// line to draw, from top to bottom. The background is left as it is.
template <class LineSource>
void DrawCellLines(const PixelTarget& target, const PixelRect& area, const CellGlyphs& glyphs,
                   const CellGeometry& geometry, const CellColours& colours, std::int64_t firstLine,
                   std::int64_t endLine, LineSource lineOf);

// One line, whose top is at `geometry.LineTop(line)`.
void DrawCellLine(const PixelTarget& target, const PixelRect& area, const CellGlyphs& glyphs,
                  const CellGeometry& geometry, const CellColours& colours, std::int64_t line, const CellLine& cells);

template <class LineSource>
void DrawCellLines(const PixelTarget& target, const PixelRect& area, const CellGlyphs& glyphs,
                   const CellGeometry& geometry, const CellColours& colours, std::int64_t firstLine,
                   std::int64_t endLine, LineSource lineOf) {
  if (area.Empty()) return;
  const double rowHeight = geometry.lineHeight * geometry.scale;
  const std::int64_t top = geometry.topLine;
  const auto rowAt = [&](int y) { return top + std::int64_t(std::floor((y - geometry.originY) / rowHeight)); };
  const std::int64_t from = std::max({firstLine, top, rowAt(area.top) - 1});
  const std::int64_t to = std::min(endLine, rowAt(area.bottom - 1) + 2);
  for (std::int64_t line = from; line < to; ++line)
    DrawCellLine(target, area, glyphs, geometry, colours, line, lineOf(line));
}

}  // namespace gw
