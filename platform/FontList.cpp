/*
 * Asks fontconfig for the installed font families and finds one by name without regard to case.
 * Each listing loads the configuration and fonts anew and frees them before it returns, so nothing
 * is kept between calls. A lookup searches the fixed-pitch families first and lists all families
 * only on a miss, to choose which error to throw.
 */
#include "platform/FontList.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/Error.h"

namespace gw {

namespace {

bool SameLetters(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The families of the installed faces, fixed-pitch ones only or all, sorted without regard to
// case.
std::vector<std::string> Families(bool fixedPitchOnly) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  FcPattern* pattern = FcPatternCreate();
  if (fixedPitchOnly) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
  FcFontSet* faces = FcFontList(config, pattern, objects);
  // A set, because the regular and bold faces of one family give the same name.
  std::set<std::string> families;
  for (int i = 0; faces && i < faces->nfont; ++i) {
    FcChar8* family = nullptr;
    // A face lists its family in several languages; the first is the one it is known by.
    if (FcPatternGetString(faces->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
      families.insert(reinterpret_cast<const char*>(family));
  }
  // The names belong to the faces' patterns, so they had to be copied into the set before this.
  if (faces) FcFontSetDestroy(faces);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  std::vector<std::string> sorted(families.begin(), families.end());
  // The set orders by byte value, which puts "Zebra" before "apple"; this sort puts "apple" first.
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
      return std::tolower(x) < std::tolower(y);
    });
  });
  return sorted;
}

}  // namespace

std::vector<std::string> FixedPitchFamilies() { return Families(true); }

std::string FixedPitchFamilyNamed(const std::string& name) {
  // The installed spelling is returned, which may differ in case from the name asked for.
  for (const std::string& family : FixedPitchFamilies())
    if (SameLetters(family, name)) return family;
  for (const std::string& family : Families(false))
    if (SameLetters(family, name)) throw ProportionalFont(family);
  throw FontNotInstalled(name);
}

}  // namespace gw
