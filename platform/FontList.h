// The fixed-pitch faces installed on this system, as the font chooser offers them: the art is
// drawn on a grid of equal cells, so only faces whose glyphs all advance alike will do.
#pragma once

#include <string>
#include <vector>

namespace gw {

// The families of the installed fixed-pitch faces (fontconfig's whole configuration), each
// once, sorted without regard to case; empty when fontconfig finds none.
std::vector<std::string> FixedPitchFamilies();

// The installed fixed-pitch family that `name` means, letter case aside ("liberation mono" is
// "Liberation Mono"), in its own spelling. Fails with msg::kProportionalFont for a family whose
// faces are proportional, and with msg::kFontNotInstalled where no family has the name.
std::string FixedPitchFamilyNamed(const std::string& name);

}  // namespace gw
