#include "picture/Orientation.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// A 3-byte pixel moved as four bytes, one load and one store: the fourth byte is the next
// pixel's, read where the pixel is not the last of its row, and written where that next pixel is
// written after it by the same loop.
inline void CopyWide(const std::uint8_t* in, std::uint8_t* out) {
  std::uint32_t v;
  std::memcpy(&v, in, 4);
  std::memcpy(out, &v, 4);
}

template <int kBytes>
inline void CopyPixel(const std::uint8_t* in, std::uint8_t* out) {
  std::memcpy(out, in, kBytes);
}

// The bytes of a run in reverse order, eight at a time.
void ReverseBytes(const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, in + size - i - 8, 8);
    v = __builtin_bswap64(v);
    std::memcpy(out + i, &v, 8);
  }
  for (; i < size; ++i) out[i] = in[size - 1 - i];
}

// A stored row into a seen row, the pixels in reverse order. Pixels of one byte, and 3-byte
// pixels given red first, are the row's bytes reversed.
template <int kBytes>
void MirrorRow(const std::uint8_t* in, std::uint8_t* out, int width, bool redFirst) {
  if (width <= 0) return;
  if (kBytes == 1 || redFirst) return ReverseBytes(in, out, std::size_t(width) * kBytes);
  const std::uint8_t* last = in + std::ptrdiff_t(width - 1) * kBytes;
  if constexpr (kBytes == 3) {
    // The first pixel written is the row's last, read exactly; the last written, exactly too.
    CopyPixel<3>(last, out);
    for (int i = 1; i < width - 1; ++i) CopyWide(last - i * 3, out + i * 3);
    if (width > 1) CopyPixel<3>(in, out + std::ptrdiff_t(width - 1) * 3);
  } else {
    for (int i = 0; i < width; ++i) CopyPixel<kBytes>(last - i * kBytes, out + i * kBytes);
  }
}

inline std::uint64_t Load8(const std::uint8_t* in) {
  std::uint64_t v;
  std::memcpy(&v, in, 8);
  return v;
}

inline void Store8(std::uint8_t* out, std::uint64_t v) { std::memcpy(out, &v, 8); }

// One stored column into a stretch of one seen row (see PlaceColumns); `last`: the band's
// last column, read exactly.
template <int kBytes, int kCount>
inline void PlaceColumn(const std::uint8_t* in, std::ptrdiff_t step, int count, std::uint8_t* out, bool last) {
  if constexpr (kCount > 0) count = kCount;
  if constexpr (kBytes == 3) {
    if (!last) {
      for (int j = 0; j + 1 < count; ++j) CopyWide(in + j * step, out + j * 3);
    } else {
      for (int j = 0; j + 1 < count; ++j) CopyPixel<3>(in + j * step, out + j * 3);
    }
    CopyPixel<3>(in + std::ptrdiff_t(count - 1) * step, out + std::ptrdiff_t(count - 1) * 3);
  } else {
    for (int j = 0; j < count; ++j) CopyPixel<kBytes>(in + j * step, out + j * kBytes);
  }
}

// Two stored columns of 3-byte pixels into stretches of two seen rows, two stored rows at a
// time: each read takes a pixel of both columns (eight bytes: the columns are not the band's
// last two), each write two pixels of a stretch (eight bytes, the last two overwritten next;
// the stretch's last pair exactly). Half the reads and writes of a pixel at a time.
template <int kCount>
inline void PlaceColumnPair(const std::uint8_t* in, std::ptrdiff_t step, std::uint8_t* out0, std::uint8_t* out1) {
  static_assert(kCount >= 2 && kCount % 2 == 0);
  constexpr std::uint64_t kPixel = 0xFFFFFF;
  // Walked with one pointer: offsets of every row kept apart would not all stay in registers.
  const auto pair = [&](std::uint64_t& first, std::uint64_t& second) {
    const std::uint64_t a = Load8(in), b = Load8(in + step);
    in += 2 * step;
    first = (a & kPixel) | (b & kPixel) << 24;
    second = (a >> 24 & kPixel) | (b >> 24 & kPixel) << 24;
  };
  for (int j = 0; j + 2 < kCount; j += 2) {
    std::uint64_t first, second;
    pair(first, second);
    Store8(out0 + j * 3, first);
    Store8(out1 + j * 3, second);
  }
  std::uint64_t first, second;
  pair(first, second);
  std::memcpy(out0 + (kCount - 2) * 3, &first, 6);  // little-endian: the low six bytes
  std::memcpy(out1 + (kCount - 2) * 3, &second, 6);
}

constexpr int kLine = 64;  // bytes of a cache line

#ifdef __SSE2__
// A stretch gathered in `in` written to `out`: the cache lines it covers whole past the cache,
// where writing them would first read them from memory for nothing; the partial lines at its
// ends, which a neighbouring band writes too, as usual.
inline void StreamStretch(const std::uint8_t* in, std::uint8_t* out, int size) {
  const int head = std::min(size, int(-reinterpret_cast<std::uintptr_t>(out) & (kLine - 1)));
  std::memcpy(out, in, std::size_t(head));
  int at = head;
  for (; at + kLine <= size; at += kLine)
    for (int k = 0; k < kLine; k += 16)
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + at + k),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at + k)));
  std::memcpy(out + at, in + at, std::size_t(size - at));
}
#endif

// A band of stored rows into the seen rows' columns: each stored column becomes a stretch of
// one seen row, `count` pixels long, written from left to right. The band's rows are read a
// pixel across at a time, so the few lines they are read from stay in the cache; the seen rows
// written a little later are fetched ahead, each being on lines of its own far from the last.
// kCount, where not 0, is `count` known in advance, for a loop the compiler can lay out flat.
// Where a stretch covers whole cache lines, stretches are gathered a few at a time and their
// whole lines streamed out instead (see StreamStretch).
template <int kBytes, int kCount>
void PlaceColumns(const std::uint8_t* first, std::ptrdiff_t step, int count, int width, std::uint8_t* out0,
                  std::ptrdiff_t outStep) {
  constexpr int kAhead = 32;  // seen rows; measured: 8 fetched too late, 32 and 64 alike
  const std::ptrdiff_t stretch = std::ptrdiff_t(count) * kBytes - 1;
  const auto fetchAhead = [&](int x) {
    if (x + kAhead >= width) return;
    std::uint8_t* ahead = out0 + std::ptrdiff_t(x + kAhead) * outStep;
    __builtin_prefetch(ahead, 1);
    __builtin_prefetch(ahead + stretch, 1);
  };
  int x = 0;
#ifdef __SSE2__
  if constexpr (kBytes == 3 && kCount >= 2 && kCount % 2 == 0 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ &&
                kCount * 3 >= 2 * kLine) {
    constexpr int kGroup = 8;  // seen rows gathered at a time
    alignas(kLine) std::uint8_t tile[kGroup][kCount * 3 + 8];
    for (; x + kGroup + 1 < width; x += kGroup) {
      for (int i = 0; i < kGroup; i += 2)
        PlaceColumnPair<kCount>(first + std::ptrdiff_t(x + i) * 3, step, tile[i], tile[i + 1]);
      for (int i = 0; i < kGroup; ++i) StreamStretch(tile[i], out0 + std::ptrdiff_t(x + i) * outStep, kCount * 3);
    }
    _mm_sfence();
  }
#endif
  if constexpr (kBytes == 3 && kCount >= 2 && kCount % 2 == 0 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
    for (; x + 2 < width; x += 2) {
      fetchAhead(x);
      fetchAhead(x + 1);
      std::uint8_t* out = out0 + std::ptrdiff_t(x) * outStep;
      PlaceColumnPair<kCount>(first + std::ptrdiff_t(x) * 3, step, out, out + outStep);
    }
  }
  for (; x < width; ++x) {
    fetchAhead(x);
    PlaceColumn<kBytes, kCount>(first + std::ptrdiff_t(x) * kBytes, step, count, out0 + std::ptrdiff_t(x) * outStep,
                                x + 1 == width);
  }
}

template <int kBytes>
void PlaceBand(std::uint8_t* pixels, std::size_t rowBytes, int storedWidth, int storedHeight, bool swaps, bool mirror,
               bool flip, int firstRow, const std::uint8_t* band, std::size_t stride, int count, bool redFirst) {
  const auto rowStep = std::ptrdiff_t(rowBytes);
  if (!swaps) {
    for (int i = 0; i < count; ++i) {
      const int y = firstRow + i;
      const std::uint8_t* in = band + std::ptrdiff_t(i) * std::ptrdiff_t(stride);
      std::uint8_t* out = pixels + std::ptrdiff_t(flip ? storedHeight - 1 - y : y) * rowStep;
      if (mirror)
        MirrorRow<kBytes>(in, out, storedWidth, redFirst);
      else
        std::memcpy(out, in, std::size_t(storedWidth) * kBytes);
    }
    return;
  }
  // The band's stored rows make seen columns firstRow.. (or, counted from the bottom, the
  // same number of columns ending at storedHeight - 1 - firstRow); the band row read first is
  // the one that lands in the leftmost of them.
  const int column = flip ? storedHeight - firstRow - count : firstRow;
  const std::ptrdiff_t step = flip ? -std::ptrdiff_t(stride) : std::ptrdiff_t(stride);
  const std::uint8_t* first = flip ? band + std::ptrdiff_t(count - 1) * std::ptrdiff_t(stride) : band;
  std::uint8_t* out0 = pixels + std::ptrdiff_t(column) * kBytes;
  if (mirror) out0 += std::ptrdiff_t(storedWidth - 1) * rowStep;
  const std::ptrdiff_t outStep = mirror ? -rowStep : rowStep;
  if (count == kTurnBandRows)
    PlaceColumns<kBytes, kTurnBandRows>(first, step, count, storedWidth, out0, outStep);
  else
    PlaceColumns<kBytes, 0>(first, step, count, storedWidth, out0, outStep);
}

}  // namespace

TurnedRows::TurnedRows(TPicture& seen, Orientation orientation)
    : pixels_(seen.Empty() ? nullptr : seen.Row(0)),
      rowBytes_(seen.RowBytes()),
      storedWidth_(SwapsSides(orientation) ? seen.Height() : seen.Width()),
      storedHeight_(SwapsSides(orientation) ? seen.Width() : seen.Height()),
      bytes_(BitsPerPixel(seen.Format()) / 8),
      swaps_(RulesOf(orientation).swapsSides),
      mirror_(RulesOf(orientation).mirrors),
      flip_(RulesOf(orientation).flips) {
  if (bytes_ != 1 && bytes_ != 3) throw std::logic_error("TurnedRows: neither 8 nor 24 bits a pixel");
}

void TurnedRows::Place(int firstRow, const std::uint8_t* band, std::size_t stride, int count, bool redFirst) const {
  if (count <= 0 || !pixels_) return;
  if (firstRow < 0 || count > storedHeight_ - firstRow) throw std::logic_error("TurnedRows: rows out of range");
  if (redFirst && !(mirror_ && !swaps_ && bytes_ == 3)) throw std::logic_error("TurnedRows: red first, not reversed");
  if (bytes_ == 3)
    PlaceBand<3>(pixels_, rowBytes_, storedWidth_, storedHeight_, swaps_, mirror_, flip_, firstRow, band, stride, count,
                 redFirst);
  else
    PlaceBand<1>(pixels_, rowBytes_, storedWidth_, storedHeight_, swaps_, mirror_, flip_, firstRow, band, stride, count,
                 false);
}

int TurnedRows::BandRows(int row) const {
  if (!swaps_) return kTurnBandRows;
  // Up to the next multiple of kTurnBandRows seen columns: counted from the left, the band's
  // seen columns end there; flipped, counted from the right, the band's first seen column is one.
  const int rest = (flip_ ? storedHeight_ - row : kTurnBandRows - row % kTurnBandRows) % kTurnBandRows;
  return rest > 0 ? rest : kTurnBandRows;
}

Orientation ExifOrientation(const std::uint8_t* tiff, std::size_t size) {
  if (size < 8) return Orientation::kUpright;
  const std::string_view order(reinterpret_cast<const char*>(tiff), 2);
  if (order != "II" && order != "MM") return Orientation::kUpright;
  const TiffBytes t{tiff, size, order == "MM"};
  if (t.U16(2) != 42) return Orientation::kUpright;
  const std::uint64_t directory = t.U32(4);
  if (directory + 2 > size) return Orientation::kUpright;
  const std::uint32_t entries = t.U16(std::size_t(directory));
  for (std::uint64_t i = 0, at = directory + 2; i < entries && at + 12 <= size; ++i, at += 12) {
    if (t.U16(std::size_t(at)) != kOrientationTag) continue;
    const std::uint32_t type = t.U16(std::size_t(at) + 2);
    if (t.U32(std::size_t(at) + 4) != 1) return Orientation::kUpright;
    const std::uint32_t value = type == kShort  ? t.U16(std::size_t(at) + 8)
                                : type == kLong ? t.U32(std::size_t(at) + 8)
                                                : 0;
    return OrientationOfTag(value);
  }
  return Orientation::kUpright;
}

Orientation JpegOrientation(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint8_t kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA, kApp1 = 0xE1;
  if (size < 2 || data[0] != 0xFF || data[1] != kStartOfImage) return Orientation::kUpright;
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
  return Orientation::kUpright;
}

}  // namespace gw
