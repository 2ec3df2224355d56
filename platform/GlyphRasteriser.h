// The text pane's font: the fixed-pitch face standing for "Courier" at a character height
// of 11 pixels, rasterised monochrome so every ink pixel is pure black. The character table
// measures with it and the text pane paints with it, so what is seen is what was measured.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// One glyph's ink, relative to the pen position on the baseline.
struct GlyphMask {
  int left = 0;  // first column, from the pen position
  int top = 0;   // first row, above the baseline (positive = up)
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> ink;  // rows x width, 1 = ink, 0 = paper
};

// A 1-byte-per-pixel canvas, 0 = paper (white), 1 = ink (black).
struct InkCanvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  InkCanvas(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), 0) {}
  std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The face the text pane is drawn with wherever it is installed.
inline constexpr const char* kPreferredFamily = "Liberation Mono";

class GlyphRasteriser {
 public:
  // charHeight: pixels of the em without internal leading; pixelsPerInch gives the cell width
  // s = charHeight * 72 / pixelsPerInch, rounded half away from zero. Without preferredFamily
  // installed, the system's fixed-pitch face stands in (see Substituted()).
  explicit GlyphRasteriser(int charHeight = 11, int pixelsPerInch = 96,
                           const std::string& preferredFamily = kPreferredFamily);
  // Rasterises only the glyphs of the Windows-1252 bytes of `bytes`, for a caller that draws
  // nothing else (the terminal tool measures its characters and draws no text); those glyphs
  // are the same as in a rasteriser of every byte. Glyph() and DrawText() of any other byte
  // fail with std::logic_error.
  GlyphRasteriser(std::string_view bytes, int charHeight = 11, int pixelsPerInch = 96);
  ~GlyphRasteriser();
  GlyphRasteriser(const GlyphRasteriser&) = delete;
  GlyphRasteriser& operator=(const GlyphRasteriser&) = delete;

  // The font's size in points, which is also the measuring cell's width in pixels.
  int CellWidth() const { return cellWidth_; }
  // Every glyph advances the pen by exactly this many pixels (equal to CellWidth()).
  int Advance() const { return advance_; }
  // From the top of the line (internal leading included) down to the baseline.
  int Ascent() const { return ascent_; }
  int LineHeight() const { return lineHeight_; }
  // The em's size in pixels: its height is the character height; its width is stretched so the
  // hinted advance fills the cell. Drawing the face elsewhere (a page, a vector picture) at
  // these sizes gives the pane's glyph shapes.
  int EmWidth() const { return emWidth_; }
  int EmHeight() const { return emHeight_; }
  // The face's own advance, a fraction of the em, before hinting.
  double DesignAdvance() const { return designAdvance_; }
  const std::string& FamilyName() const { return family_; }
  const std::string& FilePath() const { return file_; }
  // Whether another face stands in for the preferred one, which is not installed. Nothing is
  // printed here: the program and the tool tell the user (FontSubstitutedText) as they show
  // their other notices.
  bool Substituted() const { return substituted_; }
  const std::string& PreferredFamily() const { return preferred_; }

  // The glyph of a Windows-1252 byte.
  const GlyphMask& Glyph(std::uint8_t byte) const;
  // Whether Glyph(byte) is there to be drawn.
  bool HasGlyph(std::uint8_t byte) const { return rasterised_[byte]; }

  // Draws a line of Windows-1252 text in ink on the canvas, opaque: the character cells
  // (advance x line height, from the top of the line) are painted paper first. (x, y) is the
  // top-left corner of the first cell; parts outside the canvas are clipped.
  void DrawText(InkCanvas& canvas, int x, int y, std::string_view text) const;

 private:
  struct Selection {
    std::bitset<256> bytes;
  };
  GlyphRasteriser(Selection selection, int charHeight, int pixelsPerInch, const std::string& preferredFamily);

  int cellWidth_ = 0;
  int advance_ = 0;
  int ascent_ = 0;
  int lineHeight_ = 0;
  int emWidth_ = 0;
  int emHeight_ = 0;
  double designAdvance_ = 0.6;
  std::string family_;
  std::string file_;
  std::string preferred_;
  bool substituted_ = false;
  std::array<GlyphMask, 256> glyphs_;
  std::bitset<256> rasterised_;
};

namespace detail {

// The file of the face named `family` exactly, empty when there is none: as fontconfig finds it
// from its font directories and caches alone (the quick look-up of every start), and as it
// finds it with its whole configuration.
std::string FaceFromFontDirectories(const char* family);
std::string FaceFromWholeConfiguration(const char* family);

}  // namespace detail

}  // namespace gw
