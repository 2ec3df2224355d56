/*
 * Empties the model as a run begins, appends each line as it comes, and finally selects a coloured
 * run's last character.
 */
#include "text/ArtSink.h"

namespace gw {

void ArtSink::Begin(int width, int height, bool coloured) {
  model_.Clear();
  width_ = width;
  height_ = height;
  coloured_ = coloured;
  begun_ = true;
}

void ArtSink::Line(std::string_view chars, const TColor* colours) {
  if (colours)
    model_.AppendLine(chars, colours);
  else
    model_.AppendLine(chars);
}

void ArtSink::End() {
  if (!coloured_ || width_ == 0 || height_ == 0) return;
  // Each line is followed by a two-position line break.
  const std::int64_t last = (width_ + 2) * (height_ - 1) + width_ - 1;
  // Width 3 and height 2 give 5 * 1 + 2 = 7, so [7, 8) is selected.
  model_.SetSelection(last, last + 1);
}

}  // namespace gw
