// The font the art is measured and drawn in: a fixed-pitch face (kPreferredFamily, standing for
// "Courier", unless another family is chosen) at a chosen character height in pixels (11 unless
// the window's Font... or the tool's --font-size says otherwise), rasterised monochrome so every
// ink pixel is pure black, and anti-aliased too where asked for. The character table measures
// with it and the text pane and the art's images draw with it, so what is seen is what was
// measured.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// One glyph's ink, relative to the pen position on the baseline: monochrome (every pixel 0 or
// 255) or anti-aliased, at the measured size or at another.
struct GlyphBitmap {
  int left = 0;  // first column, from the pen position
  int top = 0;   // first row, above the baseline (positive = up)
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> cover;  // rows x width, 0 = paper to 255 = full ink
};

// Whether a rasteriser also renders its glyphs anti-aliased (for measuring true mean ink).
enum class Smoothing { kMonochromeOnly, kAlsoSmooth };

// A 1-byte-per-pixel canvas, 0 = paper (white), 1 = ink (black).
struct InkCanvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  InkCanvas(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), 0) {}
  std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The face the text pane is drawn with wherever it is installed: Liberation Mono 1.07, the one
// the character table and its tests were measured with. Version 2 of the family draws other ink
// (its 'M' and '#' are lighter), so a machine with both installed must still get 1.07, or the
// same seed would give other art there. It is looked for at its Debian file first, then by its
// family and version through fontconfig.
inline constexpr const char* kPreferredFamily = "Liberation Mono";
inline constexpr const char* kPreferredVersion = "1.07";
inline constexpr const char* kPreferredFile = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";

class GlyphRasteriser {
 public:
  // charHeight: pixels of the em without internal leading; pixelsPerInch gives the cell width
  // s = charHeight * 72 / pixelsPerInch, rounded half away from zero. Without preferredFamily
  // installed (for kPreferredFamily: without its version kPreferredVersion), another version of
  // the family or else the system's fixed-pitch face stands in (see Substituted()).
  explicit GlyphRasteriser(int charHeight = 11, int pixelsPerInch = 96,
                           const std::string& preferredFamily = kPreferredFamily);
  // Rasterises only the glyphs of the Windows-1252 bytes of `bytes`, for a caller that draws
  // nothing else (the terminal tool measures its characters and draws no text); those glyphs
  // are the same as in a rasteriser of every byte. Glyph() and DrawText() of any other byte
  // fail with std::logic_error.
  GlyphRasteriser(std::string_view bytes, int charHeight = 11, int pixelsPerInch = 96,
                  const std::string& preferredFamily = kPreferredFamily,
                  Smoothing smoothing = Smoothing::kMonochromeOnly);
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
  // A character cell's height over its width as the text pane and the art's images draw it:
  // the line height over the advance (14 / 8 = 1.75 for the pane's own font).
  double CellAspect() const { return double(lineHeight_) / double(advance_); }
  // The face's own advance, a fraction of the em, before hinting.
  double DesignAdvance() const { return designAdvance_; }
  const std::string& FamilyName() const { return family_; }
  // The family and the version the face names itself with ("Liberation Mono 1.07.4").
  const std::string& FaceName() const { return faceName_; }
  const std::string& FilePath() const { return file_; }
  // The face within its file, and the pixel sizes of the em that the glyphs are rasterised
  // at (horizontal, chosen so that they advance by one cell, and vertical), for drawing the
  // same glyphs at other sizes (ScaledGlyphs.h) and elsewhere (a page, a vector picture).
  int FaceIndex() const { return faceIndex_; }
  int PixelWidth() const { return pixelWidth_; }
  int PixelHeight() const { return pixelHeight_; }
  // Whether another face stands in for the preferred one, which is not installed. Nothing is
  // printed here: the program and the tool tell the user (FontSubstitutedText) as they show
  // their other notices.
  bool Substituted() const { return substituted_; }
  const std::string& PreferredFamily() const { return preferred_; }
  // The face wanted, as the user is told of it: the family, with the version where one is wanted.
  std::string PreferredFace() const;

  // The glyph of a Windows-1252 byte, monochrome.
  const GlyphBitmap& Glyph(std::uint8_t byte) const;
  // Whether Glyph(byte) is there to be drawn.
  bool HasGlyph(std::uint8_t byte) const { return rasterised_[byte]; }

  // The anti-aliased glyph of a Windows-1252 byte, hinted like the monochrome one and at the
  // same size. A rasteriser of every byte has them all; one of some bytes only where it was
  // made with Smoothing::kAlsoSmooth (else std::logic_error).
  const GlyphBitmap& Smooth(std::uint8_t byte) const;

  // Draws a line of Windows-1252 text in ink on the canvas, opaque: the character cells
  // (advance x line height, from the top of the line) are painted paper first. (x, y) is the
  // top-left corner of the first cell; parts outside the canvas are clipped.
  void DrawText(InkCanvas& canvas, int x, int y, std::string_view text) const;

 private:
  struct Selection {
    std::bitset<256> bytes;
    bool smooth = false;
  };
  GlyphRasteriser(Selection selection, int charHeight, int pixelsPerInch, const std::string& preferredFamily);

  int cellWidth_ = 0;
  int advance_ = 0;
  int ascent_ = 0;
  int lineHeight_ = 0;
  double designAdvance_ = 0.6;
  std::string family_;
  std::string faceName_;
  std::string file_;
  int faceIndex_ = 0;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  std::string preferred_;
  bool substituted_ = false;
  std::array<GlyphBitmap, 256> glyphs_;
  std::bitset<256> rasterised_;
  std::array<GlyphBitmap, 256> smooth_;
  bool smoothed_ = false;
};

namespace detail {

// The file of the face wanted for `family` (for kPreferredFamily: of its version
// kPreferredVersion), empty when there is none: as fontconfig finds it from its font directories
// and caches alone, and as it finds it with its whole configuration.
std::string FaceFromFontDirectories(const char* family);
std::string FaceFromWholeConfiguration(const char* family);

}  // namespace detail

}  // namespace gw
