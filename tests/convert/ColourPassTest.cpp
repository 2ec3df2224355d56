/*
 * Pins the colour pass to known results: the eight corners of the colour cube, where only black
 * and white return exactly, and every grey, which must return unchanged.
 */
#include <gtest/gtest.h>

#include "convert/ColourPass.h"

namespace gw {
namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

TEST(PassColour, RoundTripThroughHueLightnessSaturation) {
  struct Case {
    Rgb in, out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},         {{255, 255, 255}, {255, 255, 255}}, {{255, 0, 0}, {253, 1, 1}},
      {{0, 255, 0}, {1, 253, 1}},     {{0, 0, 255}, {1, 1, 253}},         {{255, 255, 0}, {253, 249, 1}},
      {{0, 255, 255}, {1, 249, 253}}, {{255, 0, 255}, {253, 1, 243}},
  };
  // The pass takes its triple blue first, MakeColor red first.
  for (const Case& c : cases)
    EXPECT_EQ(PassColour({c.in.b, c.in.g, c.in.r}), MakeColor(c.out.r, c.out.g, c.out.b))
        << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b);
  // An int counter, since a std::uint8_t would wrap at 255 and never end the loop.
  for (int v = 0; v < 256; ++v)
    EXPECT_EQ(PassColour({std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)}), MakeColor(v, v, v));
}

}  // namespace
}  // namespace gw
