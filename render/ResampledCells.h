// Cells too narrow for letters, drawn as if the text were resampled with a box filter: each cell
// stands for its colour weighted by its ink, and every pixel takes the mean of the cells it
// covers. While a pixel covers less than a cell each way, the cells are read one by one; farther
// out, reading each cell for every repaint would take far longer than a frame, so the art is
// reduced once, after it changes, to levels of mean colours (each half the size of the one
// before), and a pixel filters the few texels of the level nearest its scale. The paper is
// white, as behind the glyphs; these paths fill every pixel of their area.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/GlyphRasteriser.h"
#include "render/CellRenderer.h"

namespace gw {

// How much of its cell each byte's glyph inks, from 0 to 1.
using InkShares = std::array<float, 256>;

// The shares of `glyphs` in cells of `advance` x `lineHeight` with the baseline `ascent` rows
// down. Even the inkiest glyph leaves most of its cell white, so true means would wash the
// whole art out to pastel: the shares are taken relative to the inkiest glyph's, which shows
// its colour in full, while the others keep their order of darkness.
InkShares MeasureInkShares(const std::array<GlyphBitmap, 256>& glyphs, int advance, int lineHeight, int ascent);

// Gives line `line` as drawn; asked for each line in view from top to bottom (or, to reduce
// the art, for every line once).
using CellLineSource = std::function<CellLine(std::int64_t line)>;

// Lines [0, lineCount) resampled cell by cell into `area`, at geometry.scale device pixels per
// unscaled pixel (below the last line lies paper); geometry.ascent plays no part.
void DrawResampledCells(const PixelTarget& target, const PixelRect& area, const InkShares& shares,
                        const CellGeometry& geometry, const CellColours& colours, std::int64_t lineCount,
                        const CellLineSource& lineOf);

// The art reduced: level k holds one texel for each 2^(k+1) x 2^(k+1) cells, their mean colour
// as drawn unselected and their mean ink share; the last level is one texel.
struct ReducedCells {
  struct Texel {
    std::uint8_t rgb[3];
    std::uint8_t ink;
  };
  struct Level {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<Texel> texels;
  };
  std::vector<Level> levels;
};

// Lines [0, lineCount), of at most `widest` cells, reduced; characters without a colour of
// their own take `ink`.
ReducedCells ReduceCells(const InkShares& shares, Rgb ink, std::int64_t widest, std::int64_t lineCount,
                         const CellLineSource& lineOf);

// A selected rectangle of cells: [x0, x1) across, lines [y0, y1) down.
struct CellBand {
  double x0;
  double x1;
  double y0;
  double y1;
};

// The reduced art drawn into `area` where a pixel covers a cell or more each way; the selected
// share of each pixel shows the highlight, its letters by their mean ink (colours.ink plays no
// part: it is in the texels).
void DrawReducedCells(const PixelTarget& target, const PixelRect& area, const ReducedCells& reduced,
                      const CellGeometry& geometry, const CellColours& colours, const std::vector<CellBand>& selection);

}  // namespace gw
