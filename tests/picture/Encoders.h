// Pictures written in the test itself, so that each case says exactly what its file holds: RGBA
// pixels encoded as JPEG (with or without an EXIF orientation), PNG, lossless or lossy WebP.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace gw::test {

struct RgbaPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // red, green, blue, alpha per pixel, rows top to bottom
  std::uint8_t* At(int x, int y) { return &rgba[(std::size_t(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

using Bytes = std::vector<std::uint8_t>;

// The APP1 payload of an EXIF block that holds one orientation entry (after `entriesBefore`
// other entries), in either byte order, of type SHORT (3) or LONG (4).
Bytes ExifWithOrientation(std::uint32_t orientation, bool bigEndian = false, std::uint16_t type = 3,
                          int entriesBefore = 0);

// Quality 100, 4:4:4, so that flat blocks keep their colour within a few levels. `app1` is
// written as an APP1 segment after the JFIF one.
Bytes EncodeJpeg(const RgbaPixels& pixels, const std::optional<Bytes>& app1 = std::nullopt);
Bytes EncodePng(const RgbaPixels& pixels);
Bytes EncodeWebpLossless(const RgbaPixels& pixels);
Bytes EncodeWebpLossy(const RgbaPixels& pixels);  // alpha dropped

}  // namespace gw::test
