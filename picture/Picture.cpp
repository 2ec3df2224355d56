/*
 * Stores pictures in packed pixel formats and converts them through 24-bit blue, green, red, the
 * common form for reading and drawing. RowToBgr unpacks a stored row; ToBitmap24, PictureRows and
 * DrawDecoded build on it, and DrawDecoded packs the colours again with Channel::Encode or
 * NearestEntry. Size, format, masks and stride must agree with the pixel buffer, so resizing and
 * converting fill a separate picture and move it in only when it is finished.
 */
#include "picture/Picture.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <new>
#include <utility>

#include "platform/Error.h"

namespace gw {

namespace {

// Rounds the row's bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so (72 + 31) /
// 32 = 3 words, 12 bytes.
std::size_t StrideFor(int width, int bits) { return (std::size_t(width) * std::size_t(bits) + 31) / 32 * 4; }

// One colour channel of a bit-field pixel: where its bits start and their largest value.
struct Channel {
  int shift = 0;
  std::uint32_t max = 0;

  // Mask 0x7C00 gives shift 10 and max 31. An empty mask keeps max 0, which Decode and Encode test
  // before they divide or shift.
  explicit Channel(std::uint32_t mask) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  // Scaled so that the largest value is 255, rounded, as painters of 5-bit white expect 255.
  std::uint8_t Decode(std::uint32_t pixel, std::uint32_t mask) const {
    if (max == 0) return 0;
    // 64 bits wide, because a channel of more than 24 bits times 255 would overflow 32. For 5
    // bits, 16 becomes (16 * 255 + 15) / 31 = 132.
    const std::uint64_t v = (pixel & mask) >> shift;
    return std::uint8_t((v * 255 + max / 2) / max);
  }
  std::uint32_t Encode(std::uint8_t c, std::uint32_t mask) const {
    if (max == 0) return 0;
    // Adding 127 rounds to nearest: 132 into 5 bits is (132 * 31 + 127) / 255 = 16, the value
    // Decode turns into 132. The final mask keeps a channel out of its neighbours' bits.
    const std::uint64_t v = (std::uint64_t(c) * max + 127) / 255;
    return std::uint32_t(v << shift) & mask;
  }
};

struct Channels {
  Channel red, green, blue;
  explicit Channels(const BitMasks& m) : red(m.Red), green(m.Green), blue(m.Blue) {}
};

std::uint32_t ReadLE(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void WriteLE(std::uint8_t* p, int bytes, std::uint32_t v) {
  for (int i = 0; i < bytes; ++i, v >>= 8) p[i] = std::uint8_t(v);
}

unsigned IndexAt(const std::uint8_t* row, int x, int bits) {
  if (bits == 8) return row[x];
  const std::size_t bit = std::size_t(x) * bits;
  // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
  const int shift = 8 - bits - int(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

void SetIndexAt(std::uint8_t* row, int x, int bits, unsigned index) {
  if (bits == 8) {
    row[x] = std::uint8_t(index);
    return;
  }
  const std::size_t bit = std::size_t(x) * bits;
  const int shift = 8 - bits - int(bit % 8);
  // Covers this pixel's bits alone, so the other pixels sharing the byte survive the write.
  const unsigned mask = ((1u << bits) - 1) << shift;
  row[bit / 8] = std::uint8_t((row[bit / 8] & ~mask) | ((index << shift) & mask));
}

// Nearest colour-table entry. A search costs up to 256 distance sums, and photographs repeat
// colours from pixel to pixel, so recent answers are kept in a small direct-mapped cache whose
// size does not grow with the picture.
class NearestEntry {
 public:
  // Holds the table by reference: it must outlive this object and stay unchanged, or cached
  // answers go stale.
  explicit NearestEntry(const std::vector<TColorTriple>& table) : table_(table), cache_(kSlots, kEmpty) {}

  unsigned operator()(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    const std::uint32_t key = (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
    // The product wraps at 32 bits and its top 14 bits pick one of 16384 slots. Colours that
    // collide simply replace each other, as the stored colour is compared before an entry is used.
    std::uint32_t& slot = cache_[(key * 0x9E3779B1u) >> (32 - kSlotBits)];
    if ((slot & 0xFFFFFF) != key || slot == kEmpty) slot = key | Search(b, g, r) << 24;
    return slot >> 24;
  }

 private:
  static constexpr int kSlotBits = 14;
  static constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;
  // Reads as white on entry 255, so that pair is always searched afresh: correct, only slower.
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

  // A negative distance means nothing was compared yet. The strict comparison keeps the lowest
  // index on a tie, and an empty table yields 0.
  unsigned Search(int b, int g, int r) const {
    unsigned best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < table_.size(); ++i) {
      const long db = b - table_[i].Blue, dg = g - table_[i].Green, dr = r - table_[i].Red;
      const long d = db * db + dg * dg + dr * dr;
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = unsigned(i);
      }
    }
    return best;
  }

  const std::vector<TColorTriple>& table_;
  std::vector<std::uint32_t> cache_;  // colour in the low 24 bits, its entry in the high 8
};

}  // namespace

void CheckPictureSize(std::int64_t width, std::int64_t height) {
  CheckBitmapSize(width, height);
  if (width > kMaxPictureSide || height > kMaxPictureSide) throw PictureSideTooLong(width, height, kMaxPictureSide);
}

int BitsPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::k1Bit:
      return 1;
    case PixelFormat::k4Bit:
      return 4;
    case PixelFormat::k8Bit:
      return 8;
    case PixelFormat::k16Bit:
      return 16;
    case PixelFormat::k32Bit:
      return 32;
    case PixelFormat::kDevice:
    case PixelFormat::k24Bit:
      return 24;
  }
  return 24;
}

bool IsIndexed(PixelFormat format) { return BitsPerPixel(format) <= 8; }

BitMasks DefaultMasks(PixelFormat format) {
  if (format == PixelFormat::k16Bit) return {0x7C00, 0x03E0, 0x001F};
  if (format == PixelFormat::k32Bit) return {0xFF0000, 0x00FF00, 0x0000FF};
  return {};
}

TPicture::TPicture(int width, int height, PixelFormat format, std::vector<TColorTriple> colorTable,
                   std::optional<BitMasks> masks)
    : format_(format) {
  // Must come first: the casts to std::size_t below would turn a negative side into a huge one.
  CheckPictureSize(width, height);
  const int bits = BitsPerPixel(format);
  if (IsIndexed(format)) {
    table_ = std::move(colorTable);
    // A 4-bit picture keeps at most 16 entries. A shorter table stays short, so readers must still
    // check an index against its size.
    if (table_.size() > (std::size_t(1) << bits)) table_.resize(std::size_t(1) << bits);
  }
  if (bits == 16 || bits == 32) masks_ = masks ? *masks : DefaultMasks(format);
  try {
    pixels_.resize(StrideFor(width, bits) * std::size_t(height));
  } catch (const std::bad_alloc&) {
    throw SystemError(ENOMEM);
  }
  width_ = width;
  height_ = height;
  stride_ = StrideFor(width, bits);
}

std::uint8_t* TPicture::Row(int row) {
  // With height 0 no row number passes, so an empty picture of that kind always throws here.
  if (row < 0 || row >= height_) throw Error(msg::kScanLineOutOfRange);
  return pixels_.data() + std::size_t(row) * stride_;
}

const std::uint8_t* TPicture::Row(int row) const {
  if (row < 0 || row >= height_) throw Error(msg::kScanLineOutOfRange);
  return pixels_.data() + std::size_t(row) * stride_;
}

void TPicture::RowToBgr(int row, std::uint8_t* out) const {
  const std::uint8_t* in = Row(row);
  const int bits = BitsPerPixel(format_);
  if (bits == 24) {
    // Copies the pixels without the row's padding, so out needs no more than three bytes a pixel.
    std::copy_n(in, std::size_t(width_) * 3, out);
  } else if (bits == 16 || bits == 32) {
    const Channels ch(masks_);
    const int bytes = bits / 8;
    for (int x = 0; x < width_; ++x, out += 3) {
      const std::uint32_t p = ReadLE(in + std::size_t(x) * bytes, bytes);
      out[0] = ch.blue.Decode(p, masks_.Blue);
      out[1] = ch.green.Decode(p, masks_.Green);
      out[2] = ch.red.Decode(p, masks_.Red);
    }
  } else {
    for (int x = 0; x < width_; ++x, out += 3) {
      const unsigned i = IndexAt(in, x, bits);
      const TColorTriple c = i < table_.size() ? table_[i] : TColorTriple{0, 0, 0};
      out[0] = c.Blue;
      out[1] = c.Green;
      out[2] = c.Red;
    }
  }
}

std::unique_ptr<Bitmap24> TPicture::ToBitmap24() const {
  auto bitmap = std::make_unique<Bitmap24>(width_, height_);
  for (int r = 0; r < height_; ++r) RowToBgr(r, bitmap->ScanLine(r));
  return bitmap;
}

// next_ carries the position from call to call, so a request past the bottom gets the rows that
// remain, and later ones 0.
int PictureRows::ReadRows(std::uint8_t* out, std::size_t stride, int count) {
  int n = 0;
  for (; n < count && next_ < picture_.Height(); ++n, ++next_) picture_.RowToBgr(next_, out + stride * std::size_t(n));
  return n;
}

void TPicture::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  // Starts zeroed, which supplies the new pixels. If this throws, the current picture is
  // untouched.
  TPicture next(width, height, format_, table_, masks_);
  const int bits = BitsPerPixel(format_);
  const std::size_t keepBits = std::size_t(std::min(width, width_)) * bits;
  const int keepRows = std::min(height, height_);
  for (int r = 0; r < keepRows; ++r) {
    const std::uint8_t* from = Row(r);
    std::uint8_t* to = next.Row(r);
    std::copy_n(from, keepBits / 8, to);
    if (keepBits % 8) {  // the kept pixels end inside a byte: take only their bits
      // Ten kept pixels of 1 bit are one whole byte and 2 bits: the mask's low byte is 0xC0, and
      // the dropped pixels become 0 instead of reappearing in the new area or padding.
      const unsigned mask = 0xFFu << (8 - keepBits % 8);
      to[keepBits / 8] = std::uint8_t(from[keepBits / 8] & mask);
    }
  }
  *this = std::move(next);
}

void DrawDecoded(TPicture& picture, const TPicture& decoded) {
  // Width and height change in one step: setting the width first could make a passing
  // size (new width x old height) that is larger than either picture and fail.
  TPicture result = picture.Empty() ? TPicture(decoded.Width(), decoded.Height(), PixelFormat::kDevice)
                                    : TPicture(decoded.Width(), decoded.Height(), picture.Format(),
                                               picture.ColorTable(), picture.Masks());
  const PixelFormat format = result.Format();
  const int bits = BitsPerPixel(format);
  const BitMasks masks = result.Masks();
  const Channels ch(masks);
  // Refers to result's own table, so it must not be used once result is moved away at the end.
  NearestEntry nearest(result.ColorTable());
  std::vector<std::uint8_t> bgr(std::size_t(decoded.Width()) * 3);
  for (int r = 0; r < result.Height(); ++r) {
    std::uint8_t* out = result.Row(r);
    if (bits == 24) {
      // Formats of 24 bits need no mapping, so the row is unpacked straight into its place.
      decoded.RowToBgr(r, out);
      continue;
    }
    decoded.RowToBgr(r, bgr.data());
    for (int x = 0; x < result.Width(); ++x) {
      const std::uint8_t* c = &bgr[std::size_t(x) * 3];
      if (bits == 16 || bits == 32) {
        const std::uint32_t p =
            ch.red.Encode(c[2], masks.Red) | ch.green.Encode(c[1], masks.Green) | ch.blue.Encode(c[0], masks.Blue);
        WriteLE(out + std::size_t(x) * (bits / 8), bits / 8, p);
      } else {
        // Pixels sharing a byte are set one after another, each leaving the others' bits alone.
        SetIndexAt(out, x, bits, nearest(c[0], c[1], c[2]));
      }
    }
  }
  picture = std::move(result);
}

void DrawDecoded(TPicture& picture, TPicture&& decoded) {
  const PixelFormat format = picture.Empty() ? PixelFormat::kDevice : picture.Format();
  // The buffer can be taken over only when both sides store 24 bits; any other pair is converted
  // by the overload above.
  if (BitsPerPixel(format) != 24 || BitsPerPixel(decoded.Format()) != 24) {
    DrawDecoded(picture, std::as_const(decoded));
    return;
  }
  // A photo's rows stay where the decoder wrote them: a copy of 20 megapixels measured as dear
  // as half the decode.
  decoded.format_ = format;
  picture = std::move(decoded);
}

}  // namespace gw
