// The extended-precision grey level and the table of its exceptions. Kept apart from the
// mapping so that the build's table generator runs this very code.
#include <cstddef>
#include <limits>

#include "convert/PixelMapper.h"

namespace gw {

// The grey level, the contrast shift, the shrink's block boundaries and the character table's
// brightness are all computed in x87 extended precision and truncated: with a 53-bit long double
// the truncations land differently and the same picture gives other characters, silently.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the conversion needs long double to be the 80-bit extended format (64-bit mantissa): "
              "other formats truncate grey levels and block boundaries differently and change the characters");

std::uint8_t GreyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const long double grey = (red * 0.3L + green * 0.59L) + blue * 0.11L;
  return std::uint8_t(grey);
}

namespace detail {

std::vector<std::uint8_t> ComputeLowBits() {
  std::vector<std::uint8_t> bits(kLowBitsSize, 0);
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g) {
      // 91 is the inverse of 11 modulo 100.
      const int b0 = (((100 - (30 * r + 59 * g) % 100) % 100) * 91) % 100;
      for (int b = b0, k = 0; b < 256; b += 100, ++k) {
        const int s = 30 * r + 59 * g + 11 * b;
        if (GreyLevel(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)) != s / 100)
          bits[std::size_t(r) * 256 + std::size_t(g)] |= std::uint8_t(1u << k);
      }
    }
  return bits;
}

}  // namespace detail

}  // namespace gw
