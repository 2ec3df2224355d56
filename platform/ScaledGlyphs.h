// The text pane's glyphs at another size than measured, for showing the text zoomed in or on
// a screen of more than one device pixel per pixel. The measured glyphs (GlyphRasteriser)
// stay as they are: the character table and the pane at its own size use only those.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace gw {

class GlyphRasteriser;

// One glyph's coverage, relative to the pen position on the baseline.
struct GlyphCoverage {
  int left = 0;  // first column, from the pen position
  int top = 0;   // first row, above the baseline (positive = up)
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> alpha;  // rows x width, 0 = paper to 255 = ink
};

// The glyphs of all 256 Windows-1252 bytes in the face of `font`, with the em `scale` times
// the measured one, anti-aliased (hinted only vertically, so that the letters keep the
// proportions they are measured in). Each glyph is centred in a cell of scale x the measured
// advance, its pen position at the cell's left edge. Throws gw::Error when the face cannot be
// loaded again.
std::array<GlyphCoverage, 256> ScaledGlyphs(const GlyphRasteriser& font, double scale);

}  // namespace gw
