// The working bitmap: 24 bits per pixel, three bytes per pixel in the order blue, green, red,
// rows reached by index with row 0 at the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gw {

// The largest picture any bitmap of the program may hold. A header may declare up to
// 2^31 x 2^31 pixels; refusing beyond this keeps a crafted file from exhausting memory
// (256 Mpx is 768 MiB at 24 bits, well beyond any camera picture of today).
inline constexpr std::uint64_t kMaxBitmapPixels = std::uint64_t(1) << 28;

// Throws the out-of-memory System Error when a bitmap of this size may not be made; its plain
// words name `what` the bitmap holds.
void CheckBitmapSize(std::int64_t width, std::int64_t height, const char* what = "The picture");

class Bitmap24 {
 public:
  Bitmap24() = default;
  Bitmap24(int width, int height) { SetSize(width, height); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t RowBytes() const { return std::size_t(width_) * 3; }

  // New pixels are white; pixels inside both the old and the new size are kept.
  void SetSize(int width, int height);

  // Fails with "Scan line index out of range" outside 0..Height()-1.
  std::uint8_t* ScanLine(int row);
  const std::uint8_t* ScanLine(int row) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace gw
