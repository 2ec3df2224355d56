/*
 * Measures how much ink each character leaves in its cell and turns that into a coverage and a
 * brightness relative to the darkest character of the same text. BuildCharTable picks one of two
 * paths: whole pixels counted on one canvas that holds the entire text, or anti-aliased values
 * summed glyph by glyph. Both measure the full text before scaling, since the darkest character
 * must be known first, and both refuse a text without ink.
 */
#include "convert/CharTable.h"

#include <algorithm>
#include <cmath>

#include "platform/Bitmap24.h"
#include "platform/Error.h"

namespace gw {

namespace {

// The measuring cell spans the whole bitmap height, three rows more than its width.
int CellHeight(int cellWidth) { return cellWidth + 3; }

double CoverageOf(int ink, int cellPixels) { return double(ink) / double(cellPixels); }

}  // namespace

std::vector<int> MeasureInk(std::string_view text, const GlyphRasteriser& font) {
  const int s = font.CellWidth();
  const int height = CellHeight(s);
  const std::size_t n = text.size();
  std::vector<int> ink(n, 0);
  if (n == 0) return ink;
  // The size is worked out in 64 bits and checked before the canvas width is narrowed to int.
  CheckBitmapSize(std::int64_t(s) * std::int64_t(n), height, "The line of characters to measure");

  InkCanvas canvas(int(s * n), height);
  // The text is drawn in one go, so ink that crosses a cell's edge counts for the neighbouring
  // character.
  font.DrawText(canvas, -1, -2, text);
  for (std::size_t i = 0; i < n; ++i) {
    int count = 0;
    for (int col = int(s * i); col < int(s * (i + 1)); ++col)
      for (int row = 0; row < height; ++row) count += canvas.at(col, row);
    ink[i] = count;
  }
  return ink;
}

// The cell size cancels out apart from rounding, so the ratio of the inks decides: 10 against a
// darkest of 40 gives 63.75, cut to 63, and so brightness 192.
std::uint8_t ScaleBrightness(int ink, int darkestInk, int cellPixels) {
  if (darkestInk <= 0 || cellPixels <= 0) throw Error(msg::kInvalidFloatOp);
  if (ink >= darkestInk) return 0;
  if (ink <= 0) return 255;
  const double coverage = CoverageOf(ink, cellPixels);
  const double max = CoverageOf(darkestInk, cellPixels);
  // The quotient is a whole number exactly when the coverages are equal: rounding the product
  // or the quotient to double would push some of those below 255 and leave no brightness 0.
  const long double scaled = (static_cast<long double>(coverage) * 255.0L) / static_cast<long double>(max);
  return std::uint8_t(255 - int(std::trunc(scaled)));
}

TCharTable InitializeCharData(std::string_view availableChars, const GlyphRasteriser& font) {
  TCharTable table;
  if (availableChars.empty()) return table;

  const int s = font.CellWidth();
  const int cellPixels = s * CellHeight(s);
  const std::vector<int> ink = MeasureInk(availableChars, font);

  table.resize(availableChars.size());
  double max = 0.0;
  int darkest = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i].Ch.assign(1, availableChars[i]);
    table[i].Coverage = CoverageOf(ink[i], cellPixels);
    if (table[i].Coverage > max) {
      max = table[i].Coverage;
      darkest = ink[i];
    }
  }
  if (max == 0.0) throw Error(msg::kInvalidFloatOp);

  for (std::size_t i = 0; i < table.size(); ++i) table[i].Brightness = ScaleBrightness(ink[i], darkest, cellPixels);
  return table;
}

std::vector<std::int64_t> MeasureSmoothInk(std::string_view text, const GlyphRasteriser& font) {
  const int cellWidth = font.Advance();
  const int cellHeight = font.LineHeight();
  std::vector<std::int64_t> ink(text.size(), 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast keeps bytes from 128 up from turning negative where char is signed.
    const GlyphBitmap& g = font.Smooth(std::uint8_t(text[i]));
    std::int64_t sum = 0;
    for (int gy = 0; gy < g.rows; ++gy) {
      // g.top counts up from the baseline, so with an ascent of 12 and a top of 9 the glyph starts
      // at cell row 3.
      const int y = font.Ascent() - g.top + gy;
      if (y < 0 || y >= cellHeight) continue;
      for (int gx = 0; gx < g.width; ++gx) {
        const int x = g.left + gx;
        // Ink outside the cell is dropped, not counted for a neighbour as in MeasureInk.
        if (x >= 0 && x < cellWidth) sum += g.cover[std::size_t(gy) * std::size_t(g.width) + std::size_t(gx)];
      }
    }
    ink[i] = sum;
  }
  return ink;
}

TCharTable InitializeGreyCharData(std::string_view availableChars, const GlyphRasteriser& font) {
  TCharTable table;
  if (availableChars.empty()) return table;
  const std::vector<std::int64_t> ink = MeasureSmoothInk(availableChars, font);
  const std::int64_t darkest = *std::max_element(ink.begin(), ink.end());
  // This also keeps the brightness division below from dividing by zero.
  if (darkest <= 0) throw Error(msg::kInvalidFloatOp);
  // Coverage is taken against a fully inked cell, brightness against the darkest character: ink 1
  // with darkest 2 gives (510 + 2) / 4 = 128, so brightness 127.
  const double full = 255.0 * double(font.Advance()) * double(font.LineHeight());
  table.resize(availableChars.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i].Ch.assign(1, availableChars[i]);
    table[i].Coverage = double(ink[i]) / full;
    // Whole-number rounding of 255 * ink / darkest, halves up: no floating point to decide it.
    table[i].Brightness = std::uint8_t(255 - (2 * 255 * ink[i] + darkest) / (2 * darkest));
  }
  return table;
}

TCharTable BuildCharTable(Coverage coverage, std::string_view availableChars, const GlyphRasteriser& font) {
  return coverage == Coverage::kGrey ? InitializeGreyCharData(availableChars, font)
                                     : InitializeCharData(availableChars, font);
}

}  // namespace gw
