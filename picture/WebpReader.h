// WebP decoding through libwebp: lossy and lossless still pictures. They come out as 24-bit
// colour; transparent or translucent pixels are put onto white as a PNG's are, with the same
// rounding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/Picture.h"

namespace gw {

// The declared size, read from the headers alone. Fails as DecodeWebp does for headers it
// cannot read.
struct WebpHeader {
  int width = 0;
  int height = 0;
  bool alpha = false;
};
WebpHeader ReadWebpHeader(const std::uint8_t* data, std::size_t size);

// The whole picture. Every failure is "WebP error: " and a reason ("the file ends early", "the
// data is not valid", "animated pictures are not read"), except a declared size beyond the
// largest picture and an exhausted heap, which fail with the out-of-memory System Error before
// the pixels are allocated, as the other readers do.
TPicture DecodeWebp(const std::uint8_t* data, std::size_t size);

}  // namespace gw
