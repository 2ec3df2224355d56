// The colour pass's colour of a pixel (PassColour: the hue round trip), computed without its
// integer divisions by a variable: each becomes a multiplication by a reciprocal that gives the
// exact quotient for every operand that can occur. A full-size coloured conversion asks for
// tens of millions of these, and the divisions were most of its cost.
#pragma once

#include <array>
#include <cstdint>

#include "colour/ColorConv.h"

namespace gw::cli {

class PassColourFast {
 public:
  PassColourFast();

  // Equal to PassColour({blue, green, red}) for every colour.
  TColor operator()(std::uint8_t blue, std::uint8_t green, std::uint8_t red) const {
    const std::int32_t r = red, g = green, b = blue;
    const std::int32_t mx = Max3(red, green, blue), mn = Min3(red, green, blue);
    if (mx == mn) return MakeColor(std::uint8_t(mx), std::uint8_t(mx), std::uint8_t(mx));
    const std::int32_t d = mx - mn, sum = mx + mn, l = sum / 2;
    std::int32_t s = Quotient(256 * d, l < 128 ? sum : 512 - sum);
    if (s > 255) s = 255;
    std::int32_t num, base;
    if (mx == r)
      num = g - b, base = 0;
    else if (mx == g)
      num = b - r, base = 512;
    else
      num = r - g, base = 1024;
    // Division truncates toward zero: the quotient of the magnitude, with the sign put back.
    const std::int32_t q = Quotient(256 * (num < 0 ? -num : num), d);
    const std::int32_t h = ((num < 0 ? -q : q) + base) / 6 & 0xFF;

    const std::int32_t m2 = l < 128 ? (l * (s + 256)) >> 8 : l + s - ((l * s) >> 8);
    const std::int32_t m1 = 2 * l - m2;
    const std::int32_t k = 6 * (m2 - m1);
    return MakeColor(Channel((h + 85) & 0xFF, m1, m2, k), Channel(h, m1, m2, k), Channel((h + 171) & 0xFF, m1, m2, k));
  }

 private:
  // n / d for 0 <= n <= 65280 and 1 <= d <= 511: with m = floor(2^32 / d) + 1 the error of
  // n * m / 2^32 stays below 1 / d, so the truncated product is the exact quotient.
  std::int32_t Quotient(std::int32_t n, std::int32_t d) const {
    return std::int32_t((std::uint64_t(std::uint32_t(n)) * reciprocal_[std::size_t(d)]) >> 32);
  }
  static std::uint8_t Channel(std::int32_t x, std::int32_t m1, std::int32_t m2, std::int32_t k) {
    std::int32_t v;
    if (x < 43)
      v = m1 + ((k * x) >> 8);
    else if (x < 128)
      v = m2;
    else if (x < 171)
      v = m1 + ((k * (170 - x)) >> 8);
    else
      v = m1;
    return std::uint8_t(v > 255 ? 255 : v);
  }

  std::array<std::uint64_t, 512> reciprocal_{};
};

}  // namespace gw::cli
