#include "picture/Orientation.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace gw {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;

// Reads of the TIFF structure in the byte order its header names.
struct TiffBytes {
  const std::uint8_t* data;
  std::size_t size;
  bool bigEndian;

  std::uint32_t U16(std::size_t at) const {
    return bigEndian ? std::uint32_t(data[at]) << 8 | data[at + 1] : std::uint32_t(data[at + 1]) << 8 | data[at];
  }
  std::uint32_t U32(std::size_t at) const {
    return bigEndian ? U16(at) << 16 | U16(at + 2) : U16(at + 2) << 16 | U16(at);
  }
};

bool Valid(std::uint32_t orientation) { return orientation >= 1 && orientation <= 8; }

// Turns rows in place: mirrored (each row reversed) and/or flipped (row order reversed).
template <int kBytes>
void TurnInPlace(TPicture& p, bool mirror, bool flip) {
  const int w = p.Width(), h = p.Height();
  const auto swapPixels = [](std::uint8_t* a, std::uint8_t* b) { std::swap_ranges(a, a + kBytes, b); };
  const auto mirrorRow = [&](std::uint8_t* row) {
    for (int l = 0, r = w - 1; l < r; ++l, --r) swapPixels(row + l * kBytes, row + r * kBytes);
  };
  if (flip) {
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
      std::swap_ranges(p.Row(top), p.Row(top) + std::size_t(w) * kBytes, p.Row(bottom));
  }
  if (mirror)
    for (int y = 0; y < h; ++y) mirrorRow(p.Row(y));
}

// The four orientations that exchange the sides. A seen pixel (x, y) comes from the stored
// column that y gives and the stored row that x gives, each counted from one end or the other.
// Done in tiles, so that the stored rows a tile reads down stay in the cache.
template <int kBytes>
TPicture Transposed(const TPicture& s, int orientation) {
  const int w = s.Width(), h = s.Height();
  TPicture d(h, w, s.Format(), s.ColorTable(), s.Masks());
  if (d.Empty()) return d;
  const bool columnFromRight = orientation == 7 || orientation == 8;  // stored x = w-1-y
  const bool rowFromBottom = orientation == 6 || orientation == 7;    // stored y = h-1-x
  const std::uint8_t* base = s.Row(0);
  const std::ptrdiff_t stride = std::ptrdiff_t(s.RowBytes());
  constexpr int kTile = 64;
  for (int y0 = 0; y0 < w; y0 += kTile)
    for (int x0 = 0; x0 < h; x0 += kTile) {
      const int y1 = std::min(w, y0 + kTile), x1 = std::min(h, x0 + kTile);
      for (int y = y0; y < y1; ++y) {
        const int sx = columnFromRight ? w - 1 - y : y;
        const int sy0 = rowFromBottom ? h - 1 - x0 : x0;
        const std::ptrdiff_t step = rowFromBottom ? -stride : stride;
        const std::uint8_t* in = base + std::ptrdiff_t(sy0) * stride + std::ptrdiff_t(sx) * kBytes;
        std::uint8_t* out = d.Row(y) + std::size_t(x0) * kBytes;
        for (int i = 0; i < x1 - x0; ++i) std::copy_n(in + i * step, kBytes, out + i * kBytes);
      }
    }
  return d;
}

template <int kBytes>
TPicture Orient(TPicture p, int orientation) {
  switch (orientation) {
    case 2:
      TurnInPlace<kBytes>(p, true, false);
      return p;
    case 3:
      TurnInPlace<kBytes>(p, true, true);
      return p;
    case 4:
      TurnInPlace<kBytes>(p, false, true);
      return p;
    case 5:
    case 6:
    case 7:
    case 8:
      return Transposed<kBytes>(p, orientation);
    default:
      return p;
  }
}

}  // namespace

int ExifOrientation(const std::uint8_t* tiff, std::size_t size) {
  if (size < 8) return kUpright;
  const std::string_view order(reinterpret_cast<const char*>(tiff), 2);
  if (order != "II" && order != "MM") return kUpright;
  const TiffBytes t{tiff, size, order == "MM"};
  if (t.U16(2) != 42) return kUpright;
  const std::uint64_t directory = t.U32(4);
  if (directory + 2 > size) return kUpright;
  const std::uint32_t entries = t.U16(std::size_t(directory));
  for (std::uint64_t i = 0, at = directory + 2; i < entries && at + 12 <= size; ++i, at += 12) {
    if (t.U16(std::size_t(at)) != kOrientationTag) continue;
    const std::uint32_t type = t.U16(std::size_t(at) + 2);
    if (t.U32(std::size_t(at) + 4) != 1) return kUpright;
    const std::uint32_t value = type == kShort  ? t.U16(std::size_t(at) + 8)
                                : type == kLong ? t.U32(std::size_t(at) + 8)
                                                : 0;
    return Valid(value) ? int(value) : kUpright;
  }
  return kUpright;
}

int JpegOrientation(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint8_t kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA, kApp1 = 0xE1;
  if (size < 2 || data[0] != 0xFF || data[1] != kStartOfImage) return kUpright;
  std::size_t at = 2;
  while (at < size && data[at] == 0xFF) {
    while (at < size && data[at] == 0xFF) ++at;  // a marker may be preceded by fill bytes
    if (at >= size) break;
    const std::uint8_t marker = data[at++];
    if (marker == kStartOfScan || marker == kEndOfImage) break;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // markers without a length
    if (size - at < 2) break;
    const std::size_t length = std::size_t(data[at]) << 8 | data[at + 1];
    if (length < 2 || length > size - at) break;
    static constexpr std::string_view kExif("Exif\0\0", 6);
    const std::uint8_t* payload = data + at + 2;
    const std::size_t payloadSize = length - 2;
    if (marker == kApp1 && payloadSize >= kExif.size() &&
        std::equal(kExif.begin(), kExif.end(), payload, [](char a, std::uint8_t b) { return std::uint8_t(a) == b; }))
      return ExifOrientation(payload + kExif.size(), payloadSize - kExif.size());
    at += length;
  }
  return kUpright;
}

bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

TPicture Oriented(TPicture picture, int orientation) {
  if (!Valid(std::uint32_t(orientation)) || orientation == kUpright) return picture;
  switch (BitsPerPixel(picture.Format())) {
    case 8:
      return Orient<1>(std::move(picture), orientation);
    case 16:
      return Orient<2>(std::move(picture), orientation);
    case 24:
      return Orient<3>(std::move(picture), orientation);
    case 32:
      return Orient<4>(std::move(picture), orientation);
    default:
      throw std::logic_error("Oriented: pixels smaller than a byte");
  }
}

}  // namespace gw
