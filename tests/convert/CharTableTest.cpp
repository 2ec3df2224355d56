#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <utility>

#include "convert/CharTable.h"
#include "convert/Settings.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "tests/support/ErrorOf.h"

namespace gw {
namespace {

using test::ErrorOf;

const GlyphRasteriser& Font() {
  static const GlyphRasteriser font;
  return font;
}

TEST(ScaleBrightness, RoundsTheQuotientOnceInExtendedPrecision) {
  struct Case {
    int ink, darkest, brightness;
  };
  const Case cases[] = {
      {0, 40, 255},
      {1, 40, 249},
      {10, 40, 192},
      {20, 40, 128},
      {30, 40, 64},
      {39, 40, 7},
      {40, 40, 0},
      // Exact arithmetic would give whole quotients here and one less brightness.
      {3, 5, 103},
      {12, 36, 171},
      {6, 9, 86},
      // In doubles the darkest character itself would come out at 1.
      {23, 23, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaleBrightness(c.ink, c.darkest, 88), c.brightness) << c.ink << " of " << c.darkest;
}

TEST(ScaleBrightness, TheDarkestIsZeroForEveryInkCount) {
  for (int ink = 1; ink <= 88; ++ink) EXPECT_EQ(ScaleBrightness(ink, ink, 88), 0) << ink;
}

// The measuring bitmap rebuilt from the glyph masks alone: glyph i's pen at x = -1 + 8i, its
// line top at y = -2, and a pixel counted in cell x / s when it lies inside the bitmap.
std::vector<int> InkFromMasks(std::string_view text) {
  const GlyphRasteriser& font = Font();
  const int s = font.CellWidth();
  std::set<std::pair<int, int>> ink;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const GlyphBitmap& g = font.Glyph(std::uint8_t(text[i]));
    const int penX = -1 + int(i) * font.Advance();
    const int baseline = -2 + font.Ascent();
    for (int gy = 0; gy < g.rows; ++gy)
      for (int gx = 0; gx < g.width; ++gx) {
        const int x = penX + g.left + gx;
        const int y = baseline - g.top + gy;
        if (g.cover[std::size_t(gy) * g.width + gx] && x >= 0 && x < s * int(text.size()) && y >= 0 && y < s + 3)
          ink.insert({x, y});
      }
  }
  std::vector<int> counts(text.size(), 0);
  for (const auto& [x, y] : ink) ++counts[std::size_t(x / s)];
  return counts;
}

TEST(MeasureInk, CountsEachCellOfTheMeasuringBitmap) {
  ASSERT_EQ(Font().CellWidth(), 8);
  for (std::string_view text : {std::string_view(kDefaultAvailableCharacters), std::string_view("_@_|W_w%")})
    EXPECT_EQ(MeasureInk(text, Font()), InkFromMasks(text)) << text;
}

TEST(MeasureInk, AGlyphsLeftmostColumnCountsForTheCharacterBefore) {
  // The underscore inks its leftmost column; after an 'X' that column lands in the X's cell.
  const std::vector<int> alone = MeasureInk("X ", Font());
  const std::vector<int> followed = MeasureInk("X_", Font());
  EXPECT_GT(followed[0], alone[0]);
  // A first character loses its leftmost column, so "_" alone measures less than "__"'s first.
  EXPECT_LT(MeasureInk("_", Font())[0], MeasureInk("__", Font())[0]);
}

TEST(InitializeCharData, DefaultCharactersSpreadFromDarkToLight) {
  const TCharTable table = InitializeCharData(kDefaultAvailableCharacters, Font());
  ASSERT_EQ(table.size(), kDefaultAvailableCharacters.size());
  std::string listing;
  for (const TCharacter& c : table) {
    char row[64];
    std::snprintf(row, sizeof row, "%s %.4f %3d\n", Cp1252ToUtf8(c.Ch).c_str(), c.Coverage, c.Brightness);
    listing += row;
  }
  std::printf("Default character table (character, coverage, brightness):\n%s", listing.c_str());

  auto brightnessOf = [&](char ch) {
    for (const TCharacter& c : table)
      if (c.Ch[0] == ch) return int(c.Brightness);
    return -1;
  };
  for (char dark : {'@', 'M', '#'}) EXPECT_LE(brightnessOf(dark), 60) << dark;
  for (char light : {'.', '\'', '`'}) EXPECT_GE(brightnessOf(light), 200) << light;
  EXPECT_EQ(brightnessOf(' '), 255);

  double max = 0.0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].Ch, std::string(1, kDefaultAvailableCharacters[i]));
    max = std::max(max, table[i].Coverage);
  }
  for (const TCharacter& a : table) {
    if (a.Coverage == max) {
      EXPECT_EQ(a.Brightness, 0) << a.Ch;
    }
    if (a.Coverage == 0.0) {
      EXPECT_EQ(a.Brightness, 255) << a.Ch;
    }
    for (const TCharacter& b : table) {
      if (a.Coverage > b.Coverage) {
        EXPECT_LE(a.Brightness, b.Brightness) << a.Ch << " vs " << b.Ch;
      }
      if (a.Coverage == b.Coverage) {
        EXPECT_EQ(a.Brightness, b.Brightness) << a.Ch << " vs " << b.Ch;
      }
    }
  }
}

TEST(InitializeCharData, EdgeTexts) {
  EXPECT_TRUE(InitializeCharData("", Font()).empty());
  EXPECT_EQ(ErrorOf([] { InitializeCharData("   ", Font()); }), "Invalid floating point operation");

  const TCharTable one = InitializeCharData("x", Font());
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].Brightness, 0);

  // Cells 0 and 1 of "@@@" both hold a whole '@' (less its first column, plus the next one's):
  // two darkest entries, both 0. The space has no ink: 255.
  const TCharTable shared = InitializeCharData("@@@ ", Font());
  ASSERT_EQ(shared.size(), 4u);
  EXPECT_EQ(shared[0].Coverage, shared[1].Coverage);
  EXPECT_EQ(shared[0].Brightness, 0);
  EXPECT_EQ(shared[1].Brightness, 0);
  EXPECT_EQ(shared[3].Brightness, 255);
  EXPECT_EQ(shared[3].Coverage, 0.0);
}

TEST(InitializeCharData, HighBytesAreCharactersOfTheirOwn) {
  const TCharTable table = InitializeCharData("\xA3\xAC#", Font());
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].Ch, "\xA3");
  EXPECT_EQ(table[1].Ch, "\xAC");
  EXPECT_GT(table[0].Coverage, 0.0);
  EXPECT_GT(table[1].Coverage, 0.0);
}

// Each glyph rendered anti-aliased, alone, at the pen position of a cell the pane's advance
// wide and line high, its cover averaged over the whole cell.
double RenderedMeanInk(const GlyphRasteriser& font, std::uint8_t byte) {
  const int w = font.Advance(), h = font.LineHeight();
  std::vector<double> cell(std::size_t(w) * std::size_t(h), 0.0);
  const GlyphBitmap& g = font.Smooth(byte);
  for (int gy = 0; gy < g.rows; ++gy)
    for (int gx = 0; gx < g.width; ++gx) {
      const int x = g.left + gx, y = font.Ascent() - g.top + gy;
      if (x >= 0 && x < w && y >= 0 && y < h)
        cell[std::size_t(y) * w + x] = g.cover[std::size_t(gy) * g.width + gx] / 255.0;
    }
  double sum = 0;
  for (double v : cell) sum += v;
  return sum / double(cell.size());
}

TEST(GreyCharTable, BrightnessFollowsTheRenderedMeanInkOfEachGlyph) {
  for (std::string_view text :
       {std::string_view(kDefaultAvailableCharacters), std::string_view(" .:-=+*#%@"), std::string_view("||@ ")}) {
    const TCharTable table = InitializeGreyCharData(text, Font());
    ASSERT_EQ(table.size(), text.size());
    double darkest = 0;
    for (char c : text) darkest = std::max(darkest, RenderedMeanInk(Font(), std::uint8_t(c)));
    for (std::size_t i = 0; i < text.size(); ++i) {
      const double ink = RenderedMeanInk(Font(), std::uint8_t(text[i]));
      EXPECT_EQ(table[i].Ch, std::string(1, text[i]));
      EXPECT_NEAR(table[i].Coverage, ink, 1e-12) << text[i];
      const int expected = 255 - int(std::floor(255.0 * ink / darkest + 0.5));
      EXPECT_EQ(table[i].Brightness, expected) << text[i];
    }
  }
}

TEST(GreyCharTable, MeasuresSmoothGlyphsInTheirOwnCellWhateverTheirNeighbours) {
  // Anti-aliased: the glyphs have grey edges, which the monochrome table cannot see.
  bool greyEdges = false;
  for (std::uint8_t v : Font().Smooth('@').cover) greyEdges |= v > 0 && v < 255;
  EXPECT_TRUE(greyEdges);
  // A character measures the same beside any other, unlike in the design's table.
  const TCharTable a = InitializeGreyCharData("_@", Font()), b = InitializeGreyCharData("_|", Font());
  EXPECT_EQ(a[0].Coverage, b[0].Coverage);
  // A rasteriser of some bytes smooths them only when asked, and then as one of every byte.
  const GlyphRasteriser some("@.", 11, 96, kPreferredFamily, Smoothing::kAlsoSmooth);
  EXPECT_EQ(InitializeGreyCharData("@.", some)[1].Brightness, InitializeGreyCharData("@.", Font())[1].Brightness);
  const GlyphRasteriser monochrome("@.");
  EXPECT_THROW(monochrome.Smooth('@'), std::logic_error);
}

TEST(GreyCharTable, FailsAsTheDesignTableDoes) {
  EXPECT_TRUE(InitializeGreyCharData("", Font()).empty());
  EXPECT_EQ(ErrorOf([] { InitializeGreyCharData("   ", Font()); }), "Invalid floating point operation");
  const TCharTable one = InitializeGreyCharData(".", Font());
  EXPECT_EQ(one[0].Brightness, 0);
}

}  // namespace
}  // namespace gw
