#include "cli/OutputSize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "convert/Shrink.h"
#include "platform/Error.h"

namespace gw::cli {

namespace {

std::int64_t Length(int pixels, int percent) { return ShrunkLength(pixels, percent / 100.0); }

// The largest percent whose result is at most `bound`; 0 when not even 1 % is.
int LargestWithin(int pixels, int bound) {
  for (int p = kShrinkRange.max; p >= kShrinkRange.min; --p)
    if (Length(pixels, p) <= bound) return p;
  return 0;
}

// The percent whose result is nearest to `target` pixels, with at least `least` of them.
int Nearest(int pixels, long double target, std::int64_t least) {
  int best = kShrinkRange.max;
  long double bestDistance = -1;
  for (int p = kShrinkRange.max; p >= kShrinkRange.min; --p) {
    const std::int64_t length = Length(pixels, p);
    if (length < least) break;  // smaller percents give no more
    const long double distance = std::fabs(static_cast<long double>(length) - target);
    if (bestDistance < 0 || distance < bestDistance) best = p, bestDistance = distance;
  }
  return best;
}

std::string Count(std::int64_t n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); }

[[noreturn]] void TooLarge(const char* what, int bound, std::int64_t atSmallest, const char* unit) {
  throw Error(std::string("The picture is too ") + what + " for " + Count(bound, unit) + ": even at 1 % it is " +
              Count(atSmallest, unit) + " " + what);
}

}  // namespace

void FitToSize(Settings& values, const OutputSize& size, int width, int height) {
  if (size.columns) {
    values.horizontalShrink = LargestWithin(width, *size.columns);
    if (values.horizontalShrink == 0) {
      if (!size.fittingTerminal) TooLarge("wide", *size.columns, Length(width, 1), "column");
      values.horizontalShrink = kShrinkRange.min;
    }
  }
  if (size.rows) {
    values.verticalShrink = LargestWithin(height, *size.rows);
    if (values.verticalShrink == 0) TooLarge("high", *size.rows, Length(height, 1), "line");
  }
  if (width <= 0 || height <= 0) return;  // no proportions to keep

  // A line of n characters is n cells wide and a cell is cellAspect times as high as wide, so
  // the picture's proportions want height * columns / (width * cellAspect) lines.
  const long double aspect = size.cellAspect;
  if (size.columns && !size.rows && !size.verticalGiven) {
    const long double columns = Length(width, values.horizontalShrink);
    values.verticalShrink = Nearest(height, height * columns / (width * aspect), std::min(height, 2));
  } else if (size.rows && !size.columns && !size.horizontalGiven) {
    const long double rows = Length(height, values.verticalShrink);
    values.horizontalShrink = Nearest(width, width * rows * aspect / height, 1);
  }
}

}  // namespace gw::cli
