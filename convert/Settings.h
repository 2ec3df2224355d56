// What one conversion is asked to do, as one plain value: the front ends make it (the window
// from the options window's controls at the moment Convert runs, the tool from its command
// line), hand it to the engine in their run request (ConvertRun.h) and the engine only reads
// it. The defaults and ranges live beside it.
#pragma once

#include <string>

namespace gw {

// The available characters offered at start: every printable ASCII character and the pound
// and not signs, in an order that the character table keeps (ties go to the first).
inline const std::string kDefaultAvailableCharacters =
    "abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "1234567890"
    "!\"\xA3$%^&*()`-=[];'#,./\\\xAC_+{}:@~<>?| ";

struct IntRange {
  int min;
  int max;
  int Clamp(int v) const { return v < min ? min : v > max ? max : v; }
  bool Contains(int v) const { return v >= min && v <= max; }
};

// The one definition of each number's range: the options window's fields, the tool's argument
// parser and Settings::Clamped all use it.
inline constexpr IntRange kShrinkRange{1, 100};    // ShrinkSettings::horizontal, vertical
inline constexpr IntRange kContrastRange{0, 100};  // contrast
// Exact result lengths in characters (exactColumns, exactRows); 0 leaves a side to its ratio.
inline constexpr IntRange kExactLengthRange{0, 1 << 16};

// How far the picture is shrunk before its pixels become characters: everything that decides
// the shrunk rows, and nothing else, so that rows shrunk once serve every run asked for the
// same shrink of the same picture.
struct ShrinkSettings {
  int horizontal = 100;  // whole percent
  int vertical = 100;    // whole percent
  // A side given here is shrunk to exactly that many characters (lines), with a step of its
  // source length over the count, in place of its ratio; a count above the source length is
  // taken as the source length (nothing is enlarged). 0: that side goes by its ratio. Only the
  // command-line tool sets them.
  int exactColumns = 0;
  int exactRows = 0;

  bool operator==(const ShrinkSettings&) const = default;
};

// Where the character table's brightnesses come from.
enum class Coverage {
  // Black pixels of the whole text drawn monochrome, counted cell by cell: the table the
  // program has always used.
  kDesign,
  // Each character alone, anti-aliased, its mean ink over its whole cell: finer and truer
  // tones, independent of the neighbouring characters.
  kGrey,
};

// How a character is chosen for a cell.
enum class Match {
  // By tone alone: the nearest brightness to the cell's grey level, at random among equals.
  kTone,
  // By the shape of the cell's block as well as its tone: the block is sampled at the glyphs'
  // own pixel grid and compared with each glyph as drawn (ShapeMatch.h). Where a block is
  // smaller than that grid, the cell is chosen by tone.
  kShape,
};

// The character height of the font the art is measured and drawn in, in pixels, as the window's
// Font... and the tool's --font-size offer it: below 6 no letter keeps a shape, and above 48
// one character of art is larger than most pictures' detail. The designed size is 11.
inline constexpr IntRange kCharHeightRange{6, 48};
inline constexpr int kDesignedCharHeight = 11;

struct Settings {
  std::string availableCharacters = kDefaultAvailableCharacters;  // Windows-1252 bytes
  bool colour = false;
  ShrinkSettings shrink;
  int contrast = 0;  // whole percent
  // Light text on a dark background: the character for grey level g is the one chosen for
  // 255 - g, after the contrast; the draws and the colours stay as they are. Only the
  // command-line tool offers it.
  bool invert = false;
  Coverage coverage = Coverage::kDesign;
  // Floyd-Steinberg error diffusion of each pixel's grey level (after the contrast) minus its
  // character's brightness, over serpentine rows.
  bool dither = false;
  Match match = Match::kTone;

  // The same settings with every number brought into its range. A front end calls it once,
  // where it makes the value: the options window limits a field only when the focus leaves
  // it, so Convert can meet a number typed out of range, and takes it as the nearest in range.
  Settings Clamped() const {
    Settings s = *this;
    s.shrink.horizontal = kShrinkRange.Clamp(shrink.horizontal);
    s.shrink.vertical = kShrinkRange.Clamp(shrink.vertical);
    s.contrast = kContrastRange.Clamp(contrast);
    s.shrink.exactColumns = kExactLengthRange.Clamp(shrink.exactColumns);
    s.shrink.exactRows = kExactLengthRange.Clamp(shrink.exactRows);
    return s;
  }
};

}  // namespace gw
