#include "convert/ColourPass.h"

#include <cstdint>

namespace gw {

TColor PassColour(TColorTriple pixel) { return RGBTripleToColor(HLSToRGB(RGBToHLS(pixel))); }

void ColourPass(const Bitmap24& working, TextView& view) {
  const std::int64_t width = working.Width();
  const std::int64_t height = working.Height();
  const bool direct = view.CanColourDirectly();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = working.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const TColorTriple pixel{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
      const TColor colour = PassColour(pixel);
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
