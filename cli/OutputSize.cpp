#include "cli/OutputSize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gw::cli {

namespace {

int Within(long double count, int length) {
  const long double rounded = std::floor(count + 0.5L);
  return int(std::clamp<long double>(rounded, 1.0L, std::max(1, length)));
}

}  // namespace

void FitToSize(Settings& values, const OutputSize& size, int width, int height, double cellAspect) {
  ShrinkSettings& shrink = values.shrink;
  if (size.columns) shrink.exactColumns = std::max(1, std::min(*size.columns, width));
  if (size.rows) shrink.exactRows = std::max(1, std::min(*size.rows, height));
  if (width <= 0 || height <= 0) return;  // no proportions to keep

  // A line of n characters is n cells wide and a cell is cellAspect times as high as wide, so
  // the picture's proportions want height * columns / (width * cellAspect) lines.
  const long double aspect = size.cellAspect.value_or(cellAspect);
  if (size.columns && !size.rows && !size.verticalGiven) {
    shrink.exactRows = Within(static_cast<long double>(height) * shrink.exactColumns / (width * aspect), height);
    if (size.maxRows && shrink.exactRows > *size.maxRows) {
      shrink.exactRows = std::max(1, std::min(*size.maxRows, height));
      shrink.exactColumns = Within(static_cast<long double>(width) * shrink.exactRows * aspect / height, width);
    }
  } else if (size.rows && !size.columns && !size.horizontalGiven) {
    shrink.exactColumns = Within(static_cast<long double>(width) * shrink.exactRows * aspect / height, width);
  }
}

}  // namespace gw::cli
