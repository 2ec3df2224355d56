// Our reader of Windows bitmap files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/Picture.h"

namespace gw {

// Reads a whole BMP file held in memory. Accepts the "BM" signature with a 12-byte core
// header or an information header of 40 bytes or more; 1, 4, 8, 16, 24 and 32 bits per
// pixel; uncompressed, bit-field (16 and 32 bits) and run-length (4 and 8 bits) data; rows
// bottom-up or top-down. The picture takes the file's size, format, colour table and pixels;
// run-length data comes out in the display's format.
//
// Fails with "Bitmap image is not valid" (not "BM", planes other than 1, a variant outside
// the above), "Stream read error" (the file ends inside its headers, masks or colour table)
// or the out-of-memory System Error (a size no bitmap may have). 0 bytes give an empty picture.
TPicture ReadBmp(const std::uint8_t* data, std::size_t size);

}  // namespace gw
