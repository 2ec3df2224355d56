// Messages of the command-line tool beyond the system's own texts.
#pragma once

#include <string>

#include "platform/Error.h"

namespace gw::cli {

// Standard input, read as a picture, begins like none of the kinds the tool reads.
inline constexpr const char* kNotAPicture = "Standard input holds no BMP, JPEG or PNG picture";

// The text could not be written to a file that was open for it (an empty path: standard output).
Error CannotWriteFile(const std::string& path, int errnum);

}  // namespace gw::cli
