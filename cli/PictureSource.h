// The tool's picture: a file named on its command line, or standard input, opened through the
// one way in for pictures (picture/OpenPicture.h) and read as 24-bit rows, top to bottom.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "picture/OpenPicture.h"

namespace gw::cli {

// The name that stands for standard input.
inline constexpr std::string_view kStandardInput = "-";

// Opens the picture and reads what tells its size. Unlike the window, the tool waits on a pipe
// or a device given by name (`<(...)`), and content of a known kind decides how a file is read
// whatever its name, `note` told when the two differ. For kStandardInput, standard input is
// read whole; content of no known kind fails with msg::kNotAPicture. A name of no known kind is
// refused on the command line before this is reached. No bytes, or a picture without a pixel,
// fail with msg::kPictureEmpty. `reading.waiting` is not used: the tool always waits.
std::unique_ptr<PictureSource> OpenPicture(const std::string& path, const PictureReading& reading,
                                           const std::function<void(const std::string&)>& note = {});

}  // namespace gw::cli
