#include "picture/BmpReader.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/Error.h"

namespace gw {

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
constexpr std::uint64_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12, kInfoHeaderBytes = 40, kMasksInHeaderBytes = 52;

[[noreturn]] void NotValid() { throw Error(msg::kBitmapNotValid); }
[[noreturn]] void ReadError() { throw Error(msg::kStreamRead); }

std::uint32_t U16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

PixelFormat FormatFor(std::uint32_t bits) {
  switch (bits) {
    case 1:
      return PixelFormat::k1Bit;
    case 4:
      return PixelFormat::k4Bit;
    case 8:
      return PixelFormat::k8Bit;
    case 16:
      return PixelFormat::k16Bit;
    case 24:
      return PixelFormat::k24Bit;
    case 32:
      return PixelFormat::k32Bit;
  }
  NotValid();
}

// What the headers say, checked.
struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows, always >= 0
  bool topDown = false;
  std::uint32_t bits = 0;
  std::uint32_t compression = kRgb;
  BitMasks masks;
  std::vector<TColorTriple> table;
  std::uint64_t pixelsAt = 0;
};

Layout ReadLayout(const std::uint8_t* d, std::uint64_t size) {
  if (size < kFileHeaderBytes) ReadError();
  if (d[0] != 'B' || d[1] != 'M') NotValid();
  const std::uint64_t offBits = U32(d + 10);
  if (size < kFileHeaderBytes + 4) ReadError();
  const std::uint32_t headerBytes = U32(d + kFileHeaderBytes);
  if (headerBytes != kCoreHeaderBytes && headerBytes < kInfoHeaderBytes) NotValid();
  const std::uint64_t headerEnd = kFileHeaderBytes + headerBytes;
  if (size < headerEnd) ReadError();

  const std::uint8_t* h = d + kFileHeaderBytes;
  const bool core = headerBytes == kCoreHeaderBytes;
  Layout l;
  std::uint32_t planes = 0, colorsUsed = 0;
  std::int64_t height = 0;
  if (core) {
    l.width = U16(h + 4);
    height = U16(h + 6);
    planes = U16(h + 8);
    l.bits = U16(h + 10);
  } else {
    l.width = std::int32_t(U32(h + 4));
    height = std::int32_t(U32(h + 8));
    planes = U16(h + 12);
    l.bits = U16(h + 14);
    l.compression = U32(h + 16);
    colorsUsed = U32(h + 32);
  }
  if (planes != 1) NotValid();
  const bool supported = (l.compression == kRgb && l.bits != 0) ||
                         (l.compression == kBitFields && (l.bits == 16 || l.bits == 32)) ||
                         (l.compression == kRle8 && l.bits == 8) || (l.compression == kRle4 && l.bits == 4);
  if (!supported) NotValid();
  const PixelFormat format = FormatFor(l.bits);
  l.topDown = height < 0;
  l.height = height < 0 ? -height : height;
  if (l.width < 0 || l.height > INT_MAX) NotValid();

  std::uint64_t masksEnd = headerEnd;
  if (l.compression == kBitFields) {
    const std::uint8_t* m = h + kInfoHeaderBytes;
    if (headerBytes < kMasksInHeaderBytes) {
      m = d + headerEnd;
      masksEnd += 12;
      if (size < masksEnd) ReadError();
    }
    l.masks = {U32(m), U32(m + 4), U32(m + 8)};
  } else {
    l.masks = DefaultMasks(format);
  }

  // Truecolour files may carry a table too; it is skipped all the same.
  const std::uint64_t entries =
      core ? (l.bits <= 8 ? 1u << l.bits : 0) : (colorsUsed ? colorsUsed : (l.bits <= 8 ? 1u << l.bits : 0));
  const std::uint64_t entryBytes = core ? 3 : 4;
  const std::uint64_t tableEnd = masksEnd + entries * entryBytes;
  if (size < tableEnd) ReadError();
  if (l.bits <= 8) {
    const std::uint64_t kept = std::min<std::uint64_t>(entries, 1u << l.bits);
    for (std::uint64_t i = 0; i < kept; ++i) {
      const std::uint8_t* e = d + masksEnd + i * entryBytes;
      l.table.push_back({e[0], e[1], e[2]});
    }
  }

  // The header's data offset is honoured where it points past the headers into the file:
  // writers that leave a gap before the pixels, or write a short table, place them there.
  // Otherwise the pixels are taken to follow the table.
  l.pixelsAt = offBits >= masksEnd && offBits < size ? offBits : tableEnd;
  return l;
}

void ReadUncompressed(const Layout& l, const std::uint8_t* d, std::uint64_t size, TPicture& picture) {
  const std::uint64_t stride = picture.RowBytes();
  for (std::int64_t i = 0; i < l.height; ++i) {
    const std::uint64_t from = l.pixelsAt + std::uint64_t(i) * stride;
    if (from >= size) break;  // rows the file does not reach stay 0
    const int row = int(l.topDown ? i : l.height - 1 - i);
    std::copy_n(d + from, std::min(stride, size - from), picture.Row(row));
  }
}

// Run-length data, drawn into a full-colour picture that starts black: pixels the codes skip
// or never reach stay black, and runs or moves that leave the picture are cut off at its edge.
void ReadRunLength(const Layout& l, const std::uint8_t* d, std::uint64_t size, TPicture& picture) {
  const bool four = l.compression == kRle4;
  std::int64_t x = 0, y = 0;
  const auto put = [&](std::int64_t at, unsigned index) {
    if (at >= l.width || y >= l.height) return;
    // Indices past the table's end are black, like the skipped pixels.
    const TColorTriple c = index < l.table.size() ? l.table[index] : TColorTriple{0, 0, 0};
    std::uint8_t* p = picture.Row(int(l.topDown ? y : l.height - 1 - y)) + at * 3;
    p[0] = c.Blue;
    p[1] = c.Green;
    p[2] = c.Red;
  };
  std::uint64_t p = l.pixelsAt;
  while (p + 2 <= size && y < l.height) {
    const unsigned count = d[p], value = d[p + 1];
    p += 2;
    if (count > 0) {
      const std::int64_t end = std::min<std::int64_t>(x + count, l.width);
      for (std::int64_t k = x; k < end; ++k) put(k, four ? ((k - x) % 2 ? value & 15 : value >> 4) : value);
      x += count;
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (p + 2 > size) break;
      x += d[p];
      y += d[p + 1];
      p += 2;
    } else {
      const std::uint64_t bytes = four ? (value + 1) / 2 : value;
      for (unsigned k = 0; k < value; ++k) {
        const std::uint64_t at = p + (four ? k / 2 : k);
        if (at >= size) break;
        put(x + k, four ? (k % 2 ? d[at] & 15 : d[at] >> 4) : d[at]);
      }
      x += value;
      p += bytes + (bytes & 1);  // absolute runs are padded to whole 16-bit words
    }
  }
}

}  // namespace

TPicture ReadBmp(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  const Layout l = ReadLayout(data, size);
  const bool runLength = l.compression == kRle8 || l.compression == kRle4;
  // The picture checks the size against the largest bitmap before it allocates.
  TPicture picture(int(l.width), int(l.height), runLength ? PixelFormat::kDevice : FormatFor(l.bits),
                   runLength ? std::vector<TColorTriple>{} : l.table, l.masks);
  if (runLength)
    ReadRunLength(l, data, size, picture);
  else
    ReadUncompressed(l, data, size, picture);
  return picture;
}

}  // namespace gw
