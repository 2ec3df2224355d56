// The tool's picture: a file named on its command line, or standard input, opened through the
// one way in for pictures (picture/OpenPicture.h) and read as 24-bit rows, top to bottom.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "picture/OpenPicture.h"

namespace gw::cli {

// The name that stands for standard input.
inline constexpr std::string_view kStandardInput = "-";

// Opens the picture and reads what tells its size. Unlike the window, the tool waits on a pipe
// or a device given by name (`<(...)`). For kStandardInput, standard input is read whole and
// the content decides its kind; content of no known kind fails with msg::kNotAPicture. A name
// of no known kind is refused on the command line before this is reached.
std::unique_ptr<PictureSource> OpenPicture(const std::string& path, bool autorotate,
                                           const Parallelism& parallelism = Parallelism::Serial());

}  // namespace gw::cli
