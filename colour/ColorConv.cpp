/*
 * Converts 24-bit pixels to hue, lightness and saturation and back, in whole numbers throughout.
 * Greys return unchanged, but other colours may shift because the divisions drop their remainders.
 * Pure red (255, 0, 0) becomes hue 0, lightness 127, saturation 255 and returns as (253, 1, 1).
 */
#include "colour/ColorConv.h"

namespace gw {

THLS RGBToHLS(TColorTriple rgb) {
  const std::int32_t r = rgb.Red, g = rgb.Green, b = rgb.Blue;
  const std::int32_t mn = Min3(rgb.Red, rgb.Green, rgb.Blue);
  const std::int32_t mx = Max3(rgb.Red, rgb.Green, rgb.Blue);
  const std::int32_t d = mx - mn;
  const std::int32_t sum = mx + mn;
  const std::int32_t l = sum / 2;
  if (mx == mn) return THLS{0, l, 0};

  // Neither divisor can be zero: greys have already returned, so sum lies between 1 and 509 here.
  std::int32_t s = l < 128 ? (256 * d) / sum : (256 * d) / (512 - sum);
  if (s > 255) s = 255;

  // C++ integer division truncates toward zero, which is the rounding the hue needs:
  // negative hues stay negative and are not wrapped here.
  std::int32_t h;
  if (mx == r)
    h = (256 * (g - b)) / d;
  else if (mx == g)
    h = (256 * (b - r)) / d + 512;
  else
    h = (256 * (r - g)) / d + 1024;
  return THLS{h / 6, l, s};
}

namespace {

std::int32_t Channel(std::int32_t x, std::int32_t m1, std::int32_t m2, std::int32_t k) {
  std::int32_t v;
  if (x < 43)
    v = m1 + (k * x) / 256;
  else if (x < 128)
    v = m2;
  else if (x < 171)
    v = m1 + (k * (170 - x)) / 256;
  else
    v = m1;
  // m2 can reach 256, as at lightness and saturation 255, and would wrap to 0 in a byte.
  return v > 255 ? 255 : v;
}

}  // namespace

TColorTriple HLSToRGB(THLS hls) {
  // The mask puts a negative hue back on the 256-step circle: -42 becomes 214.
  const std::int32_t h = hls.Hue & 0xFF;
  const std::int32_t l = hls.Lightness & 0xFF;
  const std::int32_t s = hls.Saturation & 0xFF;
  if (s == 0) {
    const auto v = static_cast<std::uint8_t>(l);
    return TColorTriple{v, v, v};
  }
  const std::int32_t m2 = l < 128 ? (l * (s + 256)) / 256 : l + s - (l * s) / 256;
  const std::int32_t m1 = 2 * l - m2;
  const std::int32_t k = 6 * (m2 - m1);
  TColorTriple out;
  out.Red = static_cast<std::uint8_t>(Channel((h + 85) & 0xFF, m1, m2, k));
  out.Green = static_cast<std::uint8_t>(Channel(h, m1, m2, k));
  out.Blue = static_cast<std::uint8_t>(Channel((h + 171) & 0xFF, m1, m2, k));
  return out;
}

}  // namespace gw
