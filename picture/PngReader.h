// PNG decoding through libpng, for the command-line tool: every bit depth and colour type the
// format has (1, 2, 4, 8 and 16 bits; palette, grey, grey with alpha, RGB, RGBA; interlaced or
// not). Pictures come out as 24-bit colour: 16-bit channels are scaled to 8 by libpng, and
// transparent or translucent pixels (an alpha channel or a tRNS chunk) are put onto white.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "picture/Picture.h"
#include "platform/Error.h"

namespace gw {

namespace detail {
struct PngState;
}

// Decodes a PNG file held in memory a few rows at a time. The bytes must outlive the decoder.
// Every failure is "PNG error: " followed by libpng's reason ("the file ends early" for a
// file cut short), except a declared size beyond the largest picture, which fails with the
// out-of-memory System Error before anything is allocated, as the other readers do.
class PngRowDecoder {
 public:
  // Reads everything up to the image data. `warn`, where given, is told libpng's warnings.
  PngRowDecoder(const std::uint8_t* data, std::size_t size, Warn warn = {});
  ~PngRowDecoder();
  PngRowDecoder(PngRowDecoder&&) noexcept;
  PngRowDecoder& operator=(PngRowDecoder&&) noexcept;

  int Width() const;
  int Height() const;

  // Decodes up to `count` next rows, top to bottom, as blue, green, red, the rows `stride`
  // bytes apart. Returns how many rows it gave, 0 once every row has been read. An interlaced
  // file is decoded whole on the first call, as its rows are complete only after the last pass.
  int ReadRows(std::uint8_t* out, std::size_t stride, int count);

 private:
  std::unique_ptr<detail::PngState> s_;
};

// The whole picture, 24-bit colour.
TPicture DecodePng(const std::uint8_t* data, std::size_t size, const Warn& warn = {});

}  // namespace gw
