/*
 * Turns a failed write into an Error ending in the system's reason.
 */
#include "cli/CliErrors.h"

#include <cstring>

namespace gw::cli {

Error CannotWriteFile(const std::string& path, int errnum) {
  // Uses errnum, as building the strings may change errno.
  if (path.empty()) return Error(std::string("Cannot write to standard output. ") + std::strerror(errnum));
  return Error("Cannot write file \"" + path + "\". " + std::strerror(errnum));
}

}  // namespace gw::cli
