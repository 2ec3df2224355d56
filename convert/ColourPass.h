// The colour every character of the text art gets: that of the pixel it stands for, taken
// through the hue, lightness and saturation model and back.
#pragma once

#include "colour/ColorConv.h"

namespace gw {

// The colour a character gets for its pixel: the pixel's triple taken to hue, lightness and
// saturation and straight back, packed as a colour value. PassColourFast gives the same colour
// faster; this is the form it is held to.
TColor PassColour(TColorTriple pixel);

}  // namespace gw
