// Gives every character of the text art the colour of the pixel it stands for.
#pragma once

#include <cstdint>

#include "colour/ColorConv.h"
#include "convert/TextView.h"

namespace gw {

// The colour a character gets for its pixel: the pixel's triple taken to hue, lightness and
// saturation and straight back, packed as a colour value. PassColourFast gives the same colour
// faster; this is the form it is held to.
TColor PassColour(TColorTriple pixel);

// The text view holds `height` lines of `width` characters, each line followed by a
// two-position line break; `colours` holds the colour of every character, row by row. Each
// character (x, y) is selected at (W + 2) * y + x and coloured, row by row, left to right; a
// view that colours directly is given every character by line and column and then has the last
// character selected. Afterwards the selection is the last character (length 1); with no
// character at all nothing is selected or coloured.
void ColourPass(const TColor* colours, std::int64_t width, std::int64_t height, TextView& view);

}  // namespace gw
