// Box-average shrinking of a 24-bit bitmap by separate horizontal and vertical ratios.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Bitmap24.h"

namespace gw {

// Shrinks a picture that arrives one source row at a time, top to bottom, and hands out each
// result row as soon as its block of source rows is complete. It holds only one row of
// column sums, so a picture far larger than memory allows can be shrunk band by band.
//
// The steps are 1 / ratio rounded to double; every size and block boundary is the extended
// precision product (or quotient) of a whole number and a step, truncated, so the blocks are
// exactly those of `Shrink`. Each result pixel is the average of its block, remainder dropped.
//
// The constructor fails as `Shrink` does, before any pixel is computed:
//  - a negative, NaN or infinite ratio: kInvalidShrinkRatio;
//  - a ratio of 0: "Floating point division by zero";
//  - a result too large to hold: the out-of-memory System Error;
//  - a result of fewer than two rows: "Scan line index out of range";
//  - a ratio above 1 with at least one result pixel (its first block is empty): "Division by zero".
class RowShrinker {
 public:
  // Receives result row y (OutWidth() pixels, blue, green, red) once it is complete.
  using RowSink = std::function<void(int y, const std::uint8_t* row)>;

  RowShrinker(int sourceWidth, int sourceHeight, double horizontalRatio, double verticalRatio);

  // A side whose count is above 0 is shrunk to exactly that many pixels (at most its source
  // length: nothing is enlarged), with a step of source length / count rounded to double and
  // the same extended-precision block boundaries as a ratio's step, so that a count whose step
  // equals a whole percent's step gives that percent's blocks. Such a side may have a step
  // above 100 and may be one pixel long. A side of count 0 goes by its ratio, as above.
  RowShrinker(int sourceWidth, int sourceHeight, double horizontalRatio, double verticalRatio, int columns, int rows);

  int OutWidth() const { return outWidth_; }
  int OutHeight() const { return outHeight_; }
  // The source rows that contribute; rows below them may be pushed and are ignored.
  int RowsNeeded() const { return rowsNeeded_; }
  // True once every result row has been handed out.
  bool Done() const { return nextOut_ == outHeight_; }

  // Before any row is pushed: also sample every block at a grid of `gridWidth` x `gridHeight`
  // sub-blocks, each the mean grey level of its pixels (30 R + 59 G + 11 B over 100, the
  // remainder dropped). Sub-block i of a block of w columns starting at c0 spans columns
  // c0 + i * w / gridWidth up to c0 + (i + 1) * w / gridWidth, and likewise down. Only where
  // every block is at least the grid each way, so that no sub-block is empty; returns whether
  // it samples.
  bool SampleCells(int gridWidth, int gridHeight);
  // While a result row is handed out, when sampling: its OutWidth() blocks' samples, each
  // gridWidth x gridHeight grey levels row by row, one block after another.
  const std::uint8_t* CellSamples() const { return samples_.data(); }
  std::size_t CellSampleBytes() const { return samples_.size(); }

  // `row` holds the next source row (sourceWidth pixels, blue, green, red).
  void PushRow(const std::uint8_t* row, const RowSink& emit);

  // The first source row of result row `outRow`, for 0 <= outRow <= OutHeight().
  int FirstSourceRow(int outRow) const;
  // Before any row is pushed: the result rows before `outRow` are left to another shrinker,
  // and the next row pushed is source row FirstSourceRow(outRow).
  void StartAt(int outRow);

 private:
  void Prepare(int sourceWidth);
  void EmitFinishedRows(const RowSink& emit);
  template <class Sum>
  void Accumulate(std::vector<Sum>& sums, bool firstOfBand, const std::uint8_t* row);
  template <class Sum>
  void Reduce(const std::vector<Sum>& sums, int bandRows);

  void SampleRow(int r, const std::uint8_t* row);

  int sourceHeight_ = 0;
  double stepH_ = 1.0;
  double stepV_ = 1.0;
  int outWidth_ = 0;
  int outHeight_ = 0;
  int rowsNeeded_ = 0;
  bool narrowSums_ = true;  // column sums fit 16 bits and block sums 24 bits

  std::vector<int> blockStart_;  // first source column of each result column, plus the end
  int nextSource_ = 0;           // index of the next source row to arrive
  int nextOut_ = 0;              // the result row being gathered
  int bandStart_ = 0;            // its first source row
  int bandEnd_ = 0;              // one past its last source row
  std::vector<std::uint16_t> sums16_;
  std::vector<std::uint64_t> sums64_;
  std::vector<std::uint8_t> outRow_;

  // Sampling at the glyph grid (empty unless SampleCells took it on).
  int gridWidth_ = 0;
  int gridHeight_ = 0;
  std::vector<std::uint32_t> subColumn_;  // by source column: block * gridWidth + sub-column
  std::vector<std::uint32_t> subWidth_;   // by block * gridWidth + sub-column: its columns
  std::vector<std::uint64_t> subSums_;    // of 30 R + 59 G + 11 B, the sub-row being gathered
  int subRow_ = 0;                        // the sub-row being gathered
  int subStart_ = 0;                      // its first source row
  int subEnd_ = 0;                        // one past its last
  std::vector<std::uint8_t> samples_;
};

// How many result pixels a side of `length` source pixels gives at `ratio` (above 0): the
// length divided by the step 1 / ratio (rounded to double) in extended precision, truncated.
// The size of every shrink's result, and what a caller that picks ratios for a size must use.
std::int64_t ShrunkLength(std::int64_t length, double ratio);

// The step that shrinks `length` source pixels to exactly `count` (1 <= count <= length):
// length / count, formed as 1 / (count / length) in doubles like a ratio's step.
double ExactStep(std::int64_t length, std::int64_t count);

// Takes over `bitmap` and returns a new bitmap trunc(W / sH) x trunc(H / sV) where sH and sV
// are 1 / ratio; the given bitmap is released on every path, also when an error (see
// RowShrinker) ends the call.
std::unique_ptr<Bitmap24> Shrink(std::unique_ptr<Bitmap24> bitmap, double horizontalRatio, double verticalRatio);

}  // namespace gw
