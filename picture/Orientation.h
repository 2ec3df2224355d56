// A camera's EXIF orientation: which way a JPEG's stored pixels are to be turned to be seen
// upright. A phone held upright stores its photo on its side and says so in tag 0x0112, whose
// eight values are the four turns, each with or without a mirror.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/Picture.h"

namespace gw {

// Stored as it is to be seen: the value of a file that says nothing.
inline constexpr int kUpright = 1;

// The orientation that a JPEG file's first EXIF segment gives, read without libjpeg from the
// markers before the first scan; kUpright where the file has no such segment, or one that
// cannot be read, or a value other than 1 to 8.
int JpegOrientation(const std::uint8_t* data, std::size_t size);

// The same over the EXIF data proper (a TIFF header and its first directory: what follows
// "Exif\0\0" in the segment).
int ExifOrientation(const std::uint8_t* tiff, std::size_t size);

// 5 to 8: the picture is seen on its side, its width and height exchanged.
bool SwapsSides(int orientation);

// The picture turned upright: a new picture where the sides swap (made only after its size is
// checked, failing as TPicture's constructor does), the same one turned in place otherwise.
// Format, colour table and masks are kept. Formats of fewer than 8 bits per pixel fail with
// std::logic_error: no decoder gives them.
TPicture Oriented(TPicture picture, int orientation);

}  // namespace gw
