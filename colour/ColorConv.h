// Integer colour model: RGB triples, hue-lightness-saturation and packed colour values.
#pragma once

#include <cstdint>

namespace gw {

// One pixel of a 24-bit bitmap, in memory order.
struct TColorTriple {
  std::uint8_t Blue;
  std::uint8_t Green;
  std::uint8_t Red;
};
static_assert(sizeof(TColorTriple) == 3, "a triple is exactly one 24-bit pixel");

struct THLS {
  std::int32_t Hue;  // 256 steps to the turn; RGBToHLS gives -42..213
  std::int32_t Lightness;
  std::int32_t Saturation;
};

// Red in the low byte, then green, then blue.
using TColor = std::uint32_t;

constexpr TColor MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return TColor(red) | (TColor(green) << 8) | (TColor(blue) << 16);
}

constexpr TColor RGBTripleToColor(TColorTriple t) { return MakeColor(t.Red, t.Green, t.Blue); }

constexpr std::uint8_t Max3(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  std::uint8_t m = a > b ? a : b;
  return m > c ? m : c;
}

constexpr std::uint8_t Min3(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  std::uint8_t m = a < b ? a : b;
  return m < c ? m : c;
}

THLS RGBToHLS(TColorTriple rgb);
TColorTriple HLSToRGB(THLS hls);

}  // namespace gw
