#include "convert/Shrink.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>

#include "platform/Error.h"

namespace gw {

namespace {

// Sizes and block boundaries are formed from a whole number and a double step in extended
// precision and truncated from there: rounding them to double first would move boundaries
// where the exact value is a whole number (a 7 % step of 14.285714285714285 puts 7 blocks
// in 100 columns only because 7 * step stays just below 100).
std::int64_t TruncCount(long double value) {
  constexpr long double kFar = 1e15L;  // beyond any bitmap; keeps the conversion defined
  return value >= kFar ? std::int64_t(kFar) : std::int64_t(value);
}

std::int64_t Boundary(std::int64_t index, double step) {
  if (index == 0) return 0;  // also for an infinite step, whose blocks are never reached
  return TruncCount(static_cast<long double>(index) * static_cast<long double>(step));
}

// Division by a fixed whole number as a multiply and shift: exact for every dividend below
// 2^24 and divisor up to 2^24, which covers every block sum of the narrow path.
struct Divider {
  std::uint64_t mul = 1;
  int shift = 0;
  explicit Divider(std::uint32_t d) {
    int l = 0;
    while ((std::uint64_t(1) << l) < d) ++l;
    shift = 24 + l;
    mul = ((std::uint64_t(1) << shift) / d) + 1;
  }
  std::uint32_t operator()(std::uint32_t x) const { return std::uint32_t((x * mul) >> shift); }
};

}  // namespace

std::int64_t ShrunkLength(std::int64_t length, double ratio) {
  const double step = 1.0 / ratio;
  return TruncCount(static_cast<long double>(length) / static_cast<long double>(step));
}

RowShrinker::RowShrinker(int sourceWidth, int sourceHeight, double horizontalRatio, double verticalRatio)
    : sourceHeight_(sourceHeight) {
  if (sourceWidth < 0 || sourceHeight < 0) throw Error(msg::kBitmapNotValid);
  for (double ratio : {horizontalRatio, verticalRatio})
    if (!std::isfinite(ratio) || ratio < 0.0) throw Error(msg::kInvalidShrinkRatio);
  if (horizontalRatio == 0.0 || verticalRatio == 0.0) throw Error(msg::kFloatDivByZero);
  stepH_ = 1.0 / horizontalRatio;
  stepV_ = 1.0 / verticalRatio;

  const std::int64_t width = ShrunkLength(sourceWidth, horizontalRatio);
  const std::int64_t height = ShrunkLength(sourceHeight, verticalRatio);
  if (width > INT_MAX || height > INT_MAX) throw SystemError(ENOMEM);
  CheckBitmapSize(width, height, "The picture as shrunk");
  // The result's first two rows are looked up before any pixel is made.
  if (height < 2) throw Error(msg::kScanLineOutOfRange);
  // A step below 1 makes the first block hold no pixel at all.
  if (width > 0 && (stepH_ < 1.0 || stepV_ < 1.0)) throw Error(msg::kDivByZero);
  outWidth_ = int(width);
  outHeight_ = int(height);
  Prepare(sourceWidth);
}

// Formed as a ratio's step is, 1 / (count / length): where count / length is a whole percent
// p / 100, the ratio is the same double as p / 100.0 and so is the step, and the blocks are
// that percent's to the pixel.
double ExactStep(std::int64_t length, std::int64_t count) { return 1.0 / (double(count) / double(length)); }

RowShrinker::RowShrinker(int sourceWidth, int sourceHeight, double horizontalRatio, double verticalRatio, int columns,
                         int rows)
    : sourceHeight_(sourceHeight) {
  if (columns <= 0 && rows <= 0) {
    *this = RowShrinker(sourceWidth, sourceHeight, horizontalRatio, verticalRatio);
    return;
  }
  if (sourceWidth < 0 || sourceHeight < 0) throw Error(msg::kBitmapNotValid);
  // A side by its ratio fails as the ratio's shrink does; a side by its count cannot fail.
  const auto side = [](int length, double ratio, int count, double& step) -> std::int64_t {
    if (count > 0) {
      const int n = std::min(count, length);
      step = n > 0 ? ExactStep(length, n) : 1.0;
      return n;
    }
    if (!std::isfinite(ratio) || ratio < 0.0) throw Error(msg::kInvalidShrinkRatio);
    if (ratio == 0.0) throw Error(msg::kFloatDivByZero);
    step = 1.0 / ratio;
    return ShrunkLength(length, ratio);
  };
  const std::int64_t width = side(sourceWidth, horizontalRatio, columns, stepH_);
  const std::int64_t height = side(sourceHeight, verticalRatio, rows, stepV_);
  if (width > INT_MAX || height > INT_MAX) throw SystemError(ENOMEM);
  CheckBitmapSize(width, height, "The picture as shrunk");
  // Only a side by its ratio keeps the ratio shrink's rule of at least two rows.
  if (rows <= 0 && height < 2) throw Error(msg::kScanLineOutOfRange);
  if (width > 0 && (stepH_ < 1.0 || stepV_ < 1.0)) throw Error(msg::kDivByZero);
  outWidth_ = int(width);
  outHeight_ = int(height);
  Prepare(sourceWidth);
}

void RowShrinker::Prepare(int sourceWidth) {
  blockStart_.resize(std::size_t(outWidth_) + 1);
  for (int x = 0; x <= outWidth_; ++x) blockStart_[x] = int(std::min<std::int64_t>(Boundary(x, stepH_), sourceWidth));
  rowsNeeded_ = int(std::min<std::int64_t>(Boundary(outHeight_, stepV_), sourceHeight_));
  bandEnd_ = int(std::min<std::int64_t>(Boundary(1, stepV_), sourceHeight_));

  // A block spans at most trunc(step) + 1 pixels each way; with ratios of 1 % or more the
  // column sums fit 16 bits and the block sums 24 bits, which the fast divider needs.
  const double maxRows = std::floor(stepV_) + 1.0;
  const double maxCols = std::floor(stepH_) + 1.0;
  narrowSums_ = maxRows * 255.0 <= 65535.0 && maxRows * maxCols * 255.0 < 16777216.0;
  const std::size_t sumCount = std::size_t(blockStart_[outWidth_]) * 3;
  if (narrowSums_)
    sums16_.assign(sumCount, 0);
  else
    sums64_.assign(sumCount, 0);
  outRow_.assign(std::size_t(outWidth_) * 3, 0);
}

bool RowShrinker::SampleCells(int gridWidth, int gridHeight) {
  if (gridWidth <= 0 || gridHeight <= 0 || outWidth_ == 0) return false;
  if (stepH_ < gridWidth || stepV_ < gridHeight) return false;
  for (int x = 0; x < outWidth_; ++x)
    if (blockStart_[x + 1] - blockStart_[x] < gridWidth) return false;
  for (int y = 0; y < outHeight_; ++y)
    if (FirstSourceRow(y + 1) - FirstSourceRow(y) < gridHeight) return false;
  gridWidth_ = gridWidth;
  gridHeight_ = gridHeight;
  subColumn_.assign(std::size_t(blockStart_[outWidth_]), 0);
  subWidth_.assign(std::size_t(outWidth_) * std::size_t(gridWidth), 0);
  for (int x = 0; x < outWidth_; ++x) {
    const int c0 = blockStart_[x];
    const int w = blockStart_[x + 1] - c0;
    for (int i = 0; i < gridWidth; ++i) {
      const std::uint32_t sub = std::uint32_t(x) * std::uint32_t(gridWidth) + std::uint32_t(i);
      const int from = c0 + int(std::int64_t(i) * w / gridWidth);
      const int to = c0 + int(std::int64_t(i + 1) * w / gridWidth);
      for (int c = from; c < to; ++c) subColumn_[std::size_t(c)] = sub;
      subWidth_[sub] = std::uint32_t(to - from);
    }
  }
  subSums_.assign(subWidth_.size(), 0);
  samples_.assign(subWidth_.size() * std::size_t(gridHeight), 0);
  return true;
}

void RowShrinker::SampleRow(int r, const std::uint8_t* row) {
  const int bandRows = bandEnd_ - bandStart_;
  const auto subBoundary = [&](int j) { return bandStart_ + int(std::int64_t(j) * bandRows / gridHeight_); };
  if (r == bandStart_) {
    subRow_ = 0;
    subStart_ = r;
    subEnd_ = subBoundary(1);
  }
  std::uint64_t* sums = subSums_.data();
  const std::uint32_t* sub = subColumn_.data();
  const std::size_t columns = subColumn_.size();
  for (std::size_t c = 0; c < columns; ++c, row += 3) sums[sub[c]] += 11u * row[0] + 59u * row[1] + 30u * row[2];
  if (r + 1 < subEnd_) return;
  // The sub-row is complete: its means go to their place in every block's samples.
  const std::uint64_t rows = std::uint64_t(subEnd_ - subStart_);
  const std::size_t cellSize = std::size_t(gridWidth_) * std::size_t(gridHeight_);
  for (std::size_t s = 0; s < subSums_.size(); ++s) {
    const std::size_t block = s / std::size_t(gridWidth_), i = s % std::size_t(gridWidth_);
    samples_[block * cellSize + std::size_t(subRow_) * std::size_t(gridWidth_) + i] =
        std::uint8_t(subSums_[s] / (100 * rows * subWidth_[s]));
    subSums_[s] = 0;
  }
  ++subRow_;
  subStart_ = subEnd_;
  subEnd_ = subBoundary(subRow_ + 1);
}

void RowShrinker::PushRow(const std::uint8_t* row, const RowSink& emit) {
  const int r = nextSource_++;
  if (nextOut_ < outHeight_ && r >= bandStart_ && r < bandEnd_) {
    if (narrowSums_)
      Accumulate(sums16_, r == bandStart_, row);
    else
      Accumulate(sums64_, r == bandStart_, row);
    if (gridWidth_ > 0) SampleRow(r, row);
  }
  EmitFinishedRows(emit);
}

int RowShrinker::FirstSourceRow(int outRow) const {
  return int(std::min<std::int64_t>(Boundary(outRow, stepV_), sourceHeight_));
}

void RowShrinker::StartAt(int outRow) {
  nextOut_ = outRow;
  nextSource_ = bandStart_ = FirstSourceRow(outRow);
  bandEnd_ = FirstSourceRow(outRow + 1);
}

template <class Sum>
void RowShrinker::Accumulate(std::vector<Sum>& sums, bool firstOfBand, const std::uint8_t* row) {
  Sum* s = sums.data();
  const std::size_t n = sums.size();
  if (firstOfBand) {
    for (std::size_t i = 0; i < n; ++i) s[i] = row[i];
  } else {
    for (std::size_t i = 0; i < n; ++i) s[i] = Sum(s[i] + row[i]);
  }
}

void RowShrinker::EmitFinishedRows(const RowSink& emit) {
  while (nextOut_ < outHeight_ && bandEnd_ <= nextSource_) {
    const int bandRows = bandEnd_ - bandStart_;
    if (narrowSums_)
      Reduce(sums16_, bandRows);
    else
      Reduce(sums64_, bandRows);
    emit(nextOut_, outRow_.data());
    ++nextOut_;
    bandStart_ = bandEnd_;
    bandEnd_ = int(std::min<std::int64_t>(Boundary(std::int64_t(nextOut_) + 1, stepV_), sourceHeight_));
  }
}

namespace {

// Averages one band of 16-bit column sums into result pixels. Blocks are trunc(step) or
// trunc(step) + 1 columns wide; K > 0 is trunc(step) known at compile time, so the common
// blocks are summed by a loop the compiler unrolls.
template <int K>
void ReduceNarrow(const std::uint16_t* s, const std::vector<int>& blockStart, int outWidth, int narrow, int bandRows,
                  std::uint8_t* out) {
  const Divider byNarrow(std::uint32_t(narrow * bandRows));
  const Divider byWide(std::uint32_t((narrow + 1) * bandRows));
  for (int x = 0; x < outWidth; ++x) {
    const int c0 = blockStart[x];
    const int w = blockStart[x + 1] - c0;
    const std::uint16_t* p = s + 3 * c0;
    std::uint32_t b = 0, g = 0, r = 0;
    if (K > 0 && w == K) {
      for (int k = 0; k < K; ++k) b += p[3 * k], g += p[3 * k + 1], r += p[3 * k + 2];
    } else {
      for (int k = 0; k < w; ++k) b += p[3 * k], g += p[3 * k + 1], r += p[3 * k + 2];
    }
    const Divider& div = w == narrow ? byNarrow : w == narrow + 1 ? byWide : Divider(std::uint32_t(w * bandRows));
    out[3 * x] = std::uint8_t(div(b));
    out[3 * x + 1] = std::uint8_t(div(g));
    out[3 * x + 2] = std::uint8_t(div(r));
  }
}

}  // namespace

template <class Sum>
void RowShrinker::Reduce(const std::vector<Sum>& sums, int bandRows) {
  if (outWidth_ == 0) return;  // rows of no pixel, whose bands may even be empty
  std::uint8_t* out = outRow_.data();
  if constexpr (sizeof(Sum) == 2) {
    const int narrow = int(stepH_);
    switch (narrow) {
      case 1:
        return ReduceNarrow<1>(sums.data(), blockStart_, outWidth_, narrow, bandRows, out);
      case 2:
        return ReduceNarrow<2>(sums.data(), blockStart_, outWidth_, narrow, bandRows, out);
      case 3:
        return ReduceNarrow<3>(sums.data(), blockStart_, outWidth_, narrow, bandRows, out);
      case 4:
        return ReduceNarrow<4>(sums.data(), blockStart_, outWidth_, narrow, bandRows, out);
      default:
        return ReduceNarrow<0>(sums.data(), blockStart_, outWidth_, narrow, bandRows, out);
    }
  } else {
    const Sum* s = sums.data();
    for (int x = 0; x < outWidth_; ++x) {
      std::uint64_t b = 0, g = 0, r = 0;
      for (int c = blockStart_[x]; c < blockStart_[x + 1]; ++c) {
        b += s[3 * c];
        g += s[3 * c + 1];
        r += s[3 * c + 2];
      }
      const std::uint64_t n = std::uint64_t(blockStart_[x + 1] - blockStart_[x]) * std::uint64_t(bandRows);
      out[3 * x] = std::uint8_t(b / n);
      out[3 * x + 1] = std::uint8_t(g / n);
      out[3 * x + 2] = std::uint8_t(r / n);
    }
  }
}

std::unique_ptr<Bitmap24> Shrink(std::unique_ptr<Bitmap24> bitmap, double horizontalRatio, double verticalRatio) {
  if (!bitmap) throw Error(msg::kBitmapNotValid);
  RowShrinker shrinker(bitmap->Width(), bitmap->Height(), horizontalRatio, verticalRatio);
  auto result = std::make_unique<Bitmap24>(shrinker.OutWidth(), shrinker.OutHeight());
  const std::size_t rowBytes = result->RowBytes();
  const RowShrinker::RowSink copy = [&](int y, const std::uint8_t* row) {
    std::copy_n(row, rowBytes, result->ScanLine(y));
  };
  for (int r = 0; !shrinker.Done(); ++r) shrinker.PushRow(bitmap->ScanLine(r), copy);
  return result;
}

}  // namespace gw
