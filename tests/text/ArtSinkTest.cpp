// A conversion's lines into a text model: the text, each character's colour, and where the
// selection is left, as colouring every character through the selection in turn would leave it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/ArtSink.h"

namespace gw {
namespace {

struct Art {
  int width, height;
  bool coloured;
};

void Fill(TextModel& model, const Art& art) {
  ArtSink sink(model);
  sink.Begin(art.width, art.height, art.coloured);
  for (int y = 0; y < art.height; ++y) {
    std::string line;
    std::vector<TColor> colours;
    for (int x = 0; x < art.width; ++x) {
      line += char('a' + (y * art.width + x) % 26);
      colours.push_back(MakeColor(std::uint8_t(10 * x), std::uint8_t(20 * y), 7));
    }
    sink.Line(line, art.coloured ? colours.data() : nullptr);
  }
  sink.End();
}

TEST(ArtSink, ColouredArtEndsWithItsLastCharacterSelected) {
  struct Case {
    Art art;
    std::int64_t selStart, selLength;
  };
  const Case cases[] = {
      {{2, 2, true}, 5, 1},   // (W + 2) * (H - 1) + W - 1
      {{3, 2, true}, 7, 1},   //
      {{1, 1, true}, 0, 1},   //
      {{3, 2, false}, 0, 0},  // uncoloured: the caret at the start
      {{0, 3, true}, 0, 0},   // no character: nothing selected
      {{3, 0, true}, 0, 0},
  };
  for (const Case& c : cases) {
    TextModel model;
    model.AppendLine("earlier text");
    model.SetSelection(3, 8);
    Fill(model, c.art);
    const std::string name = std::to_string(c.art.width) + "x" + std::to_string(c.art.height);
    EXPECT_EQ(model.LineCount(), c.art.height + 1) << name;
    EXPECT_EQ(model.Length(), std::int64_t(c.art.height) * (c.art.width + 2)) << name;
    EXPECT_EQ(model.SelStart(), c.selStart) << name;
    EXPECT_EQ(model.SelLength(), c.selLength) << name;
    for (int y = 0; y < c.art.height; ++y)
      for (int x = 0; x < c.art.width; ++x)
        EXPECT_EQ(model.ColourAt(y, x),
                  c.art.coloured ? MakeColor(std::uint8_t(10 * x), std::uint8_t(20 * y), 7) : TextModel::kDefaultColour)
            << name << " " << x << "," << y;
  }
}

// A line whose colours are all the default keeps none, as if each character had been given
// its colour one at a time.
TEST(ArtSink, ALineInTheDefaultColourKeepsNoColours) {
  TextModel model;
  const std::vector<TColor> black(3, TextModel::kDefaultColour);
  const std::vector<TColor> mixed = {TextModel::kDefaultColour, MakeColor(1, 2, 3), TextModel::kDefaultColour};
  model.AppendLine("abc", black.data());
  model.AppendLine("def", mixed.data());
  EXPECT_EQ(model.LineColours(0), nullptr);
  ASSERT_NE(model.LineColours(1), nullptr);
  EXPECT_EQ(model.ColourAt(1, 1), MakeColor(1, 2, 3));
  EXPECT_EQ(model.ColourAt(1, 2), TextModel::kDefaultColour);
}

// A run that ends early has its lines so far in the model; whether it had begun tells the
// window whether there is anything of it to show.
TEST(ArtSink, BegunOnlyOnceTheRunHasItsTable) {
  TextModel model;
  model.AppendLine("earlier text");
  ArtSink sink(model);
  EXPECT_FALSE(sink.Begun());
  sink.Begin(2, 3, false);
  sink.Line("ab", nullptr);
  EXPECT_TRUE(sink.Begun());
  EXPECT_EQ(model.LineText(0), "ab");
  EXPECT_EQ(model.LineCount(), 2);
}

}  // namespace
}  // namespace gw
