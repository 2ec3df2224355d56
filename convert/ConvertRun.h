// The conversion run: from the working bitmap to text art in a text view.
#pragma once

#include <memory>

#include "convert/CharTable.h"
#include "convert/OptionReader.h"
#include "convert/TextView.h"
#include "platform/Bitmap24.h"
#include "platform/GlyphRasteriser.h"
#include "platform/Random.h"

namespace gw {

// What a run leaves behind for the next: the last table built and the colour flag.
struct RunState {
  TCharTable CharData;
  bool UseColour = false;
};

// Runs the conversion on the working bitmap, which the caller made from the picture: shrinks
// it when a ratio is below 100 %, rebuilds the character table, clears the view, appends one
// line per row and, with Colour on, colours every character. Each option value is read at the
// moment its step needs it. An error ends the run where it happens; the view keeps what it
// holds then, and the working bitmap is released on every path.
void ConvertRun(std::unique_ptr<Bitmap24> working, const OptionReader& options, const GlyphRasteriser& font,
                TextView& view, Random& random, RunState& state);

}  // namespace gw
