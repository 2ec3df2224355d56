// The colour pass's colour of a pixel (PassColour: the hue round trip), computed without its
// integer divisions by a variable: each becomes a multiplication by a reciprocal that gives the
// exact quotient for every operand that can occur. A full-size coloured conversion asks for
// tens of millions of these, and the divisions were most of its cost.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "colour/ColorConv.h"

namespace gw {

class PassColourFast {
 public:
  PassColourFast();

  // Equal to PassColour({blue, green, red}) for every colour. The choices are written as
  // selections of values already worked out, which the compiler mostly turns into conditional
  // moves: in a photo each goes either way at random, and mispredicted branches cost more.
  TColor operator()(std::uint8_t blue, std::uint8_t green, std::uint8_t red) const {
    const std::int32_t r = red, g = green, b = blue;
    const std::int32_t mx = Max3(red, green, blue), mn = Min3(red, green, blue);
    // A grey (d = 0) needs no case of its own: its saturation comes out 0 and every channel
    // comes back as its lightness, which is what the round trip gives.
    const std::int32_t d = mx - mn, sum = mx + mn, l = sum >> 1;
    const bool dark = l < 128;
    std::int32_t s = Quotient(256 * d, dark ? sum : 512 - sum);
    s = s > 255 ? 255 : s;

    const bool redMax = mx == r, greenMax = !redMax && mx == g;
    const std::int32_t num = redMax ? g - b : greenMax ? b - r : r - g;
    const std::int32_t base = redMax ? 0 : greenMax ? 512 : 1024;
    // Division truncates toward zero: the quotient of the magnitude, with the sign put back.
    const std::int32_t q = Quotient(256 * (num < 0 ? -num : num), d);
    const std::int32_t h = ((num < 0 ? -q : q) + base) / 6 & 0xFF;

    const std::int32_t m2 = dark ? (l * (s + 256)) >> 8 : l + s - ((l * s) >> 8);
    const std::int32_t m1 = 2 * l - m2;
    const std::int32_t k = 6 * (m2 - m1);
    return MakeColor(Channel((h + 85) & 0xFF, m1, m2, k), Channel(h, m1, m2, k), Channel((h + 171) & 0xFF, m1, m2, k));
  }

 private:
  // n / d for 0 <= n <= 65280 and 1 <= d <= 511: with m = floor(2^32 / d) + 1 the error of
  // n * m / 2^32 stays below 1 / d, so the truncated product is the exact quotient. d = 0 comes
  // only with n = 0 (a grey) and gives 0.
  std::int32_t Quotient(std::int32_t n, std::int32_t d) const {
    return std::int32_t((std::uint64_t(std::uint32_t(n)) * reciprocal_[std::size_t(d)]) >> 32);
  }
  static std::uint8_t Channel(std::int32_t x, std::int32_t m1, std::int32_t m2, std::int32_t k) {
    const std::int32_t rising = m1 + ((k * x) >> 8);
    const std::int32_t falling = m1 + ((k * (170 - x)) >> 8);  // only taken for x from 128 to 170
    std::int32_t v = x < 171 ? falling : m1;
    v = x < 128 ? m2 : v;
    v = x < 43 ? rising : v;
    return std::uint8_t(v > 255 ? 255 : v);
  }

  std::array<std::uint64_t, 512> reciprocal_{};
};

// PassColourFast behind a direct-mapped cache of recent colours: a photo has far fewer colours
// than pixels (a 20-megapixel one about a quarter of a million), and a hit costs a fraction of
// the arithmetic. 2^18 entries (2 MiB) keep nine in ten of a large photo's pixels as hits. One
// per thread: it is not shared.
class CachedPassColour {
 public:
  explicit CachedPassColour(const PassColourFast& colour) : colour_(&colour), entries_(std::size_t(1) << kBits) {}

  TColor operator()(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    const std::uint32_t key = std::uint32_t(blue) | std::uint32_t(green) << 8 | std::uint32_t(red) << 16 | kValid;
    Entry& e = entries_[(key * 0x9E3779B1u) >> (32 - kBits)];
    if (e.key != key) {
      e.key = key;
      e.colour = (*colour_)(blue, green, red);
    }
    return e.colour;
  }

 private:
  static constexpr int kBits = 18;
  static constexpr std::uint32_t kValid = 1u << 24;  // no entry starts out matching a colour
  struct Entry {
    std::uint32_t key = 0;
    TColor colour = 0;
  };
  const PassColourFast* colour_;
  std::vector<Entry> entries_;
};

}  // namespace gw
