#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "convert/Shrink.h"
#include "platform/Error.h"
#include "platform/Random.h"
#include "tests/support/ErrorOf.h"

namespace gw {
namespace {

using test::ErrorOf;

struct Bgr {
  std::uint8_t b, g, r;
  bool operator==(const Bgr&) const = default;
};

Bgr At(const Bitmap24& bmp, int x, int y) {
  const std::uint8_t* p = bmp.ScanLine(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

void Put(Bitmap24& bmp, int x, int y, Bgr c) {
  std::uint8_t* p = bmp.ScanLine(y) + 3 * x;
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

std::unique_ptr<Bitmap24> Filled(int width, int height, const std::function<Bgr(int, int)>& colour) {
  auto bmp = std::make_unique<Bitmap24>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Put(*bmp, x, y, colour(x, y));
  return bmp;
}

double Ratio(int percent) { return percent / 100.0; }

// The mean of a block of pixels, each channel summed and divided with the remainder dropped.
Bgr BlockMean(const Bitmap24& src, int x0, int x1, int y0, int y1) {
  std::int64_t b = 0, g = 0, r = 0, n = 0;
  for (int yy = y0; yy <= y1; ++yy)
    for (int xx = x0; xx <= x1; ++xx) {
      const Bgr c = At(src, xx, yy);
      b += c.b, g += c.g, r += c.r, ++n;
    }
  return {std::uint8_t(b / n), std::uint8_t(g / n), std::uint8_t(r / n)};
}

// The shrink written out pixel by pixel, the straightforward way: sizes and block edges from
// extended-precision products and quotients, divisions that drop the remainder.
Bitmap24 Reference(const Bitmap24& src, double hRatio, double vRatio) {
  const double sh = 1.0 / hRatio, sv = 1.0 / vRatio;
  const int w = int((long double)src.Width() / sh), h = int((long double)src.Height() / sv);
  Bitmap24 out(w, h);
  for (int y = 0; y < h; ++y) {
    const int y0 = int((long double)y * sv), y1 = int((long double)(y + 1) * sv) - 1;
    for (int x = 0; x < w; ++x) {
      const int x0 = int((long double)x * sh), x1 = int((long double)(x + 1) * sh) - 1;
      Put(out, x, y, BlockMean(src, x0, x1, y0, y1));
    }
  }
  return out;
}

bool SamePixels(const Bitmap24& a, const Bitmap24& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.ScanLine(y), a.ScanLine(y) + a.RowBytes(), b.ScanLine(y))) return false;
  return true;
}

// For each source column, the result column whose block holds it (-1 for none), found by
// shrinking a picture whose only non-black column is that one.
std::vector<int> ColumnBlocks(int width, int percent) {
  std::vector<int> blockOf(width, -1);
  for (int k = 0; k < width; ++k) {
    auto result = Shrink(Filled(width, 2,
                                [&](int x, int) {
                                  return Bgr{x == k ? std::uint8_t(255) : std::uint8_t(0), 0, 0};
                                }),
                         Ratio(percent), 1.0);
    for (int x = 0; x < result->Width(); ++x)
      if (At(*result, x, 0).b != 0) blockOf[k] = x;
  }
  return blockOf;
}

std::vector<int> Blocks(std::initializer_list<std::pair<int, int>> ranges, int width) {
  std::vector<int> blockOf(width, -1);
  int block = 0;
  for (const auto& [first, last] : ranges) {
    for (int c = first; c <= last; ++c) blockOf[c] = block;
    ++block;
  }
  return blockOf;
}

TEST(Shrink, SizesFollowTheTruncatedExtendedQuotients) {
  struct Case {
    int w, h, hp, vp, outW, outH;
  };
  const Case cases[] = {
      {10, 10, 50, 50, 5, 5}, {7, 7, 33, 33, 2, 2},   {9, 9, 100, 50, 9, 4},
      {8, 2, 75, 100, 6, 2},  {100, 2, 3, 100, 2, 2},  // 100 / 33.333333333333336 is just below 3
      {100, 2, 7, 100, 7, 2}, {50, 200, 1, 1, 0, 2},   // no column is no error
  };
  for (const Case& c : cases) {
    auto result = Shrink(std::make_unique<Bitmap24>(c.w, c.h), Ratio(c.hp), Ratio(c.vp));
    EXPECT_EQ(result->Width(), c.outW) << c.w << "x" << c.h << " at " << c.hp << "/" << c.vp;
    EXPECT_EQ(result->Height(), c.outH) << c.w << "x" << c.h << " at " << c.hp << "/" << c.vp;
  }
}

TEST(Shrink, BlocksFollowTheTruncatedExtendedProducts) {
  // 3 * step is just below 4 at 75 %, 7 * step just below 100 at 7 %.
  EXPECT_EQ(ColumnBlocks(8, 75), Blocks({{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 5}, {6, 6}}, 8));
  EXPECT_EQ(ColumnBlocks(100, 3), Blocks({{0, 32}, {33, 65}}, 100));
  EXPECT_EQ(ColumnBlocks(100, 7), Blocks({{0, 13}, {14, 27}, {28, 41}, {42, 56}, {57, 70}, {71, 84}, {85, 98}}, 100));
  EXPECT_EQ(ColumnBlocks(7, 33), Blocks({{0, 2}, {3, 5}}, 7));

  // Rows block the same way: at 33 % row 6 of seven takes no part.
  auto result = Shrink(Filled(7, 7, [](int, int y) { return Bgr{std::uint8_t(y == 6 ? 255 : 9), 0, 0}; }), 0.33, 0.33);
  ASSERT_EQ(result->Height(), 2);
  EXPECT_EQ(At(*result, 1, 1).b, 9);
}

TEST(Shrink, AveragesDropTheRemainder) {
  // 10 x 10 at 50 %: each 2 x 2 block averages to (201, 52, 11) in blue, green, red.
  const Bgr quad[4] = {{200, 50, 10}, {201, 51, 11}, {202, 52, 12}, {203, 55, 14}};
  auto half = Shrink(Filled(10, 10, [&](int x, int y) { return quad[(y % 2) * 2 + x % 2]; }), 0.5, 0.5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(At(*half, x, y), (Bgr{201, 52, 11}));

  // 100 % / 50 %: pixel (x, y) averages (x, 2y) and (x, 2y + 1); 100 and 101 give 100, 1 and 2 give 1.
  auto rows = Shrink(Filled(3, 4,
                            [](int x, int y) {
                              return Bgr{std::uint8_t(x == 0 ? 100 + y % 2 : 1 + y % 2), 7, 255};
                            }),
                     1.0, 0.5);
  ASSERT_EQ(rows->Width(), 3);
  ASSERT_EQ(rows->Height(), 2);
  EXPECT_EQ(At(*rows, 0, 1), (Bgr{100, 7, 255}));
  EXPECT_EQ(At(*rows, 2, 0), (Bgr{1, 7, 255}));

  // 1 % both ways: 100 x 100 blocks, sums up to 2,550,000.
  auto white = Shrink(Filled(200, 250,
                             [](int x, int y) {
                               return Bgr{255, std::uint8_t(x + y < 2 ? 0 : 254), 1};
                             }),
                      0.01, 0.01);
  ASSERT_EQ(white->Width(), 2);
  ASSERT_EQ(white->Height(), 2);
  EXPECT_EQ(At(*white, 0, 0), (Bgr{255, 253, 1}));  // (9997 * 254) / 10000
  EXPECT_EQ(At(*white, 1, 1), (Bgr{255, 254, 1}));
}

TEST(Shrink, RatiosOfOneCopyThePicture) {
  Random random(7);
  auto source = Filled(5, 3, [&](int, int) {
    return Bgr{std::uint8_t(random.Next()), std::uint8_t(random.Next()), 3};
  });
  const Bitmap24 copy = *source;
  EXPECT_TRUE(SamePixels(*Shrink(std::move(source), 1.0, 1.0), copy));
}

TEST(Shrink, EqualsThePixelByPixelShrinkOnRandomPictures) {
  Random random(20240611);
  for (int trial = 0; trial < 300; ++trial) {
    const int w = 1 + int(random.Below(trial < 250 ? 60 : 260));
    const int h = 2 + int(random.Below(trial < 250 ? 60 : 260));
    // Mostly whole percentages as the run passes them, some arbitrary ratios in range.
    const double hr = trial % 5 ? Ratio(1 + int(random.Below(100))) : 0.01 + 0.99 * double(random.Below(1000)) / 999;
    const double vr = trial % 7 ? Ratio(1 + int(random.Below(100))) : 0.01 + 0.99 * double(random.Below(1000)) / 999;
    auto source = Filled(w, h, [&](int, int) {
      return Bgr{std::uint8_t(random.Next()), std::uint8_t(random.Next()), std::uint8_t(random.Next())};
    });
    const Bitmap24 original = *source;
    if (int((long double)h / (1.0 / vr)) < 2) continue;
    const Bitmap24 expected = Reference(original, hr, vr);
    EXPECT_TRUE(SamePixels(*Shrink(std::move(source), hr, vr), expected))
        << w << "x" << h << " at " << hr << " / " << vr;
  }
}

TEST(Shrink, BlocksTallerThanAnyRatioInRangeStillAverage) {
  // A step of 400 rows: the column sums no longer fit 16 bits.
  auto source = Filled(3, 900, [](int x, int y) { return Bgr{std::uint8_t(255 - (y % 3)), std::uint8_t(x), 200}; });
  const Bitmap24 original = *source;
  auto result = Shrink(std::move(source), 1.0, 0.0025);
  ASSERT_EQ(result->Height(), 2);
  EXPECT_TRUE(SamePixels(*result, Reference(original, 1.0, 0.0025)));
}

TEST(Shrink, Failures) {
  auto shrink = [](int w, int h, double hr, double vr) {
    return ErrorOf([=] { Shrink(std::make_unique<Bitmap24>(w, h), hr, vr); });
  };
  EXPECT_EQ(shrink(7, 5, 0.33, 0.33), "Scan line index out of range");  // 2 x 1
  EXPECT_EQ(shrink(300, 199, 0.5, 0.01), "Scan line index out of range");
  EXPECT_EQ(shrink(10, 10, 0.0, 0.5), "Floating point division by zero");
  EXPECT_EQ(shrink(10, 10, 0.5, 0.0), "Floating point division by zero");
  EXPECT_EQ(shrink(10, 10, 2.0, 1.0), "Division by zero");
  EXPECT_EQ(shrink(10, 10, 1.0, 1.5), "Division by zero");
  EXPECT_EQ(shrink(10, 1, 2.0, 1.0), "Scan line index out of range");  // fewer rows comes first
  EXPECT_EQ(shrink(0, 4, 2.0, 2.0), "");                               // no pixel to divide
  for (double bad : {-0.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(shrink(10, 10, bad, 0.5), "A shrink ratio must be a positive number") << bad;
    EXPECT_EQ(shrink(10, 10, 0.5, bad), "A shrink ratio must be a positive number") << bad;
  }
  EXPECT_NE(shrink(1000, 1000, 1e9, 1.0).find("System Error"), std::string::npos);
}

TEST(RowShrinker, HandsOutEachRowOnceItsBlockIsComplete) {
  // 7 % vertically: blocks of 14 or 15 rows, the last source row unused.
  const int w = 9, h = 100;
  Random random(99);
  auto source = Filled(w, h, [&](int, int) {
    return Bgr{std::uint8_t(random.Next()), 1, std::uint8_t(random.Next())};
  });
  const Bitmap24 expected = Reference(*source, 0.33, 0.07);

  RowShrinker shrinker(w, h, 0.33, 0.07);
  ASSERT_EQ(shrinker.OutWidth(), expected.Width());
  ASSERT_EQ(shrinker.OutHeight(), 7);
  EXPECT_EQ(shrinker.RowsNeeded(), 99);
  std::vector<int> emittedAfter;
  Bitmap24 got(shrinker.OutWidth(), shrinker.OutHeight());
  for (int r = 0; r < h; ++r)
    shrinker.PushRow(source->ScanLine(r), [&](int y, const std::uint8_t* row) {
      EXPECT_EQ(y, int(emittedAfter.size()));
      emittedAfter.push_back(r);
      std::copy_n(row, got.RowBytes(), got.ScanLine(y));
    });
  EXPECT_TRUE(shrinker.Done());
  EXPECT_EQ(emittedAfter, (std::vector<int>{13, 27, 41, 56, 70, 84, 98}));
  EXPECT_TRUE(SamePixels(got, expected));
}

TEST(RowShrinker, FailsBeforeAnyRow) {
  EXPECT_EQ(ErrorOf([] { RowShrinker(7, 5, 0.33, 0.33); }), "Scan line index out of range");
  EXPECT_EQ(ErrorOf([] { RowShrinker(6028, 3391, 1.25, 1.0); }), "Division by zero");
}

// The exact-size shrink written out pixel by pixel: the step length / count in doubles, the
// block edges its extended products truncated and kept within the source, 64-bit sums.
Bitmap24 ExactReference(const Bitmap24& src, int columns, int rows) {
  const double sh = 1.0 / (double(columns) / src.Width()), sv = 1.0 / (double(rows) / src.Height());
  const auto edge = [](int i, double step, int length) {
    return std::min<std::int64_t>(std::int64_t((long double)i * step), length);
  };
  Bitmap24 out(columns, rows);
  for (int y = 0; y < rows; ++y) {
    const int y0 = int(edge(y, sv, src.Height())), y1 = int(edge(y + 1, sv, src.Height())) - 1;
    for (int x = 0; x < columns; ++x) {
      const int x0 = int(edge(x, sh, src.Width())), x1 = int(edge(x + 1, sh, src.Width())) - 1;
      Put(out, x, y, BlockMean(src, x0, x1, y0, y1));
    }
  }
  return out;
}

// Shrinks `source` to columns x rows through a RowShrinker fed row by row, or from `split` on
// by a second shrinker started there, as a run reading in two parts does.
Bitmap24 ShrinkToCount(const Bitmap24& source, int columns, int rows, int split = -1) {
  RowShrinker shrinker(source.Width(), source.Height(), 1.0, 1.0, columns, rows);
  Bitmap24 got(shrinker.OutWidth(), shrinker.OutHeight());
  const RowShrinker::RowSink keep = [&](int y, const std::uint8_t* row) {
    std::copy_n(row, got.RowBytes(), got.ScanLine(y));
  };
  if (split < 0 || split >= shrinker.OutHeight()) {
    for (int r = 0; !shrinker.Done(); ++r) shrinker.PushRow(source.ScanLine(r), keep);
    return got;
  }
  RowShrinker lower = shrinker;
  lower.StartAt(split);
  for (int r = lower.FirstSourceRow(split); !lower.Done(); ++r) lower.PushRow(source.ScanLine(r), keep);
  const RowShrinker::RowSink upperOnly = [&](int y, const std::uint8_t* row) {
    if (y < split) keep(y, row);
  };
  for (int r = 0; r < shrinker.FirstSourceRow(split); ++r) shrinker.PushRow(source.ScanLine(r), upperOnly);
  return got;
}

TEST(ExactShrink, EqualsThePixelByPixelReferenceOverSizesAndSteps) {
  const struct {
    int width, height, columns, rows;
  } cases[] = {
      {100, 100, 3, 3},      // step 33.3..., where 3 % gives two columns
      {8, 8, 6, 6},          // the 75 % step
      {640, 480, 639, 479},  // steps just above 1
      {333, 777, 111, 259},  // whole steps
      {1000, 30, 7, 1},      // one line
      {9, 1, 4, 1},          // a picture of one row
      {1, 1, 1, 1},          //
      {5, 5, 5, 1},          // one side kept, the other one line
      {12000, 300, 80, 2},   // steps of 150
      {12000, 400, 80, 1},   // ... and 400, one line
      {771, 600, 3, 2},      // blocks of 257 columns and 300 rows: sums beyond 16 bits
      {30000, 9, 7, 9},      // steps of thousands
  };
  Random random(7);
  for (const auto& c : cases) {
    const auto source = Filled(c.width, c.height, [&](int, int) {
      return Bgr{std::uint8_t(random.Next()), std::uint8_t(random.Next()), std::uint8_t(random.Next())};
    });
    const std::string shown = std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                              std::to_string(c.columns) + "x" + std::to_string(c.rows);
    const Bitmap24 expected = ExactReference(*source, c.columns, c.rows);
    const Bitmap24 got = ShrinkToCount(*source, c.columns, c.rows);
    ASSERT_EQ(got.Width(), c.columns) << shown;
    ASSERT_EQ(got.Height(), c.rows) << shown;
    EXPECT_TRUE(SamePixels(got, expected)) << shown;
    // Read in two parts, the lower one started at its own first source row: the same rows.
    for (int split : {1, c.rows / 2, c.rows - 1})
      if (split > 0) {
        EXPECT_TRUE(SamePixels(ShrinkToCount(*source, c.columns, c.rows, split), expected)) << shown;
      }
  }
}

TEST(ExactShrink, BlockEdgesStayWithinAPixelOfTheExactFraction) {
  for (int width : {7, 100, 641, 4096, 12000})
    for (int columns : {1, 2, 3, 7, 80, 81, 120, 160, 641, 4096}) {
      if (columns > width) continue;
      const double step = ExactStep(width, columns);
      for (int x = 0; x < columns; ++x) {
        const std::int64_t start = std::min<std::int64_t>(std::int64_t((long double)x * step), width);
        const std::int64_t exact = std::int64_t(x) * width / columns;
        EXPECT_LE(std::abs(start - exact), 1) << width << " " << columns << " " << x;
      }
      RowShrinker shrinker(width, 1, 1.0, 1.0, columns, 1);
      EXPECT_EQ(shrinker.OutWidth(), columns);
      EXPECT_EQ(shrinker.RowsNeeded(), 1);
      EXPECT_GE(step, 1.0);
    }
}

// A count that is a whole percent of its side has that percent's step, and where the percent
// gives the same size, the same pixels.
TEST(ExactShrink, ACountThatIsAWholePercentGivesThatPercentsShrink) {
  Random random(3);
  int compared = 0;
  for (const auto& [width, height] : {std::pair{100, 100}, {300, 200}, {8, 8}, {1000, 700}, {4000, 3000}}) {
    const auto source = Filled(width, height, [&](int, int) {
      return Bgr{std::uint8_t(random.Next()), std::uint8_t(random.Next()), std::uint8_t(random.Next())};
    });
    for (int p = 1; p <= 100; ++p) {
      if (width * p % 100 || height * p % 100) continue;
      const int columns = width * p / 100, rows = height * p / 100;
      EXPECT_EQ(ExactStep(width, columns), 1.0 / Ratio(p)) << width << " " << p;
      EXPECT_EQ(ExactStep(height, rows), 1.0 / Ratio(p)) << height << " " << p;
      if (ShrunkLength(width, Ratio(p)) != columns || ShrunkLength(height, Ratio(p)) != rows || rows < 2) continue;
      auto copy = std::make_unique<Bitmap24>(width, height);
      for (int y = 0; y < height; ++y) std::copy_n(source->ScanLine(y), source->RowBytes(), copy->ScanLine(y));
      const auto byPercent = Shrink(std::move(copy), Ratio(p), Ratio(p));
      EXPECT_TRUE(SamePixels(ShrinkToCount(*source, columns, rows), *byPercent)) << width << " " << p;
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);  // the table above holds such sizes
}

TEST(ExactShrink, ACountIsNeverEnlargedAndASideWithoutOneKeepsItsRatio) {
  RowShrinker wider(50, 40, 1.0, 1.0, 80, 0);
  EXPECT_EQ(wider.OutWidth(), 50);
  EXPECT_EQ(wider.OutHeight(), 40);
  RowShrinker mixed(300, 200, 1.0, 0.5, 60, 0);
  EXPECT_EQ(mixed.OutWidth(), 60);
  EXPECT_EQ(mixed.OutHeight(), 100);
  // The ratio's side keeps the ratio's rules.
  EXPECT_EQ(ErrorOf([] { RowShrinker(300, 5, 1.0, 0.33, 60, 0); }), "Scan line index out of range");
  EXPECT_EQ(ErrorOf([] { RowShrinker(300, 5, 0.0, 1.0, 0, 1); }), "Floating point division by zero");
}

}  // namespace
}  // namespace gw
