// The picture shown in the picture pane: a size, a pixel format, a colour table for the
// indexed formats, and the pixels as the format stores them. A value type; copies are deep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "colour/ColorConv.h"
#include "platform/Bitmap24.h"
#include "platform/LargeMemory.h"
#include "platform/RowSource.h"

namespace gw {

// kDevice is the display's own format. This program always runs on a full-colour display,
// so it stores 24-bit BGR pixels like k24Bit; it is kept apart because it is what a picture
// becomes when nothing fixed its format (a run-length-encoded file, a JPEG drawn on nothing).
// The longest side a picture may have. Each pixel row becomes a line of text, and every line
// costs the text pane its own bookkeeping besides its characters: a file declaring a picture
// one pixel wide (or none) and hundreds of millions of rows high would pass the limit on
// pixels and still exhaust memory at the first conversion. No JPEG can be taller or wider.
inline constexpr int kMaxPictureSide = 1 << 16;

// Throws the out-of-memory System Error for a picture size beyond the largest bitmap or the
// longest side; "Bitmap image is not valid" for a negative one.
void CheckPictureSize(std::int64_t width, std::int64_t height);

enum class PixelFormat { kDevice, k1Bit, k4Bit, k8Bit, k16Bit, k24Bit, k32Bit };

int BitsPerPixel(PixelFormat format);
bool IsIndexed(PixelFormat format);  // 1, 4 and 8 bits: pixels are colour-table indices

// Which bits of a 16- or 32-bit pixel hold each channel.
struct BitMasks {
  std::uint32_t Red = 0;
  std::uint32_t Green = 0;
  std::uint32_t Blue = 0;
  friend bool operator==(const BitMasks&, const BitMasks&) = default;
};

// 5-5-5 for 16 bits, 8-8-8 for 32 bits; all zero for the other formats.
BitMasks DefaultMasks(PixelFormat format);

class TPicture {
 public:
  TPicture() = default;  // empty, 0 x 0

  // All pixels start as zero bytes. The colour table is kept only for indexed formats, and
  // only as many entries as the format can index; masks only for 16 and 32 bits (default
  // masks where none are given). Fails as CheckPictureSize, before allocating anything.
  TPicture(int width, int height, PixelFormat format, std::vector<TColorTriple> colorTable = {},
           std::optional<BitMasks> masks = std::nullopt);

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  const std::vector<TColorTriple>& ColorTable() const { return table_; }
  const BitMasks& Masks() const { return masks_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // Pixel rows as the format packs them (bits from the most significant end, 16- and 32-bit
  // values little-endian, 24 bits as blue, green, red), row 0 at the top, each row padded to
  // 4 bytes. Fails with "Scan line index out of range" outside the rows.
  std::size_t RowBytes() const { return stride_; }
  std::uint8_t* Row(int row);
  const std::uint8_t* Row(int row) const;

  // One row as 24-bit blue, green, red into out (3 x Width() bytes): indices through the
  // colour table (indices past its end give black), bit fields scaled to full range.
  void RowToBgr(int row, std::uint8_t* out) const;

  // The working bitmap: every pixel as 24-bit colour.
  std::unique_ptr<Bitmap24> ToBitmap24() const;

  // Changes the size keeping format, table and the pixels inside both sizes; new pixels are 0.
  void SetSize(int width, int height);

 private:
  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::kDevice;
  std::vector<TColorTriple> table_;
  BitMasks masks_;
  std::size_t stride_ = 0;
  std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>> pixels_;

  friend void DrawDecoded(TPicture& picture, TPicture&& decoded);
};

// The picture's rows as 24-bit colour, as ToBitmap24 gives them, read a few at a time: a
// conversion of a large picture needs no second copy of it. The picture must not change while
// its rows are read.
class PictureRows : public RowSource {
 public:
  explicit PictureRows(const TPicture& picture, int firstRow = 0) : picture_(picture), next_(firstRow) {}
  int Width() const override { return picture_.Width(); }
  int Height() const override { return picture_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override;
  // The rows are all in memory: a second reader reads the lower half as fast as the first
  // reads the upper one, which makes a shrunk conversion of a large picture (a live change
  // in the window) take about half as long on two cores.
  bool CanSplit() const override { return true; }
  double SplitFraction() const override { return SplitFractionOf(std::int64_t(picture_.Width()) * picture_.Height()); }
  // The same for a picture of this many pixels, before it is decoded.
  static double SplitFractionOf(std::int64_t pixels) { return pixels >= kSplitPixels ? 0.5 : 0.0; }
  std::unique_ptr<RowSource> RowsFrom(int row) override { return std::make_unique<PictureRows>(picture_, row); }
  // Below this many pixels a second thread costs more than it saves.
  static constexpr std::int64_t kSplitPixels = std::int64_t(1) << 20;

 private:
  const TPicture& picture_;
  int next_ = 0;
};

// Draws a decoded picture onto the picture so that it covers it whole. An empty picture
// becomes the display's format with the decoded colours unchanged; otherwise the picture
// keeps its format and table and each colour is mapped to them: for indexed formats the
// table entry nearest in RGB (least squared distance, the lowest index on a tie), for bit
// fields each channel rounded to the nearest value its bits can hold. On failure the
// picture is left as it was.
void DrawDecoded(TPicture& picture, const TPicture& decoded);
// The same, taking the decoded pixels over where they need no change (24 bits onto 24 bits).
void DrawDecoded(TPicture& picture, TPicture&& decoded);

}  // namespace gw
