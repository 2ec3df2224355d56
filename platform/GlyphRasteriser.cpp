#include "platform/GlyphRasteriser.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <stdexcept>

#include "platform/Cp1252.h"
#include "platform/Error.h"

namespace gw {

namespace {

struct FaceFile {
  std::string path;
  int index = 0;
  std::string family;
};

struct ConfigGuard {
  FcConfig* config;
  ~ConfigGuard() {
    if (config) FcConfigDestroy(config);
  }
};

// Fontconfig's default font directories and caches, without the rules of its configuration
// files: parsing those rules is most of the cost of a start, and a family asked for by its
// exact name is found in the same directories without them.
FcConfig* LoadDirectoriesOnly() {
  static constexpr char kDirectories[] =
      "<fontconfig>"
      "<dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir>"
      "<dir prefix=\"xdg\">fonts</dir><dir>~/.fonts</dir>"
      "<cachedir>" GW_FONTCONFIG_CACHEDIR
      "</cachedir>"
      "<cachedir prefix=\"xdg\">fontconfig</cachedir><cachedir>~/.fontconfig</cachedir>"
      "</fontconfig>";
  FcConfig* config = FcConfigCreate();
  if (!config) return nullptr;
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kDirectories), FcFalse) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return nullptr;
  }
  return config;
}

// A configuration of the user's own, or one named by the environment, may add directories or
// reject faces: then only the whole configuration finds the face it would find.
bool OwnConfiguration() {
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    if (const char* value = std::getenv(name); value && *value) return true;
  std::string configHome;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    configHome = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    configHome = std::string(home) + "/.config";
  std::vector<std::string> own;
  if (!configHome.empty()) own.push_back(configHome + "/fontconfig");
  if (const char* home = std::getenv("HOME"); home && *home) {
    own.push_back(std::string(home) + "/.fonts.conf");
    own.push_back(std::string(home) + "/.fonts.conf.d");
  }
  for (const std::string& path : own)
    if (access(path.c_str(), F_OK) == 0) return true;
  return false;
}

FaceFile Match(FcConfig* config, const char* pattern) {
  FaceFile found;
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
  return found;
}

std::bitset<256> BytesOf(std::string_view text) {
  std::bitset<256> bytes;
  for (char c : text) bytes.set(std::uint8_t(c));
  return bytes;
}

FaceFile ChooseFace(const std::string& preferred, bool& substituted) {
  const auto isPreferred = [&](const FaceFile& face) { return face.family == preferred && !face.path.empty(); };
  substituted = false;
  if (!OwnConfiguration()) {
    const ConfigGuard directories{LoadDirectoriesOnly()};
    FaceFile face = Match(directories.config, preferred.c_str());
    if (isPreferred(face)) return face;
  }
  // Not found that way (or not to be looked for that way): the whole configuration decides,
  // with its aliases for the fallback.
  const ConfigGuard whole{FcInitLoadConfigAndFonts()};
  FaceFile face = Match(whole.config, preferred.c_str());
  if (isPreferred(face)) return face;
  substituted = true;
  return Match(whole.config, "monospace");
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

namespace detail {

std::string FaceFromFontDirectories(const char* family) {
  const ConfigGuard directories{LoadDirectoriesOnly()};
  const FaceFile face = Match(directories.config, family);
  return face.family == family ? face.path : std::string();
}

std::string FaceFromWholeConfiguration(const char* family) {
  const ConfigGuard whole{FcInitLoadConfigAndFonts()};
  const FaceFile face = Match(whole.config, family);
  return face.family == family ? face.path : std::string();
}

}  // namespace detail

GlyphRasteriser::GlyphRasteriser(int charHeight, int pixelsPerInch, const std::string& preferredFamily)
    : GlyphRasteriser(Selection{std::bitset<256>().set()}, charHeight, pixelsPerInch, preferredFamily) {}

GlyphRasteriser::GlyphRasteriser(std::string_view bytes, int charHeight, int pixelsPerInch)
    : GlyphRasteriser(Selection{BytesOf(bytes)}, charHeight, pixelsPerInch, kPreferredFamily) {}

GlyphRasteriser::GlyphRasteriser(Selection selection, int charHeight, int pixelsPerInch,
                                 const std::string& preferredFamily)
    : preferred_(preferredFamily), rasterised_(selection.bytes) {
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
  // Every size hints a glyph, so the sizes are tried nearest first (the narrower on a tie),
  // and the first that fits is the one: usually the first tried.
  const double designAdvance = face->max_advance_width > 0 && face->units_per_EM > 0
                                   ? double(face->max_advance_width) / face->units_per_EM
                                   : 0.6;
  const auto distance = [&](int xppem) { return std::fabs(xppem * designAdvance - cellWidth_); };
  std::vector<int> sizes(std::size_t(std::max(0, 4 * charHeight)));
  std::iota(sizes.begin(), sizes.end(), 1);
  std::stable_sort(sizes.begin(), sizes.end(), [&](int a, int b) { return distance(a) < distance(b); });
  int bestWidth = 0;
  for (int xppem : sizes) {
    if (FT_Set_Pixel_Sizes(face, FT_UInt(xppem), FT_UInt(charHeight))) continue;
    if (HintedAdvance(face) != cellWidth_) continue;
    bestWidth = xppem;
    break;
  }
  if (bestWidth == 0) throw FontCellTooNarrow(family_, cellWidth_);
  FT_Set_Pixel_Sizes(face, FT_UInt(bestWidth), FT_UInt(charHeight));
  advance_ = cellWidth_;
  emWidth_ = bestWidth;
  emHeight_ = charHeight;
  designAdvance_ = designAdvance;
  ascent_ = int(face->size->metrics.ascender >> 6);
  lineHeight_ = ascent_ + int((-face->size->metrics.descender) >> 6);

  // Loading and rendering a glyph is most of the cost of a small conversion. No glyph
  // depends on which others were rendered before it (the hinting state starts afresh for each),
  // so leaving some out changes none of the rest.
  for (int b = 0; b < 256; ++b) {
    if (!rasterised_[std::size_t(b)]) continue;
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

const GlyphMask& GlyphRasteriser::Glyph(std::uint8_t byte) const {
  if (!rasterised_[byte]) throw std::logic_error("the glyph of byte " + std::to_string(byte) + " was not rasterised");
  return glyphs_[byte];
}

void GlyphRasteriser::DrawText(InkCanvas& canvas, int x, int y, std::string_view text) const {
  // Opaque background: the cells behind the text become paper.
  const long long textWidth = static_cast<long long>(text.size()) * advance_;
  for (int row = std::max(0, y); row < std::min(canvas.height, y + lineHeight_); ++row)
    for (long long col = std::max(0LL, (long long)x); col < std::min<long long>(canvas.width, x + textWidth); ++col)
      canvas.pixels[std::size_t(row) * canvas.width + std::size_t(col)] = 0;

  const int baseline = y + ascent_;
  long long pen = x;
  for (char c : text) {
    const GlyphMask& g = Glyph(std::uint8_t(c));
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
