// The character brightness table: every available character measured in the text pane's font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/Settings.h"
#include "platform/GlyphRasteriser.h"

namespace gw {

struct TCharacter {
  std::string Ch;           // exactly one Windows-1252 character
  double Coverage;          // ink pixels / pixels of the cell, 0.0 to 1.0
  std::uint8_t Brightness;  // 0 for the most ink, 255 for none
};

using TCharTable = std::vector<TCharacter>;

// The ink pixel count of every character of `text`, measured in its own cell of the
// measuring bitmap: s = font.CellWidth(), the bitmap s * n wide and s + 3 high, the whole
// text drawn once with the top-left of its first cell at (-1, -2).
std::vector<int> MeasureInk(std::string_view text, const GlyphRasteriser& font);

// 255 - trunc(Coverage * 255 / max), where Coverage = ink / cellPixels and max =
// darkestInk / cellPixels are doubles. Coverage * 255 is exact in extended precision and the
// quotient is rounded once to a 64-bit significand, so the darkest character always gets 0.
std::uint8_t ScaleBrightness(int ink, int darkestInk, int cellPixels);

// One entry per character of `availableChars` (Windows-1252 bytes), in text order. An empty
// text gives an empty table; a text without any ink fails with "Invalid floating point
// operation", as there is no darkest character to scale against.
TCharTable InitializeCharData(std::string_view availableChars, const GlyphRasteriser& font);

// The mean ink of every character of `text`, each drawn alone and anti-aliased at the pen
// position of its own cell (advance x line height, the baseline at the font's ascent), summed
// over the whole cell: 0 (paper) to 255 per pixel. Needs the font's smooth glyphs.
std::vector<std::int64_t> MeasureSmoothInk(std::string_view text, const GlyphRasteriser& font);

// The table from those measures: Coverage = ink / (255 * cell pixels), the character's true
// mean ink, and Brightness = 255 - round(255 * ink / darkest ink), halves up, so the darkest
// character gets 0 and one without ink 255, the others in proportion to their real ink. Fails
// as InitializeCharData does for a text without ink; an empty text gives an empty table.
TCharTable InitializeGreyCharData(std::string_view availableChars, const GlyphRasteriser& font);

// The table of the chosen coverage.
TCharTable BuildCharTable(Coverage coverage, std::string_view availableChars, const GlyphRasteriser& font);

}  // namespace gw
