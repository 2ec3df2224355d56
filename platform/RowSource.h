// Rows of a picture, top to bottom, as 24-bit blue, green, red: a whole bitmap's, or a
// decoder's as it decodes them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gw {

class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Up to `count` next rows, `stride` bytes apart; 0 once every row has been read.
  virtual int ReadRows(std::uint8_t* out, std::size_t stride, int count) = 0;
};

}  // namespace gw
