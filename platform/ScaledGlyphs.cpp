/*
 * Renders the 256 glyphs with FreeType at the scaled size, opening the font's face afresh from its
 * file on each call. Each byte is mapped to Unicode, rendered to 8-bit coverage and copied out, so
 * the returned bitmaps outlive the face and the library.
 */
#include "platform/ScaledGlyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/GlyphRasteriser.h"

namespace gw {

std::array<GlyphBitmap, 256> ScaledGlyphs(const GlyphRasteriser& font, double scale) {
  std::array<GlyphBitmap, 256> glyphs;
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) throw Error(msg::kFontEngineFailed);
  // Declared before the face's guard and so destroyed after it: FT_Done_FreeType frees the
  // library's faces too, and FT_Done_Face must not run on a face already freed.
  struct LibraryGuard {
    FT_Library lib;
    ~LibraryGuard() { FT_Done_FreeType(lib); }
  } libraryGuard{lib};
  FT_Face face = nullptr;
  if (FT_New_Face(lib, font.FilePath().c_str(), font.FaceIndex(), &face)) throw Error(msg::kNoFixedPitchFont);
  struct FaceGuard {
    FT_Face f;
    ~FaceGuard() { FT_Done_Face(f); }
  } faceGuard{face};

  // Sizes in 26.6 fixed point at 72 dots per inch, which makes points pixels.
  const auto width = FT_F26Dot6(std::lround(font.PixelWidth() * scale * 64));
  const auto height = FT_F26Dot6(std::lround(font.PixelHeight() * scale * 64));
  if (FT_Set_Char_Size(face, width, height, 72, 72)) throw Error(msg::kNoFixedPitchFont);
  const double cell = font.Advance() * scale;
  for (int b = 0; b < 256; ++b) {
    GlyphBitmap& g = glyphs[std::size_t(b)];
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(Cp1252ToUnicode(std::uint8_t(b))));
    // A glyph that fails to load or render keeps its default bitmap; the rest are still made.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL))
      continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // The hinted glyphs are fitted to the cell, these keep the design's advance: the little
    // that remains is shared out on both sides.
    const double advance = double(slot->linearHoriAdvance) / 65536.0;
    // With a cell of 12 and an advance of 10, one pixel goes to the left.
    g.left = slot->bitmap_left + int(std::lround((cell - advance) / 2));
    g.top = slot->bitmap_top;
    g.width = int(bm.width);
    g.rows = int(bm.rows);
    g.cover.resize(std::size_t(g.width) * std::size_t(g.rows));
    for (int y = 0; y < g.rows; ++y) {
      // Rows lie `pitch` bytes apart, which may exceed the width; `cover` is packed without that
      // padding.
      const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
      std::copy(row, row + g.width, g.cover.begin() + std::ptrdiff_t(y) * g.width);
    }
  }
  return glyphs;
}

}  // namespace gw
