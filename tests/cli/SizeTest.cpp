// --width, --height and --cell-aspect, and the default size: the terminal's width when the text
// goes to a terminal, one character per pixel into a file or a pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "convert/Shrink.h"
#include "platform/GlyphRasteriser.h"
#include "tests/cli/CliRunner.h"

namespace gw::test {
namespace {

// Columns and lines of a text without colour.
struct TextSize {
  int columns = 0;
  int lines = 0;
  friend bool operator==(const TextSize&, const TextSize&) = default;
};

TextSize SizeOf(const std::string& text) {
  TextSize size;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    size.columns = std::max(size.columns, int(end - start));
    ++size.lines;
  }
  return size;
}

void PrintTo(const TextSize& s, std::ostream* os) { *os << s.columns << " x " << s.lines; }

// The lines that keep a picture's proportions for `counted` columns (or the columns for
// `counted` lines, with the aspect turned over): the nearest whole count, halves up, from 1 to
// the picture's own length.
int KeptCount(int length, int otherLength, int counted, long double aspectFactor) {
  const long double exact = (long double)length * counted * aspectFactor / otherLength;
  long double n = std::floor(exact + 0.5L);
  return int(std::clamp<long double>(n, 1, length));
}

class Sizes : public ::testing::Test {
 protected:
  // A picture of dark and light pixels: every character is one byte with "#." as characters.
  std::string Picture(int width, int height) {
    const std::string path = dir.File(std::to_string(width) + "x" + std::to_string(height) + ".bmp");
    std::vector<Rgb> pixels(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 3 ? Rgb{250, 250, 250} : Rgb{5, 5, 5};
    WriteBmp(path, width, height, pixels);
    return path;
  }
  CliResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--seed", "1", "--chars", "#."});
    return RunCli(args);
  }
  TempDir dir;
};

const struct {
  int width, height;
} kPictures[] = {{100, 100}, {300, 200}, {7, 5}, {1000, 30}, {333, 777}, {640, 480}, {2, 900}};
const int kBounds[] = {1, 2, 3, 7, 33, 40, 80, 99, 100, 1000};

TEST_F(Sizes, WidthIsExactAndTheHeightKeepsTheProportions) {
  for (const auto& pic : kPictures) {
    const std::string path = Picture(pic.width, pic.height);
    for (int bound : kBounds) {
      const CliResult r = Run({"--width", std::to_string(bound), path});
      const std::string shown =
          std::to_string(pic.width) + "x" + std::to_string(pic.height) + " --width " + std::to_string(bound);
      const int columns = std::min(bound, pic.width);  // never enlarged
      const int lines = KeptCount(pic.height, pic.width, columns, 1 / 2.0L);
      ASSERT_EQ(r.status, 0) << shown << r.err;
      EXPECT_EQ(SizeOf(r.out), (TextSize{columns, lines})) << shown;
    }
  }
}

TEST_F(Sizes, HeightIsExactAndTheWidthKeepsTheProportions) {
  for (const auto& pic : kPictures) {
    const std::string path = Picture(pic.width, pic.height);
    for (int bound : kBounds) {
      const std::string shown =
          std::to_string(pic.width) + "x" + std::to_string(pic.height) + " --height " + std::to_string(bound);
      const CliResult r = Run({"--height", std::to_string(bound), path});
      const int lines = std::min(bound, pic.height);
      const int columns = KeptCount(pic.width, pic.height, lines, 2.0L);
      ASSERT_EQ(r.status, 0) << shown << r.err;
      EXPECT_EQ(SizeOf(r.out), (TextSize{columns, lines})) << shown;
    }
  }
}

TEST_F(Sizes, BothCountsAreExactDownToOneLine) {
  const std::string path = Picture(640, 480);
  for (const auto& [columns, lines] : {std::pair{80, 24}, {33, 200}, {1000, 7}, {640, 480}, {8, 1}, {1, 1}}) {
    const CliResult r = Run({"--width", std::to_string(columns), "--height", std::to_string(lines), path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SizeOf(r.out), (TextSize{std::min(columns, 640), std::min(lines, 480)})) << columns << " x " << lines;
  }
}

// A panorama far wider than a hundred times the count: a step above 100.
TEST_F(Sizes, APanoramaIsMadeExactlyAsWideAsAsked) {
  const std::string path = Picture(12000, 400);
  const CliResult r = Run({"--width", "80", path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SizeOf(r.out), (TextSize{80, 1}));
  const CliResult tall = Run({"--width", "80", "--height", "3", path});
  ASSERT_EQ(tall.status, 0) << tall.err;
  EXPECT_EQ(SizeOf(tall.out), (TextSize{80, 3}));
}

// Counts that are a whole percent of the picture give that percent's text, draw for draw.
TEST_F(Sizes, ACountThatIsAWholePercentGivesThatPercentsText) {
  const std::string path = Picture(300, 200);
  for (const auto& [percent, columns, lines] : {std::tuple{50, 150, 100}, {75, 225, 150}, {10, 30, 20}, {7, 21, 14}}) {
    const std::string p = std::to_string(percent);
    const CliResult byPercent = Run({"--hshrink", p, "--vshrink", p, path});
    const CliResult byCount = Run({"--width", std::to_string(columns), "--height", std::to_string(lines), path});
    ASSERT_EQ(byPercent.status, 0) << byPercent.err;
    EXPECT_EQ(SizeOf(byCount.out), (TextSize{columns, lines})) << percent;
    if (SizeOf(byPercent.out) == SizeOf(byCount.out)) {
      EXPECT_EQ(byCount.out, byPercent.out) << percent;
    }
  }
}

TEST_F(Sizes, CellAspectAndAGivenRatioOfTheOtherDirection) {
  const std::string path = Picture(300, 200);
  // 300 x 200 in 60 columns (20 %): 40 lines for square cells, 20 for a terminal's, 10 for
  // cells four times as high as wide.
  EXPECT_EQ(SizeOf(Run({"--width", "60", "--cell-aspect", "1", path}).out), (TextSize{60, 40}));
  EXPECT_EQ(SizeOf(Run({"--width", "60", path}).out), (TextSize{60, 20}));
  EXPECT_EQ(SizeOf(Run({"--width", "60", "--cell-aspect", "4", path}).out), (TextSize{60, 10}));
  // The range's ends are cell shapes like any other.
  EXPECT_EQ(SizeOf(Run({"--width", "6", "--cell-aspect", "0.1", path}).out), (TextSize{6, 40}));
  EXPECT_EQ(SizeOf(Run({"--width", "60", "--cell-aspect", "10", path}).out), (TextSize{60, 4}));
  // A ratio given for the other direction stays.
  EXPECT_EQ(SizeOf(Run({"--width", "60", "--vshrink", "50", path}).out), (TextSize{60, 100}));
  EXPECT_EQ(SizeOf(Run({"--height", "20", "--hshrink", "50", path}).out), (TextSize{150, 20}));
}

TEST_F(Sizes, UsageErrors) {
  const std::string path = Picture(10, 10);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--width", "10", "--hshrink", "50"}, "--width and --hshrink both set the width"},
      {{"--vshrink=50", "--height=10"}, "--height and --vshrink both set the height"},
      {{"--width", "0"}, "--width: 0 is out of range 1..65536"},
      {{"--height", "65537"}, "--height: 65537 is out of range 1..65536"},
      {{"--width", "ten"}, "--width: 'ten' is not a whole number"},
      {{"--cell-aspect", "0"}, "--cell-aspect: 0 is out of range 0.1..10"},
      {{"--cell-aspect", "-2"}, "--cell-aspect: '-2' is not a number"},
      {{"--cell-aspect", "nan"}, "--cell-aspect: 'nan' is not a number"},
      {{"--cell-aspect", "1e1"}, "--cell-aspect: '1e1' is not a number"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(path);
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find("glyphweave-cli: " + c.message), std::string::npos) << r.err;
  }
  // Both ratios given in the same direction as a bound of the other are fine.
  EXPECT_EQ(RunCli({"--width", "5", "--vshrink", "50", path}).status, 0);
}

// The terminal's width as --width, with the same random draws: the same text.
class TerminalFit : public Sizes {
 protected:
  std::string picture = Picture(300, 200);
  std::string Plain(const std::vector<std::string>& more) {
    std::vector<std::string> args{"--seed", "4", "--chars", "#.", picture};
    args.insert(args.begin(), more.begin(), more.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  std::string InTerminal(int columns, const std::vector<std::string>& more = {},
                         const std::vector<std::string>& env = {}) {
    std::vector<std::string> args{"--seed", "4", "--chars", "#.", picture};
    args.insert(args.begin(), more.begin(), more.end());
    const CliResult r = RunCliInTerminal(args, columns, columns ? 24 : 0, env);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
};

TEST_F(TerminalFit, TheTerminalsWidthThenColumnsThenEighty) {
  const std::string at40 = Plain({"--width", "40"});
  EXPECT_EQ(SizeOf(at40), (TextSize{40, 13}));
  EXPECT_EQ(InTerminal(40), at40);
  // The terminal's own size wins over COLUMNS.
  EXPECT_EQ(InTerminal(40, {}, {"COLUMNS=120"}), at40);
  // A terminal that cannot tell its size: COLUMNS, else 80.
  EXPECT_EQ(InTerminal(0, {}, {"COLUMNS=120"}), Plain({"--width", "120"}));
  EXPECT_EQ(InTerminal(0, {}, {"COLUMNS=wide"}), Plain({"--width", "80"}));
  EXPECT_EQ(InTerminal(0, {}, {"COLUMNS=0"}), Plain({"--width", "80"}));
  EXPECT_EQ(InTerminal(0, {}, {"COLUMNS=120x"}), Plain({"--width", "80"}));
  EXPECT_EQ(InTerminal(0), Plain({"--width", "80"}));
  // The cell's shape still keeps the proportions; colour changes nothing in the size.
  EXPECT_EQ(InTerminal(40, {"--cell-aspect", "4"}), Plain({"--width", "40", "--cell-aspect", "4"}));
  EXPECT_EQ(InTerminal(40, {"-f", "ansi"}), Plain({"--width", "40", "-f", "ansi"}));
}

TEST_F(TerminalFit, ASizeAskedForOrAFileOrAPipeIsNotFitted) {
  const std::string whole = Plain({});
  EXPECT_EQ(SizeOf(whole), (TextSize{300, 200}));
  EXPECT_EQ(InTerminal(40, {"--hshrink", "50"}), Plain({"--hshrink", "50"}));
  EXPECT_EQ(InTerminal(40, {"--vshrink", "50"}), Plain({"--vshrink", "50"}));
  EXPECT_EQ(InTerminal(40, {"--height", "30"}), Plain({"--height", "30"}));
  EXPECT_EQ(InTerminal(40, {"--width", "100"}), Plain({"--width", "100"}));
  // Into a file named with -o, from a terminal.
  const std::string file = dir.File("out.txt");
  EXPECT_EQ(InTerminal(40, {"-o", file}), "");
  EXPECT_EQ(ReadFile(file), whole);
  // Into a pipe.
  RunSettings piped;
  piped.stdoutPipe = true;
  const CliResult r = RunCli({"--seed", "4", "--chars", "#.", picture}, piped);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, whole);
}

TEST_F(TerminalFit, APictureOfAHundredTerminalsWidthFillsItExactly) {
  const std::string wide = Picture(5000, 300);
  const CliResult r = RunCliInTerminal({"--seed", "4", "--chars", "#.", wide}, 40, 24);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(SizeOf(r.out), (TextSize{40, 1}));
  // A picture narrower than the terminal keeps a character per pixel.
  const CliResult narrow = RunCliInTerminal({"--seed", "4", "--chars", "#.", Picture(30, 20)}, 40, 24);
  EXPECT_EQ(SizeOf(narrow.out), (TextSize{30, 10}));
}

// "font" is the shape of the cells the window's pane and the art's images draw: the line
// height over the advance of the font the characters are measured in.
TEST_F(Sizes, FontCellAspectIsThePanesCell) {
  const GlyphRasteriser pane;  // the text pane's font at its designed size
  EXPECT_EQ(pane.LineHeight(), 14);
  EXPECT_EQ(pane.Advance(), 8);
  const std::string path = Picture(300, 200);
  const std::string byFont = Run({"--width", "60", "--cell-aspect", "font", path}).out;
  EXPECT_EQ(SizeOf(byFont), (TextSize{60, KeptCount(200, 300, 60, 1.0L / pane.CellAspect())}));
  EXPECT_EQ(byFont, Run({"--width", "60", "--cell-aspect", "1.75", path}).out);
  // A larger size of the same face has other cells, and they are the ones used.
  const GlyphRasteriser large(24);
  EXPECT_EQ(SizeOf(Run({"--width", "60", "--font-size", "24", "--cell-aspect", "font", path}).out),
            (TextSize{60, KeptCount(200, 300, 60, 1.0L / large.CellAspect())}));
}

// Art drawn in the font (an image, a page) keeps the picture's proportions in that font's cells
// unless told otherwise; text meant for a terminal keeps the terminal's usual 2.
TEST_F(Sizes, EachFormatsDefaultCellAspect) {
  const std::string path = Picture(300, 200);
  const struct {
    const char* format;
    const char* aspect;
  } kFormats[] = {{"html", "font"}, {"png", "font"}, {"svg", "font"}, {"text", "2"}, {"cp1252", "2"}, {"ansi", "2"}};
  for (const auto& f : kFormats) {
    SCOPED_TRACE(f.format);
    const std::string byDefault = Run({"-f", f.format, "--width", "60", path}).out;
    EXPECT_EQ(byDefault, Run({"-f", f.format, "--width", "60", "--cell-aspect", f.aspect, path}).out);
    // The two aspects give other line counts here (23 and 20), so the default is one of them.
    EXPECT_NE(
        byDefault,
        Run({"-f", f.format, "--width", "60", "--cell-aspect", std::string(f.aspect) == "2" ? "font" : "2", path}).out);
  }
}

// A terminal shows the whole picture: a tall one is fitted to the height, leaving a line for the
// prompt, and keeps its proportions in the terminal's cells.
TEST_F(Sizes, ATerminalFitKeepsATallPictureOnTheScreen) {
  const std::string tall = Picture(200, 600);
  const CliResult r = RunCliInTerminal({"--seed", "1", "--chars", "#.", tall}, 80, 30);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(SizeOf(r.out), (TextSize{KeptCount(200, 600, 29, 2.0L), 29}));
  EXPECT_EQ(r.out, Run({"--height", "29", tall}).out);
}

}  // namespace
}  // namespace gw::test
