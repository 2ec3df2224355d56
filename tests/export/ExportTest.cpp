// The writers without a browser: the PNG image read back by libpng and held against the art
// drawn whole, what cannot be written, and the choice of format by a file's name.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/ArtWriter.h"
#include "platform/Error.h"
#include "platform/GlyphRasteriser.h"
#include "tests/export/ExportSupport.h"

namespace gw::test {
namespace {

// The pane's font at a character height of `size`.
const GlyphRasteriser& Font(int size = 11) {
  static std::map<int, std::unique_ptr<GlyphRasteriser>> fonts;
  std::unique_ptr<GlyphRasteriser>& font = fonts[size];
  if (!font) font = std::make_unique<GlyphRasteriser>(size);
  return *font;
}

// The art drawn the plain way, whole: the background, then every glyph's ink in its colour,
// line by line and cell by cell, later ink over earlier.
Image DrawWhole(const Art& art, bool dark, const GlyphRasteriser& font) {
  Image image;
  image.width = int(art.Columns()) * font.Advance();
  image.height = int(art.lines.size()) * font.LineHeight();
  image.rgb.assign(std::size_t(image.width) * std::size_t(image.height) * 3, dark ? 0 : 255);
  for (std::size_t y = 0; y < art.lines.size(); ++y) {
    int cell = 0;
    for (std::size_t i = 0; i < art.lines[y].size(); ++i) {
      const auto byte = std::uint8_t(art.lines[y][i]);
      if (byte == '\t') {
        cell = (cell / 8 + 1) * 8;
        continue;
      }
      const TColor colour = art.colours.empty() ? (dark ? 0xFFFFFF : 0) : art.colours[y][i];
      const GlyphBitmap& g = font.Glyph(byte);
      for (int gy = 0; gy < g.rows; ++gy)
        for (int gx = 0; gx < g.width; ++gx) {
          const int px = cell * font.Advance() + g.left + gx;
          const int py = int(y) * font.LineHeight() + font.Ascent() - g.top + gy;
          if (!g.cover[std::size_t(gy * g.width + gx)] || px < 0 || py < 0 || px >= image.width || py >= image.height)
            continue;
          std::uint8_t* p = image.rgb.data() + (std::size_t(py) * std::size_t(image.width) + std::size_t(px)) * 3;
          p[0] = std::uint8_t(colour);
          p[1] = std::uint8_t(colour >> 8);
          p[2] = std::uint8_t(colour >> 16);
        }
      ++cell;
    }
  }
  return image;
}

struct PngCase {
  const char* name;
  int scale;
  bool dark;
  bool coloured;
  int fontSize = 11;  // at 30, the caron of 0x8A (S caron) reaches into the line above
};

class PngExport : public ::testing::TestWithParam<PngCase> {};

// Glyphs that reach above and below their line and into the next cell, a tab, a short line
// and an empty one: every row must be drawn once, whole, in order.
TEST_P(PngExport, IsTheArtAsThePaneDrawsItReadBackByLibpng) {
  const PngCase& c = GetParam();
  Art art = ColouredChecks(12, 4);
  art.lines.push_back("\xC5g_j|\xC9\x8A\tq@");
  art.lines.push_back("");
  art.lines.push_back("y\xC7W");
  if (c.coloured) {
    for (std::size_t y = 4; y < art.lines.size(); ++y) {
      art.colours.emplace_back();
      for (std::size_t i = 0; i < art.lines[y].size(); ++i)
        art.colours.back().push_back(MakeColor(std::uint8_t(40 * i), 30, std::uint8_t(200 - 20 * i)));
    }
  } else {
    art.colours.clear();
  }
  MemoryOutput out;
  const auto writer = MakeArtWriter(ExportFormat::kPng, out, ArtLook{c.dark, c.scale});
  ASSERT_TRUE(writer->NeedsColour());
  const GlyphRasteriser& font = Font(c.fontSize);
  art.WriteTo(*writer, font);

  const Image png = ReadPng(out.bytes);
  const Image whole = DrawWhole(art, c.dark, font);
  ASSERT_EQ(png.width, 12 * font.Advance() * c.scale);
  ASSERT_EQ(png.height, 7 * font.LineHeight() * c.scale);
  int differing = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x)
      if (png.At(x, y) != whole.At(x / c.scale, y / c.scale) && differing++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << png.At(x, y) << " for "
                      << whole.At(x / c.scale, y / c.scale);
  EXPECT_EQ(differing, 0);
  // The background where nothing is drawn, and a coloured cell's ink in its colour.
  const TColor background = c.dark ? 0 : 0xFFFFFF;
  EXPECT_EQ(png.At(0, 0), background);
  EXPECT_EQ(png.At(png.width - 1, png.height - 1), background);
  const int cell = font.Advance() * c.scale, line = font.LineHeight() * c.scale;
  const TColor ink = c.coloured ? art.colours[0][1] : (c.dark ? 0xFFFFFF : 0);
  int inked = 0;
  for (int y = 0; y < line; ++y)
    for (int x = cell; x < 2 * cell; ++x) {
      if (png.At(x, y) == background) continue;
      ++inked;
      EXPECT_EQ(png.At(x, y), ink) << x << "," << y;
    }
  EXPECT_GT(inked, 4 * c.scale * c.scale);
}

INSTANTIATE_TEST_SUITE_P(Looks, PngExport,
                         ::testing::Values(PngCase{"coloured", 1, false, true}, PngCase{"black", 1, false, false},
                                           PngCase{"scaled", 3, false, true}, PngCase{"dark", 1, true, true},
                                           PngCase{"darkUncoloured", 2, true, false},
                                           PngCase{"largeFont", 1, false, true, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngExport, RefusesWhatAnImageCannotHoldBeforeWritingAnything) {
  const int cell = Font().Advance(), line = Font().LineHeight();
  struct Case {
    std::int64_t columns, lines;
    int scale;
    std::string message;
  };
  const Case cases[] = {
      {0, 0, 1, msg::kNothingToDraw},
      {0, 5, 1, msg::kNothingToDraw},
      {7, 0, 1, msg::kNothingToDraw},
      {kMaxPngSide / cell + 1, 1, 1, ImageTooLarge((kMaxPngSide / cell + 1) * cell, line, kMaxPngSide).what()},
      {1, kMaxPngSide / line + 1, 1, ImageTooLarge(cell, (kMaxPngSide / line + 1) * line, kMaxPngSide).what()},
      {kMaxPngSide / cell / 4 + 1, 2, 4,
       ImageTooLarge((kMaxPngSide / cell / 4 + 1) * cell * 4, 2 * line * 4, kMaxPngSide).what()},
      // A side past 32 bits is still worked out and refused, not wrapped round.
      {std::int64_t(1) << 40, 1, 16, ImageTooLarge((std::int64_t(1) << 40) * cell * 16, line * 16, kMaxPngSide).what()},
  };
  for (const Case& c : cases) {
    MemoryOutput out;
    const auto writer = MakeArtWriter(ExportFormat::kPng, out, ArtLook{false, c.scale});
    try {
      writer->Begin(ArtFrame{c.columns, c.lines, &Font(), ""});
      ADD_FAILURE() << c.columns << " x " << c.lines << " was not refused";
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_EQ(out.bytes, "") << c.message;
  }
  // The largest that fits is written.
  MemoryOutput out;
  const auto writer = MakeArtWriter(ExportFormat::kPng, out);
  const Art tall{std::vector<std::string>(std::size_t(kMaxPngSide / line), "."), {}};
  tall.WriteTo(*writer, Font());
  EXPECT_EQ(ReadPng(out.bytes).height, kMaxPngSide / line * line);
}

// A disk that fills part way: the output's own error ends the image, not libpng's.
TEST(PngExport, AFailingOutputEndsItWithItsOwnError) {
  for (std::size_t limit : {std::size_t(0), std::size_t(10), std::size_t(5000)}) {
    MemoryOutput out(limit);
    const auto writer = MakeArtWriter(ExportFormat::kPng, out);
    try {
      ColouredChecks(300, 150).WriteTo(*writer, Font());
      ADD_FAILURE() << "written past " << limit << " bytes";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "the disk is full");
    }
  }
}

// Each line closes the colour it opened, a line of one column too, coloured or not.
TEST(HtmlExport, EveryLineClosesTheSpansItOpens) {
  for (int columns : {1, 2, 5})
    for (bool coloured : {true, false}) {
      Art art = ColouredChecks(columns, 3);
      if (!coloured) art.colours.clear();
      MemoryOutput out;
      art.WriteTo(*MakeArtWriter(ExportFormat::kHtml, out), Font());
      const auto count = [](std::string_view text, std::string_view what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != text.npos; at = text.find(what, at + 1)) ++n;
        return n;
      };
      int lines = 0;
      for (std::size_t start = 0, end; (end = out.bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view line(out.bytes.data() + start, end - start);
        const int opened = count(line, "<span");
        lines += opened > 0;
        EXPECT_EQ(count(line, "</span>"), opened) << columns << " columns, coloured " << coloured << ": " << line;
      }
      EXPECT_EQ(lines, 3) << columns << " columns, coloured " << coloured;
    }
}

// The value of the first `name="..."` at or after `from`, and where it ends.
std::pair<std::string, std::size_t> AttributeOf(const std::string& text, const std::string& name,
                                                std::size_t from = 0) {
  const std::size_t at = text.find(" " + name + "=\"", from);
  if (at == std::string::npos) return {"", std::string::npos};
  const std::size_t start = at + name.size() + 3, end = text.find('"', start);
  return {text.substr(start, end - start), end};
}

// The pane stretches the em to fill its cell, and so must a viewer of the vector picture: the
// font size, taken through the viewBox to pixels, is the font's pixel width across and its pixel
// height down. Characters after a tab start at the next tab stop, as in the pane and the PNG.
TEST(SvgExport, TheEmFillsItsCellAndTabsStopWhereThePanesDo) {
  const GlyphRasteriser& font = Font();
  ASSERT_NE(font.PixelWidth(), font.PixelHeight()) << "a font whose em is square shows no stretch";
  Art art;
  art.lines = {"ab\tc", "\tx", "abcdefgh\ty"};
  MemoryOutput out;
  art.WriteTo(*MakeArtWriter(ExportFormat::kSvg, out), font);
  const std::string& svg = out.bytes;
  const std::int64_t width = std::stoll(AttributeOf(svg, "width").first);
  const std::int64_t height = std::stoll(AttributeOf(svg, "height").first);
  const std::int64_t size = std::stoll(AttributeOf(svg, "font-size").first);
  long long boxWidth = 0, boxHeight = 0;
  ASSERT_EQ(std::sscanf(AttributeOf(svg, "viewBox").first.c_str(), "0 0 %lld %lld", &boxWidth, &boxHeight), 2);
  EXPECT_EQ(size * width, std::int64_t(font.PixelWidth()) * boxWidth) << svg;
  EXPECT_EQ(size * height, std::int64_t(font.PixelHeight()) * boxHeight) << svg;

  const std::vector<std::vector<std::int64_t>> cells = {{0, 1, 2, 8}, {0, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 16}};
  std::size_t from = 0;
  for (const auto& line : cells) {
    from = svg.find("<text ", from);
    ASSERT_NE(from, std::string::npos);
    std::string expected;
    for (std::int64_t cell : line)
      expected += (expected.empty() ? "" : " ") + std::to_string(cell * font.Advance() * boxWidth / width);
    const auto [x, end] = AttributeOf(svg, "x", from);
    EXPECT_EQ(x, expected);
    from = end;
  }
}

TEST(ExportFormat, ComesFromTheNamesExtensionInAnyCase) {
  const std::pair<const char*, std::optional<ExportFormat>> cases[] = {
      {"art.png", ExportFormat::kPng}, {"ART.PNG", ExportFormat::kPng},  {"a.b/art.Svg", ExportFormat::kSvg},
      {"x.html", ExportFormat::kHtml}, {"x.HTM", ExportFormat::kHtml},   {"x.ans", ExportFormat::kAnsi},
      {"x.ansi", ExportFormat::kAnsi}, {"x.txt", ExportFormat::kCp1252}, {"x.rtf", std::nullopt},
      {"png", std::nullopt},           {"dir.png/art", std::nullopt},    {"art.png.bak", std::nullopt},
  };
  for (const auto& [name, format] : cases) EXPECT_EQ(ExportFormatOfName(name), format) << name;
}

}  // namespace
}  // namespace gw::test
