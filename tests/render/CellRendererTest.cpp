// The cell renderer on glyphs made by hand: where cells land, which colour each pixel takes,
// the selection, tabs, and both pixel layouts drawing the same picture; zoomed out, pixels
// held against a plain box filter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/CellRenderer.h"
#include "render/ResampledCells.h"

namespace gw {
namespace {

constexpr int kAdvance = 4, kLineHeight = 6, kAscent = 4;

// A canvas of either layout, read back as red, green and blue.
struct Canvas {
  Canvas(int w, int h, PixelLayout layout) : bytes(layout == PixelLayout::kXrgb32 ? 4 : 3), width(w), height(h) {
    pixels.assign(std::size_t(w) * std::size_t(h) * std::size_t(bytes), 0xEE);
    for (int y = 0; y < h; ++y) rows.push_back(pixels.data() + std::size_t(y) * std::size_t(w) * std::size_t(bytes));
    target = PixelTarget{rows.data(), w, h, layout};
    FillPixels(target, All(), Rgb{255, 255, 255});
  }
  PixelRect All() const { return PixelRect{0, 0, width, height}; }
  std::string At(int x, int y) const {
    const std::uint8_t* p = rows[std::size_t(y)] + std::size_t(x) * std::size_t(bytes);
    const Rgb c = bytes == 4 ? Rgb{p[2], p[1], p[0]} : Rgb{p[0], p[1], p[2]};
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
  }
  int bytes;
  int width;
  int height;
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t*> rows;
  PixelTarget target;
};

// '#': the whole cell in full ink. 'h': half ink over the cell's top row only. '|': one
// column of full ink reaching a row above the line and one below it.
CellGlyphs HandMadeGlyphs() {
  std::array<GlyphBitmap, 256> g;
  g['#'] = GlyphBitmap{0, kAscent, kAdvance, kLineHeight, std::vector<std::uint8_t>(kAdvance * kLineHeight, 255)};
  g['h'] = GlyphBitmap{0, kAscent, kAdvance, 1, std::vector<std::uint8_t>(kAdvance, 128)};
  g['|'] = GlyphBitmap{1, kAscent + 1, 1, kLineHeight + 2, std::vector<std::uint8_t>(kLineHeight + 2, 255)};
  g[' '] = GlyphBitmap{};
  g['\t'] = GlyphBitmap{0, kAscent, kAdvance, 1, std::vector<std::uint8_t>(kAdvance, 255)};  // never drawn
  std::bitset<256> has;
  for (char c : {'#', 'h', '|', ' ', '\t'}) has.set(std::uint8_t(c));
  return CellGlyphs(g, has);
}

CellGeometry Geometry() {
  CellGeometry geometry;
  geometry.advance = kAdvance;
  geometry.lineHeight = kLineHeight;
  geometry.ascent = kAscent;
  return geometry;
}

const CellColours kColours{Rgb{0, 0, 0}, Rgb{0, 0, 200}, Rgb{255, 255, 0}};

TEST(CellRenderer, PaintsEachPixelWithItsCellsColour) {
  struct Case {
    const char* what;
    std::string text;
    CellLine extra;
    int x;
    int y;
    const char* colour;
  };
  const std::uint8_t rgb[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3};
  const std::vector<Case> cases = {
      {"default ink", "#", {}, 0, 0, "0,0,0"},
      {"paper beside", "#", {}, 4, 0, "255,255,255"},
      {"own colour", "##", {{}, rgb}, 5, 3, "40,50,60"},
      {"half ink over paper", "h", {}, 2, 0, "127,127,127"},
      {"half ink leaves the row below", "h", {}, 2, 1, "255,255,255"},
      {"tab moves the next to its stop", "#\t#", {}, 8 * kAdvance, 2, "0,0,0"},
      {"tab itself draws nothing", "#\t#", {}, 4 * kAdvance, 0, "255,255,255"},
      {"a tab taking one cell draws nothing", "#######\t#", {}, 7 * kAdvance, 0, "255,255,255"},
      {"colour after a tab is its own", "#\t#", {{}, rgb}, 8 * kAdvance, 2, "70,80,90"},
      {"selected letter", "###", {{}, rgb, 1, 2}, 5, 1, "255,255,0"},
      {"unselected after it", "###", {{}, rgb, 1, 2}, 9, 1, "70,80,90"},
      {"selected paper", " # ", {{}, nullptr, 0, 3}, 1, 1, "0,0,200"},
      {"selected break is a cell more", " ", {{}, nullptr, 0, 3, true}, 5, 1, "0,0,200"},
      {"no break, no cell more", " ", {{}, nullptr, 0, 3, false}, 5, 1, "255,255,255"},
  };
  for (PixelLayout layout : {PixelLayout::kXrgb32, PixelLayout::kRgb24})
    for (const Case& c : cases) {
      Canvas canvas(48, kLineHeight, layout);
      CellLine line = c.extra;
      line.text = c.text;
      DrawCellLine(canvas.target, canvas.All(), HandMadeGlyphs(), Geometry(), kColours, 0, line);
      EXPECT_EQ(canvas.At(c.x, c.y), c.colour) << c.what << (layout == PixelLayout::kRgb24 ? " (rgb24)" : " (xrgb32)");
    }
}

TEST(CellRenderer, PlacesCellsOnThePixelEdgesNearestTheScaledOnes) {
  // Full cells of glyphs as wide as a scaled cell rounds up to: every pixel of the line is
  // inked exactly by the cell whose span holds its centre, whatever the scroll.
  struct Case {
    double scale;
    std::int64_t scroll;
  };
  for (const Case& c : {Case{1, 0}, Case{1, 3}, Case{1.5, 0}, Case{1.5, 5}, Case{2, 7}, Case{2.25, 1}}) {
    CellGeometry geometry = Geometry();
    geometry.scale = c.scale;
    geometry.scrollX = c.scroll;
    Canvas canvas(60, 20, PixelLayout::kRgb24);
    std::string text;
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 30; ++i) {
      text += '#';
      rgb.insert(rgb.end(), {std::uint8_t(i), 0, 0});
    }
    std::array<GlyphBitmap, 256> g;
    const int w = int(std::ceil(kAdvance * c.scale)), h = int(std::ceil(kLineHeight * c.scale));
    g['#'] =
        GlyphBitmap{0, int(std::lround(kAscent * c.scale)), w, h, std::vector<std::uint8_t>(std::size_t(w * h), 255)};
    CellLine line;
    line.text = text;
    line.rgb = rgb.data();
    // Drawn cell by cell from the left, each cell's glyph covers where the next begins, so
    // the next drawn over it must start at exactly its own edge.
    DrawCellLine(canvas.target, canvas.All(), CellGlyphs(g), geometry, kColours, 0, line);
    for (int x = 0; x < canvas.width; ++x) {
      const double centre = (x + 0.5) / c.scale + double(c.scroll);
      const int cell = int(std::ceil(centre / kAdvance)) - 1;  // a centre on an edge is the left cell's
      EXPECT_EQ(canvas.At(x, 0), std::to_string(cell) + ",0,0")
          << "scale " << c.scale << " scroll " << c.scroll << " x " << x;
    }
  }
}

TEST(CellRenderer, DrawsTheLinesAroundAnAreaSoThatInkReachingInShows) {
  // Lines of '|', whose ink reaches a row into the lines above and below, around an empty
  // one; only the empty line's rows are drawn, yet its neighbours' ink there shows, and
  // nothing outside them.
  Canvas canvas(8, 3 * kLineHeight, PixelLayout::kXrgb32);
  const std::uint8_t red[] = {255, 0, 0}, blue[] = {0, 0, 255};
  const PixelRect middle{0, kLineHeight, 8, 2 * kLineHeight};
  DrawCellLines(canvas.target, middle, HandMadeGlyphs(), Geometry(), kColours, 0, 3, [&](std::int64_t line) {
    CellLine l;
    l.text = line == 1 ? " " : "|";
    l.rgb = line == 0 ? red : blue;
    return l;
  });
  EXPECT_EQ(canvas.At(1, kLineHeight - 1), "255,255,255");  // outside the area
  EXPECT_EQ(canvas.At(1, kLineHeight), "255,0,0");          // the line above reaching down
  EXPECT_EQ(canvas.At(1, kLineHeight + 2), "255,255,255");
  EXPECT_EQ(canvas.At(1, 2 * kLineHeight - 1), "0,0,255");  // the line below reaching up
  EXPECT_EQ(canvas.At(1, 2 * kLineHeight), "255,255,255");
}

TEST(CellRenderer, RefusesACharacterWithoutAGlyph) {
  Canvas canvas(8, kLineHeight, PixelLayout::kRgb24);
  CellLine line;
  line.text = "x";
  EXPECT_THROW(DrawCellLine(canvas.target, canvas.All(), HandMadeGlyphs(), Geometry(), kColours, 0, line),
               std::logic_error);
}

// The resampled paths, held against a box filter in plain terms: a pixel is the mean of the
// colours its cells stand for (paper plus the ink's share of the way to the ink), weighted by
// how much of each cell it covers.
constexpr CellColours kResampleColours{Rgb{0, 90, 0}, Rgb{0, 0, 200}, Rgb{255, 255, 0}};

InkShares TestShares() {
  InkShares shares{};
  shares['#'] = 1;
  shares['h'] = 0.25f;
  return shares;
}

// A small art of '#', 'h' and ' ' in colours of their own, except lines 1, 5, 9, ..., which have none;
// `selected(column, line)` tells which cells show the highlight.
struct TinyArt {
  TinyArt(int columns, int lines, std::function<bool(int, int)> isSelected) : selected(std::move(isSelected)) {
    std::uint32_t seed = 12345;
    for (int y = 0; y < lines; ++y) {
      text.emplace_back();
      rgb.emplace_back();
      for (int x = 0; x < columns - y % 3; ++x) {
        seed = seed * 1103515245 + 12345;
        text.back() += "#h #"[seed >> 20 & 3];
        rgb.back().insert(rgb.back().end(), {std::uint8_t(seed >> 8), std::uint8_t(x * 40), std::uint8_t(y * 50)});
      }
    }
  }
  CellLine Line(std::int64_t y) const {
    CellLine line;
    line.text = text[std::size_t(y)];
    line.rgb = y % 4 == 1 ? nullptr : rgb[std::size_t(y)].data();
    // The selected columns, one run of them.
    for (int x = 63; x >= 0; --x)
      if (selected(x, int(y))) {
        line.selFrom = x;
        if (!line.selTo) line.selTo = x + 1;
      }
    return line;
  }
  double Channel(int x, int y, int j) const {
    const bool sel = selected(x, y);
    const double paper = sel ? (j == 2 ? 200 : 0) : 255;
    if (y < 0 || y >= int(text.size()) || x < 0 || x >= int(text[std::size_t(y)].size())) return paper;
    const std::uint8_t c[3] = {kResampleColours.ink.r, kResampleColours.ink.g, kResampleColours.ink.b};
    const double ink = sel ? (j == 2 ? 0 : 255) : y % 4 == 1 ? c[j] : rgb[std::size_t(y)][std::size_t(x * 3 + j)];
    return paper + TestShares()[std::uint8_t(text[std::size_t(y)][std::size_t(x)])] * (ink - paper);
  }
  // Cells [x0, x1) x lines [y0, y1), averaged.
  std::string Mean(double x0, double x1, double y0, double y1) const {
    double sum[3] = {0, 0, 0};
    for (int y = int(std::floor(y0)); y < y1; ++y)
      for (int x = int(std::floor(x0)); x < x1; ++x) {
        const double w =
            (std::min(x1, x + 1.0) - std::max(x0, double(x))) * (std::min(y1, y + 1.0) - std::max(y0, double(y)));
        for (int j = 0; j < 3; ++j) sum[j] += w * Channel(x, y, j);
      }
    std::string out;
    for (int j = 0; j < 3; ++j) out += (j ? "," : "") + std::to_string(int(sum[j] / ((x1 - x0) * (y1 - y0)) + 0.5));
    return out;
  }
  std::vector<std::string> text;
  std::vector<std::vector<std::uint8_t>> rgb;
  std::function<bool(int, int)> selected;
};

// Whether two "r,g,b" colours differ by at most `tolerance` in each channel.
bool Near(const std::string& a, const std::string& b, int tolerance) {
  int p[3], q[3];
  std::sscanf(a.c_str(), "%d,%d,%d", &p[0], &p[1], &p[2]);
  std::sscanf(b.c_str(), "%d,%d,%d", &q[0], &q[1], &q[2]);
  for (int j = 0; j < 3; ++j)
    if (std::abs(p[j] - q[j]) > tolerance) return false;
  return true;
}

TEST(ResampledCells, SharesAreTheInkInsideTheCellRelativeToTheInkiest) {
  std::array<GlyphBitmap, 256> g;
  g['#'] = GlyphBitmap{0, kAscent, kAdvance, kLineHeight, std::vector<std::uint8_t>(kAdvance * kLineHeight, 255)};
  g['|'] = GlyphBitmap{1, kAscent + 1, 1, kLineHeight + 2, std::vector<std::uint8_t>(kLineHeight + 2, 255)};
  g['h'] = GlyphBitmap{0, kAscent, kAdvance, 1, std::vector<std::uint8_t>(kAdvance, 51)};
  const InkShares shares = MeasureInkShares(g, kAdvance, kLineHeight, kAscent);
  EXPECT_FLOAT_EQ(shares['#'], 1);
  EXPECT_FLOAT_EQ(shares['|'], 6.0f / 24);  // the rows above and below the cell left out
  EXPECT_FLOAT_EQ(shares['h'], 0.2f * 4 / 24);
  EXPECT_EQ(shares[' '], 0);
}

TEST(ResampledCells, ZoomedOutPixelsAreTheMeanOfTheCellsTheyCover) {
  // Cells 1.2 pixels wide and 1.8 high, scrolled; line 2 partly selected; below the last line, paper.
  const TinyArt art(16, 5, [](int x, int y) { return y == 2 && x >= 1 && x < 10; });
  CellGeometry geometry;
  geometry.advance = 4;
  geometry.lineHeight = 6;
  geometry.scale = 0.3;
  geometry.scrollX = 5;
  geometry.topLine = 1;
  for (PixelLayout layout : {PixelLayout::kXrgb32, PixelLayout::kRgb24}) {
    Canvas canvas(14, 10, layout);
    DrawResampledCells(canvas.target, canvas.All(), TestShares(), geometry, kResampleColours, 5,
                       [&](std::int64_t line) { return art.Line(line); });
    for (int y = 0; y < canvas.height; ++y)
      for (int x = 0; x < canvas.width; ++x) {
        const double x0 = 5.0 / 4 + x / 1.2, y0 = 1 + y / 1.8;
        const std::string expected = art.Mean(x0, x0 + 1 / 1.2, y0, y0 + 1 / 1.8);
        EXPECT_TRUE(Near(canvas.At(x, y), expected, 1))
            << x << "," << y << ": " << canvas.At(x, y) << " for " << expected;
      }
  }
}

TEST(ResampledCells, FarOutPixelsAreTheMeanOfTheCellsTheyCover) {
  // Four cells by four lines per pixel, scrolled by whole texels of the level that holds four
  // by four; lines 8 to 11 selected across the art's width (17 cells, with the break).
  const TinyArt art(16, 14, [](int x, int y) { return y >= 8 && y < 12 && x < 17; });
  const ReducedCells reduced =
      ReduceCells(TestShares(), kResampleColours.ink, 16, 14, [&](std::int64_t line) { return art.Line(line); });
  CellGeometry geometry;
  geometry.advance = 4;
  geometry.lineHeight = 4;
  geometry.scale = 1.0 / 16;
  geometry.scrollX = 16;
  geometry.topLine = 4;
  for (PixelLayout layout : {PixelLayout::kXrgb32, PixelLayout::kRgb24}) {
    Canvas canvas(5, 4, layout);
    DrawReducedCells(canvas.target, canvas.All(), reduced, geometry, kResampleColours, {{0, 17, 8, 12}});
    for (int y = 0; y < canvas.height; ++y)
      for (int x = 0; x < canvas.width; ++x) {
        // Each level rounds its means to whole numbers: two levels and the pixel, within 2.
        const std::string expected = art.Mean(4 + x * 4, 8 + x * 4, 4 + y * 4, 8 + y * 4);
        EXPECT_TRUE(Near(canvas.At(x, y), expected, 2))
            << x << "," << y << ": " << canvas.At(x, y) << " for " << expected;
      }
  }
}

}  // namespace
}  // namespace gw
