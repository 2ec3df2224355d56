/*
 * Keeps the pixels as one packed block, row after row without padding, so a row is found by
 * multiplying its index by RowBytes. Sizes pass CheckBitmapSize before memory is asked for. A
 * pointer from ScanLine no longer holds once SetSize changes the size.
 */
#include "platform/Bitmap24.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/Error.h"

namespace gw {

void CheckBitmapSize(std::int64_t width, std::int64_t height, const char* what) {
  if (width < 0 || height < 0) throw Error(msg::kBitmapNotValid);
  if (std::uint64_t(width) * std::uint64_t(height) > kMaxBitmapPixels)
    throw PictureTooLarge(what, width, height, kMaxBitmapPixels);
}

void Bitmap24::SetSize(int width, int height) {
  CheckBitmapSize(width, height);
  if (width == width_ && height == height_) return;
  try {
    std::vector<std::uint8_t> next(std::size_t(width) * 3 * std::size_t(height), 0xFF);
    const std::size_t keepBytes = std::size_t(width < width_ ? width : width_) * 3;
    const int keepRows = height < height_ ? height : height_;
    // Old and new rows differ in stride: from 4x2 to 3x5, row 1 copies 9 bytes from old offset 12
    // to new offset 9.
    for (int r = 0; r < keepRows; ++r)
      std::copy_n(pixels_.data() + std::size_t(r) * RowBytes(), keepBytes, next.data() + std::size_t(r) * width * 3);
    pixels_.swap(next);
  } catch (const std::bad_alloc&) {
    throw SystemError(ENOMEM);
  }
  // Set last: RowBytes had to give the old stride during the copy, and a failed allocation must
  // leave the old size in place.
  width_ = width;
  height_ = height;
}

std::uint8_t* Bitmap24::ScanLine(int row) {
  if (row < 0 || row >= height_) throw Error(msg::kScanLineOutOfRange);
  return pixels_.data() + std::size_t(row) * RowBytes();
}

const std::uint8_t* Bitmap24::ScanLine(int row) const {
  if (row < 0 || row >= height_) throw Error(msg::kScanLineOutOfRange);
  return pixels_.data() + std::size_t(row) * RowBytes();
}

}  // namespace gw
