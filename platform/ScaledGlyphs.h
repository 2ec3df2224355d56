// The text pane's glyphs at another size than measured, for showing the text zoomed in or on
// a screen of more than one device pixel per pixel. The measured glyphs (GlyphRasteriser)
// stay as they are: the character table and the pane at its own size use only those.
#pragma once

#include <array>

#include "platform/GlyphRasteriser.h"

namespace gw {

// The glyphs of all 256 Windows-1252 bytes in the face of `font`, with the em `scale` times
// the measured one, anti-aliased (hinted only vertically, so that the letters keep the
// proportions they are measured in). Each glyph is centred in a cell of scale x the measured
// advance, its pen position at the cell's left edge. Throws gw::Error when the face cannot be
// loaded again.
std::array<GlyphBitmap, 256> ScaledGlyphs(const GlyphRasteriser& font, double scale);

}  // namespace gw
