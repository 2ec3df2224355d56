// A picture file read as 24-bit rows, top to bottom, without holding more of it than its
// format needs: a JPEG is decoded a band at a time, a BMP is read whole (it is stored whole).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/RowSource.h"

namespace gw::cli {

enum class PictureKind { kNone, kBmp, kJpeg };

// By the name's extension, as the open dialog's handler tells them apart.
PictureKind KindOfPicture(std::string_view fileName);

using PictureSource = RowSource;

// Opens the picture and reads what tells its size: a whole BMP, a JPEG's header. Fails with
// the system's message where loading the file in the window would.
std::unique_ptr<PictureSource> OpenPicture(const std::string& path, PictureKind kind);

}  // namespace gw::cli
