/*
 * Pins the conversion between 8-bit RGB triples and hue, lightness and saturation to exact integer
 * results, rounding losses included. A fixed table checks both directions for chosen colours, and
 * a second one feeds the way back with hues that the forward conversion does not produce. A sweep
 * of the whole RGB cube and a pass over the greys then check ranges and totals. The tests share no
 * changing state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "colour/ColorConv.h"

namespace gw {
namespace {

// r2, g2 and b2 are what the way back yields, often not the input: 255,0,0 has lightness 127, half
// of 255 rounded down, and returns as 253,1,1.
struct RoundTrip {
  int r, g, b;
  THLS hls;
  int r2, g2, b2;
};

constexpr RoundTrip kRoundTrips[] = {
    {0, 0, 0, {0, 0, 0}, 0, 0, 0},
    {255, 255, 255, {0, 255, 0}, 255, 255, 255},
    {128, 128, 128, {0, 128, 0}, 128, 128, 128},
    {127, 127, 127, {0, 127, 0}, 127, 127, 127},
    {255, 0, 0, {0, 127, 255}, 253, 1, 1},
    {0, 255, 0, {85, 127, 255}, 1, 253, 1},
    {0, 0, 255, {170, 127, 255}, 1, 1, 253},
    {255, 255, 0, {42, 127, 255}, 253, 249, 1},
    {0, 255, 255, {128, 127, 255}, 1, 249, 253},
    {255, 0, 255, {-42, 127, 255}, 253, 1, 243},
    {100, 0, 0, {0, 50, 255}, 99, 1, 1},
    {200, 50, 100, {-14, 125, 153}, 199, 51, 96},
    {255, 0, 1, {0, 127, 255}, 253, 1, 1},
    {255, 0, 10, {-1, 127, 255}, 253, 1, 1},
    {255, 1, 0, {0, 127, 255}, 253, 1, 1},
    {255, 1, 1, {0, 128, 254}, 255, 1, 1},
    {255, 128, 128, {0, 191, 252}, 255, 127, 127},
    {255, 200, 150, {20, 202, 251}, 255, 198, 149},
    {173, 216, 230, {138, 201, 133}, 172, 215, 230},
    {255, 128, 0, {21, 127, 255}, 253, 125, 1},
    {51, 50, 150, {171, 100, 128}, 50, 50, 150},
    {245, 0, 241, {-41, 122, 255}, 243, 1, 227},
};

// The triple's first member is blue, so the arguments are turned round here and the tests can
// write red, green, blue.
TColorTriple Triple(int r, int g, int b) { return TColorTriple{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)}; }

TEST(ColorConv, RoundTripTable) {
  for (const auto& c : kRoundTrips) {
    SCOPED_TRACE(::testing::Message() << c.r << "," << c.g << "," << c.b);
    const THLS hls = RGBToHLS(Triple(c.r, c.g, c.b));
    EXPECT_EQ(hls.Hue, c.hls.Hue);
    EXPECT_EQ(hls.Lightness, c.hls.Lightness);
    EXPECT_EQ(hls.Saturation, c.hls.Saturation);
    const TColorTriple back = HLSToRGB(hls);
    EXPECT_EQ(back.Red, c.r2);
    EXPECT_EQ(back.Green, c.g2);
    EXPECT_EQ(back.Blue, c.b2);
  }
}

TEST(ColorConv, HLSToRGBOnForeignRecords) {
  struct Case {
    THLS hls;
    int r, g, b;
  };
  // Hue wraps at 256: 214 gives the same colour as -42, and 341 the same as 85. With saturation 0
  // the hue has no effect, so {300, 50, 0} is the grey 50.
  constexpr Case kCases[] = {
      {{0, 128, 255}, 255, 0, 0},     {{214, 127, 255}, 253, 1, 243}, {{-42, 127, 255}, 253, 1, 243},
      {{85, 127, 255}, 1, 253, 1},    {{341, 127, 255}, 1, 253, 1},   {{300, 50, 0}, 50, 50, 50},
      {{42, 100, 200}, 178, 175, 22}, {{43, 100, 200}, 175, 178, 22}, {{170, 100, 200}, 22, 22, 178},
      {{171, 100, 200}, 22, 22, 178}, {{0, 255, 255}, 255, 254, 254}, {{0, 0, 255}, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.hls.Hue << "," << c.hls.Lightness << "," << c.hls.Saturation);
    const TColorTriple t = HLSToRGB(c.hls);
    EXPECT_EQ(t.Red, c.r);
    EXPECT_EQ(t.Green, c.g);
    EXPECT_EQ(t.Blue, c.b);
  }
}

TEST(ColorConv, PackedColourValues) {
  // Red sits in the lowest byte: 18 + 52 * 256 + 86 * 65536 = 5649426.
  EXPECT_EQ(RGBTripleToColor(Triple(18, 52, 86)), 5649426u);
  EXPECT_EQ(MakeColor(255, 0, 0), 255u);
  EXPECT_EQ(MakeColor(0, 0, 255), 16711680u);
  EXPECT_EQ(Max3(3, 200, 7), 200);
  EXPECT_EQ(Min3(3, 200, 7), 3);
}

// Every triple: the ranges of the three components, the largest change of a round trip (a
// component that left the byte's range on the way back would show here as a change of more
// than 200) and the number of triples that come back unchanged.
TEST(ColorConv, SweepOfAllTriples) {
  std::array<bool, 256> hueSeen{}, lightSeen{}, satSeen{};
  int minHue = 1000, maxHue = -1000, maxChange = 0;
  long unchanged = 0;
  for (int r = 0; r < 256; ++r) {
    for (int g = 0; g < 256; ++g) {
      for (int b = 0; b < 256; ++b) {
        const TColorTriple in = Triple(r, g, b);
        const THLS hls = RGBToHLS(in);
        minHue = std::min(minHue, hls.Hue);
        maxHue = std::max(maxHue, hls.Hue);
        // Hues run from -42 to 213, so adding 42 maps them onto indices 0 to 255.
        hueSeen[hls.Hue + 42] = true;
        lightSeen[hls.Lightness] = true;
        satSeen[hls.Saturation] = true;
        // A zero component means full saturation, except for black, which is a grey with
        // saturation 0.
        if (Min3(in.Red, in.Green, in.Blue) == 0 && Max3(in.Red, in.Green, in.Blue) != 0) {
          ASSERT_EQ(hls.Saturation, 255);
        }
        const TColorTriple out = HLSToRGB(hls);
        const int change = std::max({std::abs(out.Red - r), std::abs(out.Green - g), std::abs(out.Blue - b)});
        maxChange = std::max(maxChange, change);
        if (change == 0) ++unchanged;
      }
    }
  }
  EXPECT_EQ(minHue, -42);
  EXPECT_EQ(maxHue, 213);
  for (int i = 0; i < 256; ++i) {
    EXPECT_TRUE(hueSeen[i]) << "hue " << i - 42;
    EXPECT_TRUE(lightSeen[i]) << "lightness " << i;
    EXPECT_TRUE(satSeen[i]) << "saturation " << i;
  }
  // The table's 245,0,241 reaches this limit: its blue returns as 227, 14 less.
  EXPECT_EQ(maxChange, 14);
  // Under 4 % of the 16,777,216 triples, so an exact round trip is the exception.
  EXPECT_EQ(unchanged, 631706);
}

TEST(ColorConv, GreysComeBackUnchanged) {
  for (int v = 0; v < 256; ++v) {
    const THLS hls = RGBToHLS(Triple(v, v, v));
    EXPECT_EQ(hls.Hue, 0);
    EXPECT_EQ(hls.Lightness, v);
    EXPECT_EQ(hls.Saturation, 0);
    const TColorTriple t = HLSToRGB(hls);
    EXPECT_TRUE(t.Red == v && t.Green == v && t.Blue == v) << v;
  }
}

}  // namespace
}  // namespace gw
