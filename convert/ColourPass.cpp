#include "convert/ColourPass.h"

namespace gw {

TColor PassColour(TColorTriple pixel) { return RGBTripleToColor(HLSToRGB(RGBToHLS(pixel))); }

void ColourPass(const TColor* colours, std::int64_t width, std::int64_t height, TextView& view) {
  const bool direct = view.CanColourDirectly();
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t x = 0; x < width; ++x) {
      const TColor colour = *colours++;
      if (direct) {
        view.ColourCharacter(y, x, colour);
      } else {
        view.SelectCharacter((width + 2) * y + x);
        view.SetSelectionColour(colour);
      }
    }
  }
  if (direct && width > 0 && height > 0) view.SelectCharacter((width + 2) * (height - 1) + width - 1);
}

}  // namespace gw
