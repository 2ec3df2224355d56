// Telling a picture file's kind by its name.
#pragma once

#include <string>
#include <string_view>

namespace gw {

// The text after the name's last '.', with one trailing '\' dropped and A-Z lowered;
// empty when the name has no '.'. Only ASCII letters change case, so a name in any
// code page keeps its other bytes.
std::string GetExtension(std::string_view fileName);

}  // namespace gw
