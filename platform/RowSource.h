// Rows of a picture, top to bottom, as 24-bit blue, green, red: a whole bitmap's, or a
// decoder's as it decodes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gw {

class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Up to `count` next rows, `stride` bytes apart; 0 once every row has been read.
  virtual int ReadRows(std::uint8_t* out, std::size_t stride, int count) = 0;

  // Whether a second reader can start part-way down and give the same rows from there, on
  // another thread while this one reads the rows above (see RowsFrom).
  virtual bool CanSplit() const { return false; }
  // Where to start the second reader, as a fraction of the height, for both parts to take
  // about as long; 0 for a picture too small to gain from a second thread.
  virtual double SplitFraction() const { return 0.0; }
  // Where CanSplit, before the first ReadRows: a second reader, independent of this one,
  // whose first row is `row`. This one is then read only above that row. It lives no longer
  // than this source.
  virtual std::unique_ptr<RowSource> RowsFrom(int /*row*/) { return nullptr; }
};

}  // namespace gw
