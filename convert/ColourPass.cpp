/*
 * Sends a pixel through both integer conversions, so their rounding shows in the result.
 */
#include "convert/ColourPass.h"

namespace gw {

TColor PassColour(TColorTriple pixel) { return RGBTripleToColor(HLSToRGB(RGBToHLS(pixel))); }

}  // namespace gw
