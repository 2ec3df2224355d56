#include <gtest/gtest.h>

#include "Fakes.h"
#include "convert/ColourPass.h"
#include "convert/PassColourFast.h"
#include "platform/Bitmap24.h"

namespace gw {
namespace {

using test::RecordingTextView;

struct Rgb {
  std::uint8_t r, g, b;
};

Bitmap24 Picture(int width, int height, std::initializer_list<Rgb> pixels) {
  Bitmap24 bmp(width, height);
  auto it = pixels.begin();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width && it != pixels.end(); ++x, ++it) {
      std::uint8_t* p = bmp.ScanLine(y) + 3 * x;
      p[0] = it->b, p[1] = it->g, p[2] = it->r;
    }
  return bmp;
}

// The pass over the colours the run gives a bitmap's pixels (the fast form of PassColour).
void Pass(const Bitmap24& bmp, RecordingTextView& view) {
  const PassColourFast colourOf;
  std::vector<TColor> colours;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) {
      const std::uint8_t* p = bmp.ScanLine(y) + 3 * x;
      colours.push_back(colourOf(p[0], p[1], p[2]));
    }
  ColourPass(colours.data(), bmp.Width(), bmp.Height(), view);
}

TEST(PassColour, RoundTripThroughHueLightnessSaturation) {
  struct Case {
    Rgb in, out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},         {{255, 255, 255}, {255, 255, 255}}, {{255, 0, 0}, {253, 1, 1}},
      {{0, 255, 0}, {1, 253, 1}},     {{0, 0, 255}, {1, 1, 253}},         {{255, 255, 0}, {253, 249, 1}},
      {{0, 255, 255}, {1, 249, 253}}, {{255, 0, 255}, {253, 1, 243}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PassColour({c.in.b, c.in.g, c.in.r}), MakeColor(c.out.r, c.out.g, c.out.b))
        << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b);
  for (int v = 0; v < 256; ++v)
    EXPECT_EQ(PassColour({std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)}), MakeColor(v, v, v));
}

TEST(ColourPass, SelectsAndColoursEveryCharacterInTurn) {
  RecordingTextView view;
  Pass(Picture(2, 2, {{255, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 0, 255}}), view);
  EXPECT_EQ(view.selected, (std::vector<std::int64_t>{0, 1, 4, 5}));
  EXPECT_EQ(view.colours, (std::vector<TColor>{66045, 16777215, 0, 15925757}));
  EXPECT_EQ(view.ownLog,
            (std::vector<std::string>{"select", "colour", "select", "colour", "select", "colour", "select", "colour"}));

  RecordingTextView wide;
  Pass(Bitmap24(3, 2), wide);
  EXPECT_EQ(wide.selected, (std::vector<std::int64_t>{0, 1, 2, 5, 6, 7}));

  RecordingTextView single;
  Pass(Picture(1, 1, {{10, 20, 30}}), single);
  EXPECT_EQ(single.selected, (std::vector<std::int64_t>{0}));
}

TEST(ColourPass, DirectViewColoursByLineAndColumnThenSelectsTheLast) {
  RecordingTextView view;
  view.direct = true;
  Pass(Picture(2, 2, {{255, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 0, 255}}), view);
  using Cell = std::tuple<std::int64_t, std::int64_t, TColor>;
  EXPECT_EQ(view.directColours, (std::vector<Cell>{{0, 0, 66045}, {0, 1, 16777215}, {1, 0, 0}, {1, 1, 15925757}}));
  EXPECT_EQ(view.selected, (std::vector<std::int64_t>{5}));
  EXPECT_TRUE(view.colours.empty());
}

TEST(ColourPass, NoPixelNoSelection) {
  for (bool direct : {false, true})
    for (auto [w, h] : {std::pair{0, 3}, std::pair{3, 0}}) {
      RecordingTextView view;
      view.direct = direct;
      Pass(Bitmap24(w, h), view);
      EXPECT_TRUE(view.ownLog.empty()) << w << "x" << h;
    }
}

}  // namespace
}  // namespace gw
