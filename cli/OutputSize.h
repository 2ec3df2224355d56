// Shrink ratios chosen for a size of output: a number of columns, of lines, or both.
#pragma once

#include <optional>

#include "convert/Settings.h"

namespace gw::cli {

struct OutputSize {
  std::optional<int> columns;  // at most this many characters a line
  std::optional<int> rows;     // at most this many lines
  // A character cell's height over its width: with one bound only, the other direction is
  // shrunk so that the text keeps the picture's proportions in cells of this shape.
  double cellAspect = 2.0;
  // Where the ratio was given as such, it stays (only the other direction is bounded).
  bool horizontalGiven = false;
  bool verticalGiven = false;
  // The columns are the terminal's, not the user's: a picture that is too wide even at 1 %
  // is shown at 1 % rather than refused.
  bool fittingTerminal = false;

  bool Bounds() const { return columns.has_value() || rows.has_value(); }
};

// Sets the shrink ratios of `values` for a picture of width x height pixels. A bounded
// direction gets the largest whole percent from 1 to 100 whose result, by the shrink's own
// geometry, stays within its bound. With one bound only, the other direction (unless its
// ratio was given) gets the percent whose result is nearest to keeping the proportions, the
// larger percent on a tie, and at least the shrink's smallest result (one column, two lines)
// where the picture has that much. Fails with a message when even 1 % exceeds a bound.
void FitToSize(Settings& values, const OutputSize& size, int width, int height);

}  // namespace gw::cli
