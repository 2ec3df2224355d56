#include "platform/GlyphRasteriser.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "platform/Cp1252.h"
#include "platform/Error.h"

namespace gw {

namespace {

struct FaceFile {
  std::string path;
  int index = 0;
  std::string family;
};

FaceFile Match(const char* pattern) {
  FaceFile found;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return found;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  FcPatternAddInteger(pat, FC_SPACING, FC_MONO);
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  if (FcPattern* match = FcFontMatch(config, pat, &result)) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) found.path = reinterpret_cast<char*>(file);
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
      found.family = reinterpret_cast<char*>(family);
    FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  FcConfigDestroy(config);
  return found;
}

FaceFile ChooseFace(const std::string& preferred, bool& substituted) {
  FaceFile face = Match(preferred.c_str());
  substituted = !(face.family == preferred && !face.path.empty());
  return substituted ? Match("monospace") : face;
}

struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary() {
    if (FT_Init_FreeType(&lib)) throw Error(msg::kFontEngineFailed);
  }
  ~FtLibrary() { FT_Done_FreeType(lib); }
};

constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO;

int HintedAdvance(FT_Face face) {
  const FT_UInt index = FT_Get_Char_Index(face, 'M');
  if (FT_Load_Glyph(face, index, kLoadFlags)) return -1;
  return int(face->glyph->advance.x >> 6);
}

}  // namespace

GlyphRasteriser::GlyphRasteriser(int charHeight, int pixelsPerInch, const std::string& preferredFamily)
    : preferred_(preferredFamily) {
  cellWidth_ = int(std::lround(double(charHeight) * 72.0 / double(pixelsPerInch)));
  const FaceFile file = ChooseFace(preferred_, substituted_);
  family_ = file.family;
  file_ = file.path;

  FtLibrary ft;
  FT_Face face = nullptr;
  if (file.path.empty() || FT_New_Face(ft.lib, file.path.c_str(), file.index, &face))
    throw Error(msg::kNoFixedPitchFont);
  struct FaceGuard {
    FT_Face f;
    ~FaceGuard() { FT_Done_Face(f); }
  } guard{face};

  // The glyphs must advance by exactly one measuring cell, or every cell would hold parts of
  // two glyphs. The em keeps its height; the horizontal pixel size is the one whose design
  // advance lies nearest the cell width among those whose hinted advance equals it.
  int bestWidth = 0;
  double bestDistance = 1e9;
  const double designAdvance = face->max_advance_width > 0 && face->units_per_EM > 0
                                   ? double(face->max_advance_width) / face->units_per_EM
                                   : 0.6;
  for (int xppem = 1; xppem <= 4 * charHeight; ++xppem) {
    if (FT_Set_Pixel_Sizes(face, FT_UInt(xppem), FT_UInt(charHeight))) continue;
    if (HintedAdvance(face) != cellWidth_) continue;
    const double distance = std::fabs(xppem * designAdvance - cellWidth_);
    if (distance < bestDistance) {
      bestDistance = distance;
      bestWidth = xppem;
    }
  }
  if (bestWidth == 0) throw FontCellTooNarrow(family_, cellWidth_);
  FT_Set_Pixel_Sizes(face, FT_UInt(bestWidth), FT_UInt(charHeight));
  advance_ = cellWidth_;
  ascent_ = int(face->size->metrics.ascender >> 6);
  lineHeight_ = ascent_ + int((-face->size->metrics.descender) >> 6);

  for (int b = 0; b < 256; ++b) {
    GlyphMask& g = glyphs_[b];
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(Cp1252ToUnicode(std::uint8_t(b))));
    if (FT_Load_Glyph(face, index, kLoadFlags) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO)) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bm.width);
    g.rows = int(bm.rows);
    g.ink.assign(std::size_t(g.width) * std::size_t(g.rows), 0);
    for (int y = 0; y < g.rows; ++y) {
      const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
      for (int x = 0; x < g.width; ++x) g.ink[std::size_t(y) * g.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
  }
}

GlyphRasteriser::~GlyphRasteriser() = default;

void GlyphRasteriser::DrawText(InkCanvas& canvas, int x, int y, std::string_view text) const {
  // Opaque background: the cells behind the text become paper.
  const long long textWidth = static_cast<long long>(text.size()) * advance_;
  for (int row = std::max(0, y); row < std::min(canvas.height, y + lineHeight_); ++row)
    for (long long col = std::max(0LL, (long long)x); col < std::min<long long>(canvas.width, x + textWidth); ++col)
      canvas.pixels[std::size_t(row) * canvas.width + std::size_t(col)] = 0;

  const int baseline = y + ascent_;
  long long pen = x;
  for (char c : text) {
    const GlyphMask& g = glyphs_[std::uint8_t(c)];
    for (int gy = 0; gy < g.rows; ++gy) {
      const int cy = baseline - g.top + gy;
      if (cy < 0 || cy >= canvas.height) continue;
      for (int gx = 0; gx < g.width; ++gx) {
        const long long cx = pen + g.left + gx;
        if (cx < 0 || cx >= canvas.width) continue;
        if (g.ink[std::size_t(gy) * g.width + gx]) canvas.pixels[std::size_t(cy) * canvas.width + std::size_t(cx)] = 1;
      }
    }
    pen += advance_;
  }
}

}  // namespace gw
