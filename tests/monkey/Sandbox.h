// Confines the monkey's process, and whatever it starts, to writing inside given folders. The
// kernel enforces it (Landlock), for root as for anyone: random typing that reaches a file
// dialog can name any path, and no file outside the scratch folder may come to harm.
#pragma once

#include <string>
#include <vector>

namespace gw::monkey {

// Empty on success; otherwise why the confinement could not be set up.
std::string ConfineWrites(const std::vector<std::string>& writableFolders);

}  // namespace gw::monkey
