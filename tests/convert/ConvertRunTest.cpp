#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>

#include "Fakes.h"
#include "convert/ColourPass.h"
#include "convert/ConvertRun.h"
#include "platform/Error.h"
#include "tests/support/ErrorOf.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;

class ConvertRunTest : public ::testing::Test {
 protected:
  static const GlyphRasteriser& Font() {
    static const GlyphRasteriser font;
    return font;
  }

  // A picture of grey pixels, one string of grey levels per row.
  static std::unique_ptr<Bitmap24> Greys(const std::vector<std::vector<int>>& rows) {
    auto bmp = std::make_unique<Bitmap24>(rows.empty() ? 0 : int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < bmp->Height(); ++y)
      for (int x = 0; x < bmp->Width(); ++x) std::fill_n(bmp->ScanLine(y) + 3 * x, 3, std::uint8_t(rows[y][x]));
    return bmp;
  }

  void Run(std::unique_ptr<Bitmap24> picture) { ConvertRun(std::move(picture), options, Font(), view, random, state); }

  std::string RunError(std::unique_ptr<Bitmap24> picture) {
    return test::ErrorOf([&] { Run(std::move(picture)); });
  }

  std::vector<std::string> log;
  test::RecordingTextView view{&log};
  test::RecordingOptions options{&log};
  Random random{5};
  RunState state;
  // '@' is the darkest character (0) and the space has no ink (255).
  void SetUp() override { options.values.availableCharacters = "@ "; }
};

TEST_F(ConvertRunTest, ReadsEachOptionAtItsStepAndAppendsOneLinePerRow) {
  options.values.colour = true;
  Run(Greys({{0, 127}, {128, 255}}));
  EXPECT_EQ(view.lines, (Lines{"@@", "  "}));
  EXPECT_EQ(log,
            (Lines{"read horizontal", "read vertical", "read contrast", "read characters", "read colour", "clear",
                   "line", "line", "select", "colour", "select", "colour", "select", "colour", "select", "colour"}));
  EXPECT_EQ(view.selected, (std::vector<std::int64_t>{0, 1, 4, 5}));
  EXPECT_TRUE(state.UseColour);
  ASSERT_EQ(state.CharData.size(), 2u);

  options.values.colour = false;
  log.clear();
  Run(Greys({{0}}));
  EXPECT_EQ(log.back(), "line");
  EXPECT_FALSE(state.UseColour);
}

TEST_F(ConvertRunTest, ShrinksOnlyWhenARatioIsBelowOneHundred) {
  struct Case {
    int h, v, lines, columns;
  };
  const Case cases[] = {{100, 100, 10, 10},
                        {50, 100, 10, 5},
                        {100, 50, 5, 10},
                        {50, 20, 2, 5},
                        {250, 100, 10, 10}};  // out of range: taken as 100
  for (const Case& c : cases) {
    options.values.horizontalShrink = c.h;
    options.values.verticalShrink = c.v;
    Run(Greys(std::vector<std::vector<int>>(10, std::vector<int>(10, 0))));
    ASSERT_EQ(int(view.lines.size()), c.lines) << c.h << "/" << c.v;
    EXPECT_EQ(view.lines[0], std::string(std::size_t(c.columns), '@')) << c.h << "/" << c.v;
  }
}

TEST_F(ConvertRunTest, ContrastSpreadsGreysAwayFromTheMiddle) {
  // With '@' at 0 and the space at 255 the split lies between 127 and 128.
  const std::vector<std::vector<int>> greys = {{10, 136, 137, 200}};
  Run(Greys(greys));
  EXPECT_EQ(view.lines, (Lines{"@   "}));
  for (int contrast : {100, 400}) {  // beyond 100 is taken as 100
    options.values.contrast = contrast;
    Run(Greys(greys));
    EXPECT_EQ(view.lines, (Lines{"@@  "})) << contrast;  // 136 -> 127, 137 -> 129
  }
  options.values.contrast = -50;  // taken as 0
  Run(Greys(greys));
  EXPECT_EQ(view.lines, (Lines{"@   "}));
}

TEST_F(ConvertRunTest, EmptyPictures) {
  view.lines = {"old"};
  Run(std::make_unique<Bitmap24>(4, 0));
  EXPECT_TRUE(view.lines.empty());
  EXPECT_EQ(log.back(), "clear");

  Run(std::make_unique<Bitmap24>(0, 3));
  EXPECT_EQ(view.lines, (Lines{"", "", ""}));
}

TEST_F(ConvertRunTest, SpacesOnlyFailsBeforeThePaneIsTouched) {
  view.lines = {"earlier text"};
  options.values.availableCharacters = "   ";
  options.values.colour = true;
  EXPECT_EQ(RunError(Greys({{0}})), "Invalid floating point operation");
  EXPECT_EQ(view.lines, (Lines{"earlier text"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "clear"), 0);
  EXPECT_FALSE(state.UseColour);
}

TEST_F(ConvertRunTest, NoAvailableCharactersFailsAfterThePaneIsCleared) {
  view.lines = {"earlier text"};
  options.values.availableCharacters = "";
  options.values.colour = true;
  EXPECT_EQ(RunError(Greys({{0}})), "There are no available characters to draw with");
  EXPECT_TRUE(view.lines.empty());
  EXPECT_TRUE(state.UseColour);
  EXPECT_TRUE(state.CharData.empty());

  // Without a pixel there is nothing to place: the empty lines are the result.
  EXPECT_EQ(RunError(std::make_unique<Bitmap24>(0, 2)), "");
  EXPECT_EQ(view.lines, (Lines{"", ""}));
}

TEST_F(ConvertRunTest, ShrinkFailureEndsTheRunBeforeThePaneIsTouched) {
  view.lines = {"earlier text"};
  options.values.verticalShrink = 33;
  EXPECT_EQ(RunError(Greys(std::vector<std::vector<int>>(5, std::vector<int>(7, 0)))), "Scan line index out of range");
  EXPECT_EQ(view.lines, (Lines{"earlier text"}));

  options.values.verticalShrink = -4;  // taken as 1 %: ten rows are too few
  EXPECT_EQ(RunError(Greys(std::vector<std::vector<int>>(10, std::vector<int>(7, 0)))), "Scan line index out of range");
}

// Rows made up from their position, and an error once `failAt` rows have been read.
class MadeUpRows : public RowSource {
 public:
  MadeUpRows(int width, int height, int failAt, int first = 0)
      : width_(width), height_(height), failAt_(failAt), next_(first) {}
  bool CanSplit() const override { return true; }
  std::unique_ptr<RowSource> RowsFrom(int row) override {
    return std::make_unique<MadeUpRows>(width_, height_, failAt_, row);
  }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override {
    int n = 0;
    for (; n < count && next_ < height_; ++n, ++next_) {
      if (next_ == failAt_) throw Error("reading failed");
      for (int i = 0; i < 3 * width_; ++i)
        out[stride * std::size_t(n) + std::size_t(i)] = std::uint8_t(next_ * 7 + i * 13);
    }
    return n;
  }

 private:
  int width_, height_, failAt_, next_;
};

// The reading thread is forced on or off for one scope, as GLYPHWEAVE_THREADS does for the tool.
struct ReadingThreads {
  explicit ReadingThreads(const char* count) { setenv("GLYPHWEAVE_THREADS", count, 1); }
  ~ReadingThreads() { unsetenv("GLYPHWEAVE_THREADS"); }
};

// The rows read in two parts from `row` on, or "off".
struct SplitRows {
  explicit SplitRows(const std::string& row) { setenv("GLYPHWEAVE_SPLIT", row.c_str(), 1); }
  ~SplitRows() { unsetenv("GLYPHWEAVE_SPLIT"); }
};

// With and without a second thread reading (and colouring) the rows, and with the lower rows
// read by a second reader, a run gives the same lines, colours, option reads and random draws,
// and ends with the same error at the same line.
TEST_F(ConvertRunTest, ReadsTheSameWithOrWithoutASecondThread) {
  struct Case {
    int hshrink, vshrink;
    bool colour;
    std::string chars;
    int failAt;
    std::string error;
  };
  const Case cases[] = {
      {100, 100, true, "@#=:. ", -1, ""},
      {100, 100, false, "@#=:. ", -1, ""},
      {50, 30, true, "@#=:. ", -1, ""},
      {100, 100, true, "@#=:. ", 70, "reading failed"},
      {40, 100, true, "@#=:. ", 70, "reading failed"},
      {100, 100, true, "   ", 0, "Invalid floating point operation"},  // the table fails before the rows do
      {100, 100, true, "", -1, "There are no available characters to draw with"},
  };
  for (const Case& c : cases) {
    options.values.horizontalShrink = c.hshrink;
    options.values.verticalShrink = c.vshrink;
    options.values.colour = c.colour;
    options.values.availableCharacters = c.chars;
    struct Outcome {
      std::vector<std::string> log, lines;
      std::vector<std::tuple<std::int64_t, std::int64_t, TColor>> colours;
      std::string error;
      std::uint32_t nextDraw;
    } outcome[5];
    // One thread; a reading thread; the lower rows read by a second reader from line 0, 7, 31.
    for (int way = 1; way <= 5; ++way) {
      const ReadingThreads forced(way == 1 ? "1" : "2");
      const SplitRows split(way <= 2 ? "off" : way == 3 ? "0" : way == 4 ? "7" : "31");
      log.clear();
      view.lines.clear();
      view.directColours.clear();
      view.direct = true;
      random = Random(9);
      MadeUpRows rows(45, 123, c.failAt);
      Outcome& o = outcome[way - 1];
      o.error = test::ErrorOf([&] { ConvertRun(rows, options, Font(), view, random, state); });
      o.log = log, o.lines = view.lines, o.colours = view.directColours, o.nextDraw = random.Below(1000000);
    }
    const std::string name = std::to_string(c.hshrink) + "/" + std::to_string(c.vshrink) + " " + c.chars;
    EXPECT_EQ(outcome[0].error, c.error) << name;
    for (int way = 2; way <= 5; ++way) {
      const std::string how = name + " way " + std::to_string(way);
      EXPECT_EQ(outcome[way - 1].error, c.error) << how;
      // Where the rows fail, a run in two parts stops at another line; its output is not used.
      if (c.error == "reading failed" && way > 2) continue;
      EXPECT_EQ(outcome[0].log, outcome[way - 1].log) << how;
      EXPECT_EQ(outcome[0].lines, outcome[way - 1].lines) << how;
      EXPECT_EQ(outcome[0].colours, outcome[way - 1].colours) << how;
      EXPECT_EQ(outcome[0].nextDraw, outcome[way - 1].nextDraw) << how;
    }
    if (c.error.empty()) {
      EXPECT_EQ(outcome[0].lines.size(), c.vshrink == 100 ? 123u : 36u) << name;
    }
    // Rows come in bands of 16: the band that failed gives no line.
    if (c.error == "reading failed") {
      EXPECT_EQ(outcome[0].lines.size(), 64u) << name;
    }
  }
}

// The colours are those of the pass on each pixel, also where the reading side works them out.
TEST_F(ConvertRunTest, ColoursEveryCharacterWithItsPixelsPassColour) {
  options.values.colour = true;
  view.direct = true;
  for (const char* threads : {"1", "2"}) {
    const ReadingThreads forced(threads);
    view.directColours.clear();
    MadeUpRows rows(45, 300, -1);
    ConvertRun(rows, options, Font(), view, random, state);
    ASSERT_EQ(view.directColours.size(), 45u * 300u);
    for (const auto& [y, x, colour] : view.directColours) {
      const auto value = [&](int channel) { return std::uint8_t(y * 7 + (3 * x + channel) * 13); };
      ASSERT_EQ(colour, PassColour({value(0), value(1), value(2)})) << x << "," << y << " " << threads;
    }
  }
}

}  // namespace
}  // namespace gw
