// The size of the output in characters: a number of columns, of lines, or both.
#pragma once

#include <optional>

#include "convert/Settings.h"

namespace gw::cli {

struct OutputSize {
  std::optional<int> columns;  // exactly this many characters a line
  std::optional<int> rows;     // exactly this many lines
  // A character cell's height over its width: with one count only, the other side is chosen
  // so that the text keeps the picture's proportions in cells of this shape. None: the cells
  // of the font the characters are measured in, as an image or a page of the art draws them.
  std::optional<double> cellAspect;
  // At most this many lines (a terminal's height): where the proportions want more, the lines
  // are these and the columns follow from them.
  std::optional<int> maxRows;
  // Where a side's ratio was given as such, it stays (only the other side is counted).
  bool horizontalGiven = false;
  bool verticalGiven = false;
  // The columns are the terminal's, not the user's.
  bool fittingTerminal = false;

  bool Bounds() const { return columns.has_value() || rows.has_value(); }
};

// Sets the exact counts of `values` for a picture of width x height pixels. A counted side
// gets its count, or the picture's length where that is smaller (nothing is enlarged). With
// one count only, the other side (unless its ratio was given) gets the count that keeps the
// picture's proportions for `cellAspect` (the size's own where it has one), rounded to the
// nearest whole count (halves up), at least 1 and at most the picture's length; then, where
// that passes the size's maxRows, the lines are maxRows and the columns follow likewise.
void FitToSize(Settings& values, const OutputSize& size, int width, int height, double cellAspect);

}  // namespace gw::cli
