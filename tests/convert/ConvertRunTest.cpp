#include <gtest/gtest.h>

#include <algorithm>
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

const GlyphRasteriser& Font() {
  static const GlyphRasteriser font;
  return font;
}

class ConvertRunTest : public ::testing::Test {
 protected:
  // A picture of grey pixels, one string of grey levels per row.
  static std::unique_ptr<Bitmap24> Greys(const std::vector<std::vector<int>>& rows) {
    auto bmp = std::make_unique<Bitmap24>(rows.empty() ? 0 : int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < bmp->Height(); ++y)
      for (int x = 0; x < bmp->Width(); ++x) std::fill_n(bmp->ScanLine(y) + 3 * x, 3, std::uint8_t(rows[y][x]));
    return bmp;
  }

  void Run(std::unique_ptr<Bitmap24> picture) {
    WithRequest([&](RunRequest& request) { ConvertRun(std::move(picture), request, sink); });
  }

  void RunRows(RowSource& rows, LineSink& to, const RunContext& context) {
    WithRequest([&](RunRequest& request) { ConvertRows(rows, request, to, context); });
  }

  // A run asked for the fixture's settings in the test font, drawing on from `random`.
  template <typename Run>
  void WithRequest(const Run& run) {
    RunRequest request{settings, []() -> const GlyphRasteriser& { return Font(); }, random};
    try {
      run(request);
    } catch (...) {
      random = request.random;
      throw;
    }
    random = request.random;
  }

  std::string RunError(std::unique_ptr<Bitmap24> picture) {
    return test::ErrorOf([&] { Run(std::move(picture)); });
  }

  test::RecordingSink sink;
  Settings settings;
  Random random{5};
  // '@' is the darkest character (0) and the space has no ink (255).
  void SetUp() override { settings.availableCharacters = "@ "; }
};

TEST_F(ConvertRunTest, GivesOneLinePerRowWithItsColoursWhenColourIsOn) {
  settings.colour = true;
  Run(Greys({{0, 127}, {128, 255}}));
  EXPECT_EQ(sink.lines, (Lines{"@@", "  "}));
  EXPECT_EQ(std::tie(sink.begun, sink.width, sink.height, sink.coloured, sink.ended),
            std::make_tuple(1, 2, 2, true, 1));
  const std::vector<TColor> colours = {PassColour({0, 0, 0}), PassColour({127, 127, 127}), PassColour({128, 128, 128}),
                                       PassColour({255, 255, 255})};
  EXPECT_EQ(sink.colours, colours);

  settings.colour = false;
  Run(Greys({{0}}));
  EXPECT_FALSE(sink.coloured);
  EXPECT_TRUE(sink.colours.empty());
}

TEST_F(ConvertRunTest, ShrinksOnlyWhenARatioIsBelowOneHundred) {
  struct Case {
    int h, v, lines, columns;
  };
  const Case cases[] = {{100, 100, 10, 10}, {50, 100, 10, 5}, {100, 50, 5, 10}, {50, 20, 2, 5}};
  for (const Case& c : cases) {
    settings.shrink.horizontal = c.h;
    settings.shrink.vertical = c.v;
    Run(Greys(std::vector<std::vector<int>>(10, std::vector<int>(10, 0))));
    ASSERT_EQ(int(sink.lines.size()), c.lines) << c.h << "/" << c.v;
    EXPECT_EQ(sink.lines[0], std::string(std::size_t(c.columns), '@')) << c.h << "/" << c.v;
  }
}

TEST_F(ConvertRunTest, ContrastSpreadsGreysAwayFromTheMiddle) {
  // With '@' at 0 and the space at 255 the split lies between 127 and 128.
  const std::vector<std::vector<int>> greys = {{10, 136, 137, 200}};
  Run(Greys(greys));
  EXPECT_EQ(sink.lines, (Lines{"@   "}));
  settings.contrast = 100;
  Run(Greys(greys));
  EXPECT_EQ(sink.lines, (Lines{"@@  "}));  // 136 -> 127, 137 -> 129
}

// A number out of range (typed into the options window and not yet limited) is taken as the
// nearest in range, once, where the settings are made.
TEST(Settings, ClampedBringsEveryNumberIntoItsRange) {
  struct Case {
    int in, shrink, contrast;
  };
  const Case cases[] = {{250, 100, 100}, {-4, 1, 0}, {0, 1, 0}, {1, 1, 1}, {100, 100, 100}, {55, 55, 55}};
  for (const Case& c : cases) {
    Settings s;
    s.shrink.horizontal = s.shrink.vertical = s.contrast = c.in;
    s.availableCharacters = "xy";
    const Settings clamped = s.Clamped();
    EXPECT_EQ(clamped.shrink.horizontal, c.shrink) << c.in;
    EXPECT_EQ(clamped.shrink.vertical, c.shrink) << c.in;
    EXPECT_EQ(clamped.contrast, c.contrast) << c.in;
    EXPECT_EQ(clamped.availableCharacters, "xy");
  }
}

TEST_F(ConvertRunTest, EmptyPictures) {
  Run(std::make_unique<Bitmap24>(4, 0));
  EXPECT_EQ(sink.begun, 1);
  EXPECT_TRUE(sink.lines.empty());

  Run(std::make_unique<Bitmap24>(0, 3));
  EXPECT_EQ(sink.lines, (Lines{"", "", ""}));
}

// A shrink may leave no column (a 1 % ratio of a narrow picture): its lines are empty, and the
// kept rows and cell samples that a later run would start from have no bytes to take them.
TEST_F(ConvertRunTest, AShrinkToNoColumnsKeepsEmptyRows) {
  settings.shrink.horizontal = 1;
  settings.shrink.vertical = 5;  // blocks of 100 x 20: shape mode samples them
  for (const Match match : {Match::kTone, Match::kShape}) {
    settings.match = match;
    Bitmap24 kept;
    CellSamples samples;
    const auto picture = Greys(std::vector<std::vector<int>>(40, std::vector<int>(50, 0)));
    BitmapRows rows(*picture);
    detail::ConvertRows(rows, settings, []() -> const GlyphRasteriser& { return Font(); }, sink, random, {},
                        {&kept, &samples});
    EXPECT_EQ(sink.lines, Lines(2, "")) << int(match);
    EXPECT_EQ(std::make_pair(kept.Width(), kept.Height()), std::make_pair(0, 2)) << int(match);
  }
}

TEST_F(ConvertRunTest, SpacesOnlyFailsBeforeTheSinkBegins) {
  settings.availableCharacters = "   ";
  settings.colour = true;
  EXPECT_EQ(RunError(Greys({{0}})), "Invalid floating point operation");
  EXPECT_EQ(sink.begun, 0);
}

TEST_F(ConvertRunTest, NoAvailableCharactersFailsAfterTheSinkBegins) {
  settings.availableCharacters = "";
  settings.colour = true;
  EXPECT_EQ(RunError(Greys({{0}})), "There are no available characters to draw with");
  EXPECT_EQ(sink.begun, 1);
  EXPECT_TRUE(sink.coloured);
  EXPECT_EQ(sink.ended, 0);

  // Without a pixel there is nothing to place: the empty lines are the result.
  EXPECT_EQ(RunError(std::make_unique<Bitmap24>(0, 2)), "");
  EXPECT_EQ(sink.lines, (Lines{"", ""}));
}

TEST_F(ConvertRunTest, ShrinkFailureEndsTheRunBeforeTheSinkBegins) {
  settings.shrink.vertical = 33;
  EXPECT_EQ(RunError(Greys(std::vector<std::vector<int>>(5, std::vector<int>(7, 0)))), "Scan line index out of range");
  EXPECT_EQ(sink.begun, 0);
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

// The ways a run can go: on one thread; with a reading thread even for small pictures; with
// the lower rows read by a second reader from line 0, 7 or 31 (where the run shrinks).
const Parallelism kWays[] = {Parallelism::Serial(),
                             {.threads = 2, .readingThreadPixels = 0, .splitRow = Parallelism::kNoSplit},
                             {.threads = 2, .readingThreadPixels = 0, .splitRow = 0},
                             {.threads = 2, .readingThreadPixels = 0, .splitRow = 7},
                             {.threads = 2, .readingThreadPixels = 0, .splitRow = 31}};

// With and without a second thread reading (and colouring) the rows, and with the lower rows
// read by a second reader, a run gives the same lines, colours and random draws, and ends with
// the same error.
TEST_F(ConvertRunTest, ReadsTheSameWithOrWithoutASecondThread) {
  struct Case {
    int hshrink, vshrink;
    bool colour;
    std::string chars;
    int failAt;
    std::string error;
    bool dither = false;
    Coverage coverage = Coverage::kDesign;
    int columns = 0, rows = 0;  // exact counts
    Match match = Match::kTone;
  };
  const Case cases[] = {
      {100, 100, true, "@#=:. ", -1, ""},
      // Diffusion carries error from line to line: it must see them in order whoever reads them.
      {100, 100, true, "@#=:. ", -1, "", true},
      {50, 30, false, "@#=:. ", -1, "", true, Coverage::kGrey},
      {100, 100, true, "@#=:. ", -1, "", false, Coverage::kGrey, 20, 40},
      {100, 100, true, "@#=:. ", -1, "", true, Coverage::kDesign, 17, 36},
      {100, 100, false, "@#=:. ", -1, "", true, Coverage::kGrey, 45, 1},
      {100, 100, false, "@#=:. ", -1, ""},
      // Blocks of 9 x 15 pixels, each sampled at the glyphs' 8 x 14 grid: the lower part's
      // reader must hold its cells' samples as well as their means.
      {100, 100, true, "@#=:. |/\\-", -1, "", false, Coverage::kDesign, 5, 8, Match::kShape},
      {100, 100, false, "@#=:. |/\\-", -1, "", true, Coverage::kGrey, 5, 8, Match::kShape},
      {100, 100, true, "@#=:. ", 70, "reading failed", false, Coverage::kDesign, 5, 8, Match::kShape},
      {50, 30, true, "@#=:. ", -1, ""},
      {100, 100, true, "@#=:. ", 70, "reading failed"},
      {40, 100, true, "@#=:. ", 70, "reading failed"},
      {100, 100, true, "   ", 0, "Invalid floating point operation"},  // the table fails before the rows do
      {100, 100, true, "", -1, "There are no available characters to draw with"},
  };
  for (const Case& c : cases) {
    settings.shrink.horizontal = c.hshrink;
    settings.shrink.vertical = c.vshrink;
    settings.colour = c.colour;
    settings.availableCharacters = c.chars;
    settings.dither = c.dither;
    settings.coverage = c.coverage;
    settings.shrink.exactColumns = c.columns;
    settings.shrink.exactRows = c.rows;
    settings.match = c.match;
    struct Outcome {
      std::vector<std::string> lines;
      std::vector<TColor> colours;
      int begun;
      std::string error;
      std::uint32_t nextDraw;
    };
    std::vector<Outcome> outcome;
    for (const Parallelism& way : kWays) {
      test::RecordingSink recorded;
      random = Random(9);
      MadeUpRows rows(45, 123, c.failAt);
      Outcome o;
      o.error = test::ErrorOf([&] { RunRows(rows, recorded, {way, nullptr}); });
      o.lines = recorded.lines, o.colours = recorded.colours, o.begun = recorded.begun;
      o.nextDraw = random.Below(1000000);
      outcome.push_back(o);
    }
    const std::string name = std::to_string(c.hshrink) + "/" + std::to_string(c.vshrink) + " " + c.chars +
                             (c.dither ? " dither" : "") + (c.coverage == Coverage::kGrey ? " grey " : " ") +
                             std::to_string(c.columns) + "x" + std::to_string(c.rows) +
                             (c.match == Match::kShape ? " shape" : "");
    EXPECT_EQ(outcome[0].error, c.error) << name;
    for (std::size_t way = 1; way < outcome.size(); ++way) {
      const std::string how = name + " way " + std::to_string(way);
      EXPECT_EQ(outcome[way].error, c.error) << how;
      // Where the rows fail, a run in two parts stops at another line; its output is not used.
      if (c.error == "reading failed" && way > 1) continue;
      EXPECT_EQ(outcome[0].begun, outcome[way].begun) << how;
      EXPECT_EQ(outcome[0].lines, outcome[way].lines) << how;
      EXPECT_EQ(outcome[0].colours, outcome[way].colours) << how;
      EXPECT_EQ(outcome[0].nextDraw, outcome[way].nextDraw) << how;
    }
    if (c.error.empty()) {
      EXPECT_EQ(outcome[0].lines.size(), c.rows ? std::size_t(c.rows) : c.vshrink == 100 ? 123u : 36u) << name;
      if (c.columns) {
        EXPECT_EQ(outcome[0].lines[0].size(), std::size_t(c.columns)) << name;
      }
    }
    // Rows come in bands of 16: the band that failed gives no line.
    if (c.error == "reading failed") {
      EXPECT_EQ(outcome[0].lines.size(), c.rows ? 4u : 64u) << name;
    }
  }
}

// Kept rows with their cells' samples (a live change in the window) give the first run's lines
// again, whether a second thread finds the lower lines' characters or not, and with Dither.
TEST_F(ConvertRunTest, KeptCellsGiveTheSameLinesOnEitherThread) {
  settings.availableCharacters = kDefaultAvailableCharacters;
  settings.match = Match::kShape;
  settings.shrink.exactColumns = 10, settings.shrink.exactRows = 20;  // blocks of 9 x 15, above the 8 x 14 grid
  const FontSource font = []() -> const GlyphRasteriser& { return Font(); };
  for (bool dither : {false, true}) {
    settings.dither = dither;
    Bitmap24 kept;
    CellSamples samples;
    MadeUpRows rows(90, 300, -1);
    test::RecordingSink first;
    random = Random(3);
    detail::ConvertRows(rows, settings, font, first, random, {}, {&kept, &samples, nullptr});
    ASSERT_EQ(samples.bytes.size(), std::size_t(10 * 20 * GridOf(Font()).Size()));
    const std::uint32_t firstNext = random.Below(1000000);
    Settings unshrunk = settings;
    unshrunk.shrink.exactColumns = unshrunk.shrink.exactRows = 0;
    for (const Parallelism& way : kWays) {
      BitmapRows keptRows(kept);
      test::RecordingSink again;
      random = Random(3);
      detail::ConvertRows(keptRows, unshrunk, font, again, random, {way, nullptr}, {nullptr, nullptr, &samples});
      EXPECT_EQ(again.lines, first.lines) << dither << " " << way.splitRow;
      EXPECT_EQ(random.Below(1000000), firstNext) << dither << " " << way.splitRow;
    }
  }
}

// The colours are those of the pass on each pixel, also where the reading side works them out.
TEST_F(ConvertRunTest, ColoursEveryCharacterWithItsPixelsPassColour) {
  settings.colour = true;
  for (const Parallelism& way : {kWays[0], kWays[1]}) {
    MadeUpRows rows(45, 300, -1);
    RunRows(rows, sink, {way, nullptr});
    ASSERT_EQ(sink.colours.size(), 45u * 300u);
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 45; ++x) {
        const auto value = [&](int channel) { return std::uint8_t(y * 7 + (3 * x + channel) * 13); };
        ASSERT_EQ(sink.colours[std::size_t(y * 45 + x)], PassColour({value(0), value(1), value(2)}))
            << x << "," << y << " " << way.threads;
      }
  }
}

// A stop asked for while the run is under way ends it before the next line, on every way it can
// go, with every thread joined; the control has counted the lines made until then.
TEST_F(ConvertRunTest, AStopEndsTheRunBeforeTheNextLine) {
  struct Case {
    int vshrink, stopAfter;
  };
  for (const Case c : {Case{100, 1}, Case{100, 50}, Case{50, 3}, Case{50, 40}}) {
    settings.shrink.vertical = c.vshrink;
    for (const Parallelism& way : kWays) {
      RunControl control;
      test::RecordingSink recorded;
      recorded.onLine = [&](int lines) {
        if (lines == c.stopAfter) control.RequestStop();
      };
      MadeUpRows rows(20, 100, -1);
      bool stopped = false;
      try {
        RunRows(rows, recorded, {way, &control});
      } catch (const RunStopped&) {
        stopped = true;
      }
      const std::string how = std::to_string(c.vshrink) + "% stop after " + std::to_string(c.stopAfter) + " split " +
                              std::to_string(way.splitRow);
      EXPECT_TRUE(stopped) << how;
      EXPECT_EQ(int(recorded.lines.size()), c.stopAfter) << how;
      EXPECT_EQ(recorded.ended, 0) << how;
      EXPECT_EQ(control.LinesDone(), c.stopAfter) << how;
    }
  }
}

TEST_F(ConvertRunTest, TheControlCountsEveryLineOfARunThatCompletes) {
  settings.shrink.vertical = 50;
  for (const Parallelism& way : kWays) {
    RunControl control;
    std::vector<int> seen;  // the count the control gives as each line arrives
    sink.onLine = [&](int) { seen.push_back(control.LinesDone()); };
    MadeUpRows rows(20, 100, -1);
    RunRows(rows, sink, {way, &control});
    EXPECT_EQ(control.LinesTotal(), 50);
    EXPECT_EQ(control.LinesDone(), 50);
    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[std::size_t(i)], i) << "split " << way.splitRow;
  }
}

}  // namespace
}  // namespace gw
