// Writing a file so that a failure never leaves less than there was: the new content goes to
// a temporary file beside the target, reaches the disk, and only then takes the target's name.
#pragma once

#include <functional>
#include <string>

#include "export/ByteOutput.h"

namespace gw {

// Makes `path` hold exactly what `write` writes to its output, through ReplacingFile (links
// followed, mode and owner kept): an existing file is replaced only once the whole content is
// safely written; on any failure (`write` throwing included) it stays as it was and no
// temporary file remains. Fails with "Cannot create file "%s". %s" when the file cannot be made
// or replaced (a missing folder, no right to write, a folder of that name) and with "Failed to
// Save Stream" when the disk refuses the content.
void SaveReplacing(const std::string& path, const std::function<void(ByteOutput&)>& write);

}  // namespace gw
