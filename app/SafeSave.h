// Writing a file so that a failure never leaves less than there was: the new content goes to
// a temporary file beside the target, reaches the disk, and only then takes the target's name.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace gw {

// Takes one piece of the content; false when it could not be written.
using ByteSink = std::function<bool(const char* data, std::size_t size)>;

// Makes `path` hold exactly what `write` hands to its sink, through ReplacingFile (links
// followed, mode and owner kept): an existing file is replaced only once the whole content is
// safely written; on any failure it stays as it was and no temporary file remains. Fails with "Cannot create file "%s".
// %s" when the file cannot be made or replaced (a missing folder, no right to write, a folder of that name) and with
// "Failed to Save Stream" when the content cannot be written (`write` returns false, or the disk refuses it).
void SaveReplacing(const std::string& path, const std::function<bool(const ByteSink&)>& write);

}  // namespace gw
