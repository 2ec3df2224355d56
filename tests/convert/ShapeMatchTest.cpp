#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Fakes.h"
#include "convert/ConvertRun.h"
#include "convert/PixelMapper.h"
#include "convert/ShapeMatch.h"
#include "convert/Shrink.h"

namespace gw {
namespace {

const GlyphRasteriser& Font() {
  static const GlyphRasteriser font;
  return font;
}

std::array<std::uint8_t, 256> Identity() {
  std::array<std::uint8_t, 256> levels{};
  for (int g = 0; g < 256; ++g) levels[std::size_t(g)] = std::uint8_t(g);
  return levels;
}

// The entries of the default table for the characters of `chars`, as measured among all of them.
TCharTable EntriesOf(const std::string& chars) {
  const TCharTable all = InitializeCharData(kDefaultAvailableCharacters, Font());
  TCharTable some;
  for (char c : chars)
    some.push_back(*std::find_if(all.begin(), all.end(), [&](const TCharacter& e) { return e.Ch[0] == c; }));
  return some;
}

// A cell of white paper with black drawn where `ink(x, y)` says, at the glyph grid.
std::vector<std::uint8_t> Cell(const std::function<bool(int, int)>& ink) {
  const CellGrid grid = GridOf(Font());
  std::vector<std::uint8_t> cell(std::size_t(grid.Size()));
  for (int y = 0; y < grid.height; ++y)
    for (int x = 0; x < grid.width; ++x) cell[std::size_t(y * grid.width + x)] = ink(x, y) ? 0 : 255;
  return cell;
}

TEST(ShapeMatch, StrokesFollowTheLinesOfTheCell) {
  const CellGrid grid = GridOf(Font());
  ASSERT_EQ(grid.width, 8);
  ASSERT_EQ(grid.height, 14);
  // A falling line goes from the top left to the bottom right, one pixel wide.
  const auto falling = [&](int x, int y) { return std::abs(x - y * grid.width / grid.height) < 1; };
  const auto rising = [&](int x, int y) { return std::abs(x - (grid.height - 1 - y) * grid.width / grid.height) < 1; };
  struct Case {
    const char* name;
    std::function<bool(int, int)> ink;
    std::string chars;  // the first is the one sought; each other has the same ink or nearly
    char wanted;
  };
  // The bar's rival is the letter of the default table whose ink is nearest to the bar's.
  const TCharTable all = InitializeCharData(kDefaultAvailableCharacters, Font());
  const TCharacter bar = EntriesOf("|")[0];
  char letter = 'a';
  for (const TCharacter& e : all)
    if (std::isalpha(std::uint8_t(e.Ch[0])) &&
        std::abs(e.Brightness - bar.Brightness) <
            std::abs(EntriesOf(std::string(1, letter))[0].Brightness - bar.Brightness))
      letter = e.Ch[0];
  const Case cases[] = {
      {"vertical bar", [](int x, int) { return x == 3 || x == 4; }, std::string("|") + letter, '|'},
      {"falling diagonal", falling, "\\/", '\\'},
      {"rising diagonal", rising, "\\/", '/'},
  };
  for (const Case& c : cases) {
    const TCharTable table = EntriesOf(c.chars);
    const ShapeMatcher matcher(table, Font(), Identity());
    const std::vector<std::uint8_t> cell = Cell(c.ink);
    Random random(3);
    for (int draw = 0; draw < 20; ++draw)
      EXPECT_EQ(table[std::size_t(matcher.Choose(cell.data(), -1, random))].Ch[0], c.wanted) << c.name;
  }
}

// The fast path scores every glyph as the plain loop does: the same characters, the same draws,
// over random cells (smooth and noisy) at sizes whose grids are and are not a whole number of
// vector lanes, with tied characters (the same one twice) to draw among.
TEST(ShapeMatch, TheFastPathChoosesAsThePlainOneDoes) {
  const std::string chars = kDefaultAvailableCharacters + "@@..xx";
  for (int size : {11, 9, 17}) {
    const GlyphRasteriser font(size);
    const TCharTable table = InitializeCharData(chars, font);
    std::array<std::uint8_t, 256> sought = Identity();
    for (int g = 0; g < 256; ++g) sought[std::size_t(g)] = ApplyContrast(std::uint8_t(g), 0.4);
    const ShapeMatcher matcher(table, font, sought);
    const CellGrid grid = matcher.Grid();
    Random cells(77);
    Random fast(5), plain(5);
    std::vector<std::uint8_t> cell(std::size_t(grid.Size()));
    for (int n = 0; n < 600; ++n) {
      const int kind = n % 3;
      const int base = int(cells.Below(256));
      for (std::size_t k = 0; k < cell.size(); ++k)
        cell[k] = kind == 0   ? std::uint8_t(cells.Below(256))
                  : kind == 1 ? std::uint8_t(base)
                              : std::uint8_t(std::clamp(base + int(cells.Below(31)) - 15 + int(k % 8) * 9, 0, 255));
      const int tone = n % 4 == 0 ? int(cells.Below(256)) : -1;
      ASSERT_EQ(matcher.Choose(cell.data(), tone, fast), matcher.ChoosePlain(cell.data(), tone, plain))
          << "size " << size << " cell " << n;
    }
    EXPECT_EQ(fast.Below(1u << 30), plain.Below(1u << 30)) << size;
  }
}

// Found a row at a time (as on another thread, ahead) and drawn among afterwards, cells give
// MapRow's characters and draws, ties among characters drawn alike included.
TEST(ShapeMatch, BestsFoundAheadDrawAsMapRowDoes) {
  // A no-break space is drawn as the space is: paper ties between two characters.
  const TCharTable table = InitializeCharData(kDefaultAvailableCharacters + "\xA0", Font());
  const ShapeMatcher matcher(table, Font(), Identity());
  const std::size_t size = std::size_t(matcher.Grid().Size());
  constexpr int kWidth = 40;
  Random cells(31);
  std::vector<std::uint8_t> row(size * kWidth);
  std::vector<ShapeBest> best(kWidth);
  std::string mapped(kWidth, '\0'), drawn(kWidth, '\0');
  Random once(8), twice(8);
  int tied = 0;
  for (int n = 0; n < 30; ++n) {
    // Random levels, flat greys and paper.
    for (int x = 0; x < kWidth; ++x) {
      const int kind = int(cells.Below(3));
      const auto flat = std::uint8_t(kind == 1 ? cells.Below(256) : 255);
      for (std::size_t k = 0; k < size; ++k) row[size * x + k] = kind == 0 ? std::uint8_t(cells.Below(256)) : flat;
    }
    matcher.MapRow(row.data(), kWidth, once, mapped.data());
    matcher.BestOfRow(row.data(), kWidth, best.data());
    matcher.DrawRow(row.data(), best.data(), kWidth, twice, drawn.data());
    ASSERT_EQ(drawn, mapped) << n;
    for (const ShapeBest& b : best) tied += b.ties > 1;
  }
  EXPECT_GT(tied, 0);
  EXPECT_EQ(once.Below(1u << 30), twice.Below(1u << 30));
}

// Each dot product the processor runs, on random values and on the largest ones, at lengths
// that are and are not a whole number of the widest lanes, against the plain loop.
TEST(ShapeMatch, EveryDotPathMultipliesAsThePlainLoop) {
  const ShapeDotFunction plain = ShapeDotFor(ShapeDotPath::kPlain);
  Random random(3);
  for (ShapeDotPath path : {ShapeDotPath::kSse2, ShapeDotPath::kAvx2, ShapeDotPath::kBest}) {
    const ShapeDotFunction dot = ShapeDotFor(path);
    if (!dot) {
      std::printf("dot path %d is not run by this build or processor\n", int(path));
      continue;
    }
    for (int padded : {8, 16, 24, 112, 120, 8192}) {
      std::vector<std::int16_t> x(static_cast<std::size_t>(padded)), g(static_cast<std::size_t>(padded));
      for (int n = 0; n < 50; ++n) {
        for (std::size_t k = 0; k < x.size(); ++k) {
          x[k] = std::int16_t(n == 0 ? 255 : random.Below(256));
          g[k] = std::int16_t(n == 0 ? 255 : random.Below(256));
        }
        ASSERT_EQ(dot(x.data(), g.data(), padded), plain(x.data(), g.data(), padded))
            << "path " << int(path) << ", " << padded << " values";
      }
    }
  }
}

// Each sample is the mean grey level of its part of the block, as a plain loop over the block
// finds it, for blocks of several widths and heights (whole and not whole steps).
TEST(ShapeMatch, ShrinkSamplesEachBlockAtTheGrid) {
  struct Case {
    int width, height, columns, rows;
  };
  for (const Case c : {Case{80, 70, 5, 5}, Case{97, 61, 6, 4}, Case{8, 14, 1, 1}, Case{200, 90, 11, 3}}) {
    Bitmap24 picture(c.width, c.height);
    Random random(c.width);
    for (int y = 0; y < c.height; ++y)
      for (int i = 0; i < 3 * c.width; ++i) picture.ScanLine(y)[i] = std::uint8_t(random.Below(256));
    RowShrinker shrinker(c.width, c.height, 1.0, 1.0, c.columns, c.rows);
    ASSERT_TRUE(shrinker.SampleCells(8, 14));
    std::vector<std::uint8_t> got;
    for (int y = 0; !shrinker.Done(); ++y)
      shrinker.PushRow(picture.ScanLine(y), [&](int, const std::uint8_t*) {
        got.insert(got.end(), shrinker.CellSamples(), shrinker.CellSamples() + shrinker.CellSampleBytes());
      });
    std::vector<std::uint8_t> wanted;
    for (int by = 0; by < c.rows; ++by)
      for (int bx = 0; bx < c.columns; ++bx) {
        const int y0 = shrinker.FirstSourceRow(by), y1 = shrinker.FirstSourceRow(by + 1);
        // The blocks' columns, as a step of exactly width / columns places them.
        const long double step = ExactStep(c.width, c.columns);
        const int c0 = int(bx * step), c1 = std::min(c.width, int((bx + 1) * step));
        for (int j = 0; j < 14; ++j)
          for (int i = 0; i < 8; ++i) {
            std::uint64_t sum = 0, count = 0;
            for (int y = y0 + j * (y1 - y0) / 14; y < y0 + (j + 1) * (y1 - y0) / 14; ++y)
              for (int x = c0 + i * (c1 - c0) / 8; x < c0 + (i + 1) * (c1 - c0) / 8; ++x, ++count) {
                const std::uint8_t* p = picture.ScanLine(y) + 3 * x;
                sum += 11u * p[0] + 59u * p[1] + 30u * p[2];
              }
            wanted.push_back(std::uint8_t(sum / (100 * count)));
          }
      }
    EXPECT_EQ(got, wanted) << c.width << "x" << c.height;
  }
  // A block narrower than the grid is not sampled.
  RowShrinker small(70, 70, 1.0, 1.0, 10, 5);
  EXPECT_FALSE(small.SampleCells(8, 14));
}

// Runs a grey picture through the engine and gives the text.
std::vector<std::string> Convert(const Bitmap24& picture, const Settings& settings) {
  test::RecordingSink sink;
  RunRequest request{settings, Font, Random(11)};
  ConvertRun(std::make_unique<Bitmap24>(picture), request, sink);
  return sink.lines;
}

// Where blocks are smaller than the glyph grid, shape mode is tone mode, character for
// character and draw for draw.
TEST(ShapeMatch, BlocksSmallerThanTheGridAreChosenByTone) {
  Bitmap24 picture(120, 90);
  Random noise(4);
  for (int y = 0; y < 90; ++y)
    for (int i = 0; i < 360; ++i) picture.ScanLine(y)[i] = std::uint8_t(noise.Below(256));
  struct Case {
    int hshrink, vshrink, columns, rows;
    bool dither;
  };
  for (const Case c : {Case{100, 100, 0, 0, false}, Case{50, 20, 0, 0, true}, Case{100, 100, 20, 10, false}}) {
    Settings tone;
    tone.shrink.horizontal = c.hshrink, tone.shrink.vertical = c.vshrink;
    tone.shrink.exactColumns = c.columns, tone.shrink.exactRows = c.rows;
    tone.dither = c.dither;
    Settings shape = tone;
    shape.match = Match::kShape;
    EXPECT_EQ(Convert(picture, tone), Convert(picture, shape)) << c.hshrink << "/" << c.vshrink;
  }
}

// The mean and variance of the art as drawn (each cell as the pane paints its glyph, black ink
// on white) and seen from a little away: a box a quarter of a cell each way around each pixel.
// Letters of the same ink leave the same mean; a mix of shapes shows as variance.
void DrawnStatistics(const std::vector<std::string>& lines, double& mean, double& variance) {
  const GlyphRasteriser& font = Font();
  const int cw = font.Advance(), ch = font.LineHeight();
  const int w = int(lines[0].size()) * cw, h = int(lines.size()) * ch;
  std::vector<double> drawn(std::size_t(w) * std::size_t(h), 255.0);
  for (std::size_t l = 0; l < lines.size(); ++l)
    for (std::size_t c = 0; c < lines[l].size(); ++c) {
      const GlyphBitmap& g = font.Glyph(std::uint8_t(lines[l][c]));
      for (int gy = 0; gy < g.rows; ++gy)
        for (int gx = 0; gx < g.width; ++gx) {
          const int x = g.left + gx, y = font.Ascent() - g.top + gy;
          if (x >= 0 && x < cw && y >= 0 && y < ch && g.cover[std::size_t(gy * g.width + gx)])
            drawn[std::size_t((int(l) * ch + y) * w + int(c) * cw + x)] = 0.0;
        }
    }
  const int rx = cw / 4, ry = ch / 4;
  double sum = 0, squares = 0, n = 0;
  for (int y = ry; y < h - ry; ++y)
    for (int x = rx; x < w - rx; ++x) {
      double v = 0;
      for (int dy = -ry; dy <= ry; ++dy)
        for (int dx = -rx; dx <= rx; ++dx) v += drawn[std::size_t((y + dy) * w + x + dx)];
      v /= (2 * rx + 1) * (2 * ry + 1);
      sum += v, squares += v * v, ++n;
    }
  mean = sum / n;
  variance = squares / n - mean * mean;
}

// A flat grey area comes out plainer than tone mode draws it, at the same tone.
TEST(ShapeMatch, AFlatAreaHasLessTextureThanToneModeGivesIt) {
  // Greys where tone mode has characters of several shapes to draw among.
  for (int grey : {200, 150, 110}) {
    Bitmap24 picture(320, 280);
    for (int y = 0; y < 280; ++y) std::fill_n(picture.ScanLine(y), 3 * 320, std::uint8_t(grey));
    Settings tone;
    tone.shrink.exactColumns = 20, tone.shrink.exactRows = 10;
    Settings shape = tone;
    shape.match = Match::kShape;
    double toneMean, toneVariance, shapeMean, shapeVariance;
    DrawnStatistics(Convert(picture, tone), toneMean, toneVariance);
    DrawnStatistics(Convert(picture, shape), shapeMean, shapeVariance);
    EXPECT_LT(shapeVariance, toneVariance) << grey;
    // The tone the area should show: its grey on the scale from the darkest character, as
    // drawn, to paper. Shape mode keeps it as well as tone mode does, within a level or two.
    double darkest = 0;
    for (char c : kDefaultAvailableCharacters) {
      double mean, variance;
      DrawnStatistics({std::string(3, c), std::string(3, c), std::string(3, c)}, mean, variance);
      darkest = std::max(darkest, 1.0 - mean / 255.0);
    }
    const double ideal = 255.0 - (255.0 - grey) * darkest;
    EXPECT_LE(std::abs(shapeMean - ideal), std::abs(toneMean - ideal) + 2.0) << grey;
  }
}

}  // namespace
}  // namespace gw
