// Gives every character of the text art the colour of the pixel it stands for.
#pragma once

#include "colour/ColorConv.h"
#include "convert/TextView.h"
#include "platform/Bitmap24.h"

namespace gw {

// The colour a character gets for its pixel: the pixel's triple taken to hue, lightness and
// saturation and straight back, packed as a colour value.
TColor PassColour(TColorTriple pixel);

// The text view holds one line of W characters per row of `working`, each line followed by a
// two-position line break. Each character (x, y) is selected at (W + 2) * y + x and coloured,
// row by row, left to right; a view that colours directly is given every character by line
// and column and then has the last character selected. Afterwards the selection is the last
// character (length 1); with no pixel at all nothing is selected or coloured.
void ColourPass(const Bitmap24& working, TextView& view);

}  // namespace gw
