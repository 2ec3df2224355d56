#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "convert/PixelMapper.h"
#include "platform/Error.h"
#include "platform/Random.h"

namespace gw {
namespace {

TCharTable Table(std::initializer_list<std::pair<char, int>> entries) {
  TCharTable table;
  for (const auto& [ch, brightness] : entries) table.push_back({std::string(1, ch), 0.0, std::uint8_t(brightness)});
  return table;
}

TEST(GreyLevel, ExtendedPrecisionDecidesWholeNumbers) {
  struct Case {
    int r, g, b, grey;
  };
  const Case cases[] = {
      {255, 255, 255, 255}, {0, 0, 0, 0},         {255, 0, 0, 76},    {0, 255, 0, 150}, {0, 0, 255, 28},
      {255, 255, 0, 226},   {0, 255, 255, 178},   {255, 0, 255, 104}, {30, 30, 30, 29}, {145, 145, 145, 144},
      {128, 128, 128, 128}, {100, 100, 100, 100}, {0, 10, 10, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GreyLevel(c.r, c.g, c.b), c.grey) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(detail::FastGreyLevel(c.r, c.g, c.b), c.grey) << c.r << "," << c.g << "," << c.b;
  }
}

TEST(GreyLevel, FastFormEqualsTheExtendedFormulaForEveryColour) {
  int mismatches = 0;
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b)
        if (detail::FastGreyLevel(r, g, b) != GreyLevel(r, g, b) && ++mismatches <= 5)
          ADD_FAILURE() << r << "," << g << "," << b;
  EXPECT_EQ(mismatches, 0);
}

// The table the build computed is the one the extended formula gives on this machine: a
// generator built or run differently from the engine would show here byte by byte.
TEST(GreyLevel, ShippedExceptionTableEqualsTheComputedOne) {
  const std::vector<std::uint8_t> computed = detail::ComputeLowBits();
  ASSERT_EQ(computed.size(), detail::kLowBitsSize);
  int mismatches = 0;
  for (std::size_t i = 0; i < computed.size(); ++i)
    if (detail::kLowBits[i] != computed[i] && ++mismatches <= 5)
      ADD_FAILURE() << "R " << i / 256 << ", G " << i % 256 << ": shipped " << int(detail::kLowBits[i]) << ", computed "
                    << int(computed[i]);
  EXPECT_EQ(mismatches, 0);
}

TEST(ApplyContrast, WorkedValues) {
  struct Case {
    int percent, grey, result;
  };
  const Case cases[] = {
      {100, 200, 255}, {100, 50, 0}, {50, 145, 145}, {50, 100, 78},
      {50, 150, 152},  {0, 77, 77},  {3, 45, 43},  // the factor lies just below 0.03
      {29, 45, 17},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ApplyContrast(c.grey, c.percent / 100.0), c.result) << c.percent << "% " << c.grey;
}

// factor * (g - 145) taken exactly: the double factor is m * 2^e with a whole m, so the
// product is (m * (g - 145)) * 2^e, truncated toward zero with whole-number shifts.
int ExactContrast(int grey, double factor) {
  int e = 0;
  const double frac = std::frexp(factor, &e);
  const auto m = std::int64_t(std::ldexp(frac, 53));
  e -= 53;
  const std::int64_t product = m * (grey - 145);
  const std::int64_t magnitude = (product < 0 ? -product : product) >> -e;
  const std::int64_t shifted = grey + (product < 0 ? -magnitude : magnitude);
  return int(std::clamp<std::int64_t>(shifted, 0, 255));
}

TEST(ApplyContrast, EqualsTheExactProductForEveryPercentAndGrey) {
  for (int percent = 1; percent <= 100; ++percent) {
    const double factor = percent / 100.0;
    const PixelMapper mapper(Table({{'#', 0}}), factor);
    for (int grey = 0; grey < 256; ++grey) {
      ASSERT_EQ(ApplyContrast(grey, factor), ExactContrast(grey, factor)) << percent << "% " << grey;
      ASSERT_EQ(mapper.Level(grey), ExactContrast(grey, factor)) << percent << "% " << grey;
    }
  }
}

// Maps a row of grey pixels through the fast path and the plain per-pixel algorithm alike.
std::string MapGreys(const TCharTable& table, const std::vector<int>& greys, double factor = 0.0,
                     std::uint64_t seed = 1, bool invert = false) {
  std::vector<std::uint8_t> row;
  for (int g : greys) row.insert(row.end(), {std::uint8_t(g), std::uint8_t(g), std::uint8_t(g)});
  std::string fast(greys.size(), '?');
  Random fastRandom(seed);
  PixelMapper(table, factor, invert).MapRow(row.data(), int(greys.size()), fastRandom, fast.data());
  Random plainRandom(seed);
  std::string plain;
  for (int g : greys) plain += detail::MapPixelPlain(table, factor, g, g, g, plainRandom, invert);
  EXPECT_EQ(fast, plain);
  return fast;
}

TEST(PixelMapper, NearestBrightnessAndTies) {
  // Equally near: the brightness met first wins.
  EXPECT_EQ(MapGreys(Table({{'a', 90}, {'b', 110}}), {100, 95, 105}), "aab");
  EXPECT_EQ(MapGreys(Table({{'b', 110}, {'a', 90}}), {100, 95, 105}), "bab");
  // One character goes everywhere, white included.
  EXPECT_EQ(MapGreys(Table({{'x', 200}}), {0, 128, 255}), "xxx");
  // All at 0: white is 255 from each, nothing beats the start, and target 0 takes them all.
  EXPECT_EQ(MapGreys(Table({{'x', 0}}), {255, 0}), "xx");
  // 0 and 255 only: the dark character up to 127, the light one from 128.
  EXPECT_EQ(MapGreys(Table({{'#', 0}, {' ', 255}}), {0, 127, 128, 255}), "##  ");
  // The contrast increase is applied before the search.
  EXPECT_EQ(MapGreys(Table({{'#', 0}, {'o', 100}, {' ', 255}}), {120, 170}, 1.0), "o ");
  // Inverted: grey g takes the character of 255 - g, after the contrast increase (100 becomes
  // 55 and then 200, a space; inverted first, it would be 155 and then 165, an 'o').
  EXPECT_EQ(MapGreys(Table({{'#', 0}, {' ', 255}}), {0, 127, 128, 255}, 0.0, 1, true), "  ##");
  EXPECT_EQ(MapGreys(Table({{'#', 0}, {'o', 100}, {' ', 255}}), {200, 100}, 1.0, 1, true), "# ");
}

TEST(PixelMapper, ChoosesUniformlyAmongEqualCandidates) {
  const TCharTable table = Table({{'#', 0}, {'a', 255}, {'b', 255}, {'c', 255}});
  const std::string out = MapGreys(table, std::vector<int>(30000, 255), 0.0, 12345);
  std::map<char, int> counts;
  for (char c : out) ++counts[c];
  ASSERT_EQ(counts.size(), 3u);
  for (const auto& [c, n] : counts) EXPECT_NEAR(n, 10000, 500) << c;
}

// A pixel with a single candidate still takes its draw: the characters after it are those of
// the generator's own sequence, one value per pixel. Both paths are held to that sequence, so
// a fault shared by them cannot hide behind their agreement.
TEST(PixelMapper, DrawsOncePerPixelEvenWithASingleCandidate) {
  const TCharTable table = Table({{'#', 0}, {'a', 255}, {'b', 255}, {'c', 255}});
  const std::vector<int> greys = {0, 0, 0, 255, 255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255};
  constexpr std::uint64_t kSeed = 2024;
  Random sequence(kSeed);
  std::string expected;
  for (int g : greys) {
    if (g == 0) {
      sequence.Next();  // the draw among one candidate
      expected += '#';
    } else {
      expected += "abc"[sequence.Below(3)];
    }
  }
  std::vector<std::uint8_t> row;
  for (int g : greys) row.insert(row.end(), {std::uint8_t(g), std::uint8_t(g), std::uint8_t(g)});
  std::string fast(greys.size(), '?');
  Random fastRandom(kSeed);
  PixelMapper(table, 0.0).MapRow(row.data(), int(greys.size()), fastRandom, fast.data());
  EXPECT_EQ(fast, expected);
  Random plainRandom(kSeed);
  std::string plain;
  for (int g : greys) plain += detail::MapPixelPlain(table, 0.0, g, g, g, plainRandom);
  EXPECT_EQ(plain, expected);
  const std::uint64_t next = sequence.Next();
  EXPECT_EQ(fastRandom.Next(), next);
  EXPECT_EQ(plainRandom.Next(), next);
}

TEST(PixelMapper, MapRowEqualsThePlainAlgorithmOnRandomRows) {
  const TCharTable tables[] = {
      Table({{'@', 0}, {'#', 29}, {'%', 85}, {'+', 152}, {'-', 218}, {'.', 237}, {' ', 255}}),
      Table({{'a', 0}, {'b', 0}, {'c', 128}, {'d', 128}, {'e', 128}, {'f', 255}}),
      Table({{'m', 0}, {'n', 64}, {'o', 64}, {'p', 191}, {'q', 255}, {'r', 255}}),
  };
  Random pixels(4242);
  for (const TCharTable& table : tables)
    for (int percent : {0, 3, 29, 50, 100})
      for (bool invert : {false, true}) {
        const double factor = percent / 100.0;
        const int width = 1 + int(pixels.Below(500));
        std::vector<std::uint8_t> row(std::size_t(width) * 3);
        for (auto& byte : row) byte = std::uint8_t(pixels.Next());
        std::string fast(std::size_t(width), '?');
        Random fastRandom(percent), plainRandom(percent);
        PixelMapper(table, factor, invert).MapRow(row.data(), width, fastRandom, fast.data());
        std::string plain;
        for (int x = 0; x < width; ++x)
          plain +=
              detail::MapPixelPlain(table, factor, row[3 * x + 2], row[3 * x + 1], row[3 * x], plainRandom, invert);
        EXPECT_EQ(fast, plain) << percent << "%" << (invert ? " inverted" : "");
        EXPECT_EQ(fastRandom.Next(), plainRandom.Next()) << "one draw per pixel";
      }
}

TEST(PixelMapper, NoCandidateIsAnError) {
  std::uint8_t black[3] = {0, 0, 0};
  char out = '?';
  Random random(1);
  EXPECT_THROW(PixelMapper(TCharTable{}, 0.0).MapRow(black, 1, random, &out), Error);
  // Grey 0 is 255 away from the only entry: no brightness is nearer than the start (0).
  EXPECT_THROW(PixelMapper(Table({{' ', 255}}), 0.0).MapRow(black, 1, random, &out), Error);
  EXPECT_NO_THROW(PixelMapper(TCharTable{}, 0.0).MapRow(black, 0, random, &out));
  EXPECT_THROW(PixelMapper(Table({{'#', 0}}), std::nan("")), Error);
}

// Error diffusion written out the plain way over a whole picture: a grid of carried errors in
// sixteenths of a grey level, rows alternately left to right and right to left, each pixel's
// level found by a full search of the table, and the draws made left to right afterwards.
std::vector<std::string> DiffusedReference(const TCharTable& table, double contrast, bool invert,
                                           const std::vector<std::vector<std::uint8_t>>& greys, Random& random) {
  const int h = int(greys.size()), w = h ? int(greys[0].size()) : 0;
  std::vector<std::vector<int>> carried(std::size_t(h) + 1, std::vector<int>(std::size_t(w) + 2, 0));
  std::vector<std::string> lines;
  for (int y = 0; y < h; ++y) {
    std::vector<int> target(static_cast<std::size_t>(w), 0);
    const int dir = y % 2 == 0 ? 1 : -1;
    for (int i = 0; i < w; ++i) {
      const int x = dir == 1 ? i : w - 1 - i;
      const std::uint8_t g = greys[y][x];
      int sought = ApplyContrast(GreyLevel(g, g, g), contrast);
      if (invert) sought = 255 - sought;
      const int value = std::clamp(16 * sought + carried[y][x + 1], 0, 16 * 255);
      const int level = (value + 8) / 16;
      int best = 255, nearest = 0;
      for (const TCharacter& e : table)
        if (std::abs(level - e.Brightness) < best) best = std::abs(level - e.Brightness), nearest = e.Brightness;
      target[x] = nearest;
      const int error = value - 16 * nearest;
      const int seven = error * 7 / 16, three = error * 3 / 16, five = error * 5 / 16;
      carried[y][x + 1 + dir] += seven;
      carried[y + 1][x + 1 - dir] += three;
      carried[y + 1][x + 1] += five;
      carried[y + 1][x + 1 + dir] += error - seven - three - five;
    }
    std::string line;
    for (int x = 0; x < w; ++x) {
      std::vector<char> candidates;
      for (const TCharacter& e : table)
        if (e.Brightness == target[x]) candidates.push_back(e.Ch[0]);
      line += candidates[random.Below(std::uint32_t(candidates.size()))];
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(ErrorDiffusion, EqualsThePlainReferenceOnASmallPicture) {
  const TCharTable table = Table({{'@', 0}, {'#', 40}, {'%', 40}, {'+', 120}, {':', 200}, {'.', 230}, {' ', 255}});
  Random pixels(11);
  std::vector<std::vector<std::uint8_t>> greys(13, std::vector<std::uint8_t>(17));
  for (auto& row : greys)
    for (auto& g : row) g = std::uint8_t(pixels.Below(256));
  greys[3].assign(17, 0);  // runs of black and white push the carried error to its limits
  greys[4].assign(17, 255);
  for (const auto& [contrast, invert] : {std::pair{0.0, false}, {0.37, false}, {0.0, true}, {1.0, true}}) {
    Random expectedDraws(5), draws(5);
    const auto expected = DiffusedReference(table, contrast, invert, greys, expectedDraws);
    const PixelMapper mapper(table, contrast, invert);
    ErrorDiffusion diffusion;
    for (std::size_t y = 0; y < greys.size(); ++y) {
      std::vector<std::uint8_t> bgr;
      for (std::uint8_t g : greys[y]) bgr.insert(bgr.end(), {g, g, g});
      std::string line(greys[y].size(), '\0');
      mapper.MapRowDiffused(bgr.data(), int(greys[y].size()), diffusion, draws, line.data());
      EXPECT_EQ(line, expected[y]) << "row " << y << " contrast " << contrast << " invert " << invert;
    }
    EXPECT_EQ(draws.Next(), expectedDraws.Next());
  }
}

// What diffusion is for: a flat grey between two brightnesses comes out, on average, at its
// own level instead of at the nearer brightness; inverted, at 255 minus it.
TEST(ErrorDiffusion, AFlatGreyAveragesToItsOwnLevel) {
  const TCharTable table = Table({{'#', 0}, {'.', 255}});
  for (const auto& [grey, invert] : {std::pair{64, false}, {200, false}, {64, true}}) {
    const PixelMapper mapper(table, 0.0, invert);
    ErrorDiffusion diffusion;
    Random random(1);
    const int w = 64, h = 64;
    const std::vector<std::uint8_t> bgr(3 * w, std::uint8_t(grey));
    long sum = 0;
    for (int y = 0; y < h; ++y) {
      std::string line(w, '\0');
      mapper.MapRowDiffused(bgr.data(), w, diffusion, random, line.data());
      for (char c : line) sum += c == '.' ? 255 : 0;
    }
    const int expected = invert ? 255 - grey : grey;
    EXPECT_NEAR(double(sum) / (w * h), expected, 2.0) << grey << " invert " << invert;
  }
}

}  // namespace
}  // namespace gw
