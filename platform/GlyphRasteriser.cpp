#include "platform/GlyphRasteriser.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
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
  int version = -1;  // in hundredths (1.07 is 107), as the face's head table gives it
};

// A version in hundredths, from the head table's 16.16 fixed-point revision (as fontconfig's
// "fontversion" gives it too): 1.07.4 has 0x111EB, 2.1.5 has 0x21999.
int Hundredths(long revision) { return int(std::lround(double(revision) * 100.0 / 65536.0)); }

// What makes a face the one wanted: its family and, where known, its version and its file.
struct WantedFace {
  std::string family;
  int version = -1;  // in hundredths; -1: any
  std::string file;  // where the wanted face is installed by its package, or empty
};

// A version of two decimals ("1.07") in hundredths. Not by strtod, which follows the locale and
// would read "1.07" as 1 where the decimal sign is a comma.
int Hundredths(std::string_view version) {
  int whole = 0, fraction = 0;
  const std::size_t dot = std::min(version.find('.'), version.size());
  std::from_chars(version.data(), version.data() + dot, whole);
  if (dot < version.size()) std::from_chars(version.data() + dot + 1, version.data() + version.size(), fraction);
  return whole * 100 + fraction;
}

WantedFace Wanted(const std::string& family) {
  WantedFace wanted;
  wanted.family = family;
  if (family == kPreferredFamily) {
    wanted.version = Hundredths(kPreferredVersion);
    wanted.file = kPreferredFile;
  }
  return wanted;
}

bool IsWanted(const FaceFile& face, const WantedFace& wanted) {
  return !face.path.empty() && face.family == wanted.family && (wanted.version < 0 || face.version == wanted.version);
}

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
// reject faces: then only the whole configuration finds the face it would find. Fontconfig
// says where its files are (it follows the environment by its own rules): the main file, the
// root it is read under, and the user's files as the system's configuration includes them.
// Parsing just those takes well under a millisecond, where the whole configuration takes ten.
bool OwnConfiguration() {
  static constexpr char kUserFiles[] =
      "<fontconfig>"
      "<include ignore_missing=\"yes\" prefix=\"xdg\">fontconfig/conf.d</include>"
      "<include ignore_missing=\"yes\" prefix=\"xdg\">fontconfig/fonts.conf</include>"
      "<include ignore_missing=\"yes\">~/.fonts.conf.d</include>"
      "<include ignore_missing=\"yes\">~/.fonts.conf</include>"
      "</fontconfig>";
  const ConfigGuard guard{FcConfigCreate()};
  FcConfig* config = guard.config;
  if (!config) return true;  // the whole configuration decides, as it will
  if (FcConfigGetSysRoot(config)) return true;
  if (FcChar8* main = FcConfigGetFilename(config, nullptr)) {
    const bool system = std::string_view(reinterpret_cast<const char*>(main)) == GW_FONTCONFIG_CONFDIR "/fonts.conf";
    FcStrFree(main);
    if (!system) return true;
  } else {
    return true;
  }
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kUserFiles), FcFalse)) return true;
  FcStrList* files = FcConfigGetConfigFiles(config);
  const bool any = files && FcStrListNext(files);
  if (files) FcStrListDone(files);
  return any;
}

// Fontconfig's choice for a family; given a version, the face of the family nearest to it (which
// otherwise prefers the newest).
FaceFile Match(FcConfig* config, const char* pattern, int version = -1) {
  FaceFile found;
  if (!config) return found;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  FcPatternAddInteger(pat, FC_SPACING, FC_MONO);
  if (version >= 0) FcPatternAddInteger(pat, FC_FONTVERSION, int(std::lround(version * 65536.0 / 100.0)));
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
    if (int revision = 0; FcPatternGetInteger(match, FC_FONTVERSION, 0, &revision) == FcResultMatch)
      found.version = Hundredths(revision);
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

struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary() {
    if (FT_Init_FreeType(&lib)) throw Error(msg::kFontEngineFailed);
  }
  ~FtLibrary() { FT_Done_FreeType(lib); }
};

// The face in `path` when it is the one wanted (its file may have been replaced by another
// version or family), else nothing.
FaceFile WantedInFile(FT_Library lib, const WantedFace& wanted) {
  FaceFile found;
  FT_Face face = nullptr;
  if (wanted.file.empty() || FT_New_Face(lib, wanted.file.c_str(), 0, &face)) return found;
  const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
  if (face->family_name && face->style_name && std::string_view(face->style_name) == "Regular" && head) {
    found = FaceFile{wanted.file, 0, face->family_name, Hundredths(head->Font_Revision)};
  }
  FT_Done_Face(face);
  return IsWanted(found, wanted) ? found : FaceFile{};
}

FaceFile ChooseFace(FT_Library lib, const WantedFace& wanted, bool& substituted) {
  substituted = false;
  if (!OwnConfiguration()) {
    // Its own file first: fontconfig would prefer another version of the family where one is
    // installed beside it, and a look-up costs more than opening the file.
    if (FaceFile face = WantedInFile(lib, wanted); IsWanted(face, wanted)) return face;
    const ConfigGuard directories{LoadDirectoriesOnly()};
    FaceFile face = Match(directories.config, wanted.family.c_str(), wanted.version);
    if (IsWanted(face, wanted)) return face;
  }
  // Not found that way (or not to be looked for that way): the whole configuration decides,
  // with its aliases for the fallback.
  const ConfigGuard whole{FcInitLoadConfigAndFonts()};
  FaceFile face = Match(whole.config, wanted.family.c_str(), wanted.version);
  if (IsWanted(face, wanted)) return face;
  substituted = true;
  // Another version of the family is nearer in shape than any other face.
  if (face.family == wanted.family && !face.path.empty()) return face;
  return Match(whole.config, "monospace");
}

// The version a face names itself with, "2.1.5" from "Version 2.1.5; ...", else from its head table.
std::string VersionOf(FT_Face face) {
  for (FT_UInt i = 0, n = FT_Get_Sfnt_Name_Count(face); i < n; ++i) {
    FT_SfntName name{};
    if (FT_Get_Sfnt_Name(face, i, &name) || name.name_id != TT_NAME_ID_VERSION_STRING) continue;
    std::string text;
    if (name.platform_id == TT_PLATFORM_MICROSOFT && name.encoding_id == TT_MS_ID_UNICODE_CS) {
      for (FT_UInt k = 0; k + 1 < name.string_len; k += 2)
        text += name.string[k] == 0 && name.string[k + 1] < 0x80 ? char(name.string[k + 1]) : '?';
    } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
      text.assign(reinterpret_cast<const char*>(name.string), name.string_len);
    } else {
      continue;
    }
    if (text.starts_with("Version ")) text.erase(0, 8);
    text = text.substr(0, text.find_first_of("; "));
    if (!text.empty()) return text;
  }
  if (const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD))) {
    const int v = Hundredths(head->Font_Revision);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", v / 100, v % 100);
    return text;
  }
  return "";
}

constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO;

// The glyphs once more in 256 levels of coverage, at the size already set: the same outlines
// and hinting target as the monochrome ones, so they sit in the same cells.
void RenderSmooth(FT_Face face, const std::bitset<256>& bytes, std::array<GlyphBitmap, 256>& out) {
  for (int b = 0; b < 256; ++b) {
    if (!bytes[std::size_t(b)]) continue;
    GlyphBitmap& g = out[std::size_t(b)];
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(Cp1252ToUnicode(std::uint8_t(b))));
    if (FT_Load_Glyph(face, index, kLoadFlags) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bm.width);
    g.rows = int(bm.rows);
    g.cover.assign(std::size_t(g.width) * std::size_t(g.rows), 0);
    const int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
    for (int y = 0; y < g.rows; ++y) {
      const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
      for (int x = 0; x < g.width; ++x) g.cover[std::size_t(y) * g.width + x] = std::uint8_t(row[x] * 255 / levels);
    }
  }
}

int HintedAdvance(FT_Face face) {
  const FT_UInt index = FT_Get_Char_Index(face, 'M');
  if (FT_Load_Glyph(face, index, kLoadFlags)) return -1;
  return int(face->glyph->advance.x >> 6);
}

}  // namespace

namespace detail {

std::string FaceFromFontDirectories(const char* family) {
  const WantedFace wanted = Wanted(family);
  const ConfigGuard directories{LoadDirectoriesOnly()};
  const FaceFile face = Match(directories.config, family, wanted.version);
  return IsWanted(face, wanted) ? face.path : std::string();
}

std::string FaceFromWholeConfiguration(const char* family) {
  const WantedFace wanted = Wanted(family);
  const ConfigGuard whole{FcInitLoadConfigAndFonts()};
  const FaceFile face = Match(whole.config, family, wanted.version);
  return IsWanted(face, wanted) ? face.path : std::string();
}

}  // namespace detail

GlyphRasteriser::GlyphRasteriser(int charHeight, int pixelsPerInch, const std::string& preferredFamily)
    : GlyphRasteriser(Selection{std::bitset<256>().set(), true}, charHeight, pixelsPerInch, preferredFamily) {}

GlyphRasteriser::GlyphRasteriser(std::string_view bytes, int charHeight, int pixelsPerInch,
                                 const std::string& preferredFamily, Smoothing smoothing)
    : GlyphRasteriser(Selection{BytesOf(bytes), smoothing == Smoothing::kAlsoSmooth}, charHeight, pixelsPerInch,
                      preferredFamily) {}

GlyphRasteriser::GlyphRasteriser(Selection selection, int charHeight, int pixelsPerInch,
                                 const std::string& preferredFamily)
    : preferred_(preferredFamily), rasterised_(selection.bytes), smoothed_(selection.smooth) {
  cellWidth_ = int(std::lround(double(charHeight) * 72.0 / double(pixelsPerInch)));
  FtLibrary ft;
  const FaceFile file = ChooseFace(ft.lib, Wanted(preferred_), substituted_);
  family_ = file.family;
  file_ = file.path;

  FT_Face face = nullptr;
  if (file.path.empty() || FT_New_Face(ft.lib, file.path.c_str(), file.index, &face))
    throw Error(msg::kNoFixedPitchFont);
  struct FaceGuard {
    FT_Face f;
    ~FaceGuard() { FT_Done_Face(f); }
  } guard{face};
  const std::string version = VersionOf(face);
  faceName_ = version.empty() ? family_ : family_ + " " + version;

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
  faceIndex_ = file.index;
  pixelWidth_ = bestWidth;
  pixelHeight_ = charHeight;
  advance_ = cellWidth_;
  designAdvance_ = designAdvance;
  ascent_ = int(face->size->metrics.ascender >> 6);
  lineHeight_ = ascent_ + int((-face->size->metrics.descender) >> 6);

  // Loading and rendering a glyph is most of the cost of a small conversion. No glyph
  // depends on which others were rendered before it (the hinting state starts afresh for each),
  // so leaving some out changes none of the rest.
  for (int b = 0; b < 256; ++b) {
    if (!rasterised_[std::size_t(b)]) continue;
    GlyphBitmap& g = glyphs_[b];
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(Cp1252ToUnicode(std::uint8_t(b))));
    if (FT_Load_Glyph(face, index, kLoadFlags) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO)) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bm.width);
    g.rows = int(bm.rows);
    g.cover.assign(std::size_t(g.width) * std::size_t(g.rows), 0);
    for (int y = 0; y < g.rows; ++y) {
      const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
      for (int x = 0; x < g.width; ++x)
        g.cover[std::size_t(y) * g.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
    }
  }
  if (smoothed_) RenderSmooth(face, rasterised_, smooth_);
}

const GlyphBitmap& GlyphRasteriser::Smooth(std::uint8_t byte) const {
  if (!smoothed_ || !rasterised_[byte])
    throw std::logic_error("the smooth glyph of byte " + std::to_string(byte) + " was not rendered");
  return smooth_[byte];
}

GlyphRasteriser::~GlyphRasteriser() = default;

std::string GlyphRasteriser::PreferredFace() const {
  return preferred_ == kPreferredFamily ? preferred_ + " " + kPreferredVersion : preferred_;
}

const GlyphBitmap& GlyphRasteriser::Glyph(std::uint8_t byte) const {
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
    const GlyphBitmap& g = Glyph(std::uint8_t(c));
    for (int gy = 0; gy < g.rows; ++gy) {
      const int cy = baseline - g.top + gy;
      if (cy < 0 || cy >= canvas.height) continue;
      for (int gx = 0; gx < g.width; ++gx) {
        const long long cx = pen + g.left + gx;
        if (cx < 0 || cx >= canvas.width) continue;
        if (g.cover[std::size_t(gy) * g.width + gx])
          canvas.pixels[std::size_t(cy) * canvas.width + std::size_t(cx)] = 1;
      }
    }
    pen += advance_;
  }
}

}  // namespace gw
