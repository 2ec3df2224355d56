// The cell renderer on glyphs made by hand: where cells land, which colour each pixel takes,
// the selection, tabs, and both pixel layouts drawing the same picture.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/CellRenderer.h"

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

}  // namespace
}  // namespace gw
