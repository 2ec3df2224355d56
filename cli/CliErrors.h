// Messages of the command-line tool beyond the system's own texts.
#pragma once

#include <string>

#include "platform/Error.h"

namespace gw::cli {

// The text could not be written to a file that was open for it (an empty path: standard output).
Error CannotWriteFile(const std::string& path, int errnum);

}  // namespace gw::cli
