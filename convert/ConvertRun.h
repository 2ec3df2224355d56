// The conversion run: rows of a picture, through the shrink, the mapping to characters and the
// colour step, into lines of text art. One run serves every caller: the window gives it a whole
// working bitmap and its text view, the command-line tool a decoder's rows and a text output.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "colour/ColorConv.h"
#include "convert/CharTable.h"
#include "convert/OptionReader.h"
#include "convert/TextView.h"
#include "platform/Bitmap24.h"
#include "platform/GlyphRasteriser.h"
#include "platform/Random.h"
#include "platform/RowSource.h"

namespace gw {

// What a run leaves behind for the next: the last table built and the colour flag.
struct RunState {
  TCharTable CharData;
  bool UseColour = false;
};

// Where a run's lines go.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // Once the character table is built, before the first line: `height` lines of `width`
  // characters follow; with `coloured`, each comes with one colour per character.
  virtual void Begin(int width, int height, bool coloured) = 0;
  // `colours` is null unless the run is coloured.
  virtual void Line(std::string_view chars, const TColor* colours) = 0;
  // After the last line of a run that completes.
  virtual void End() {}
};

// The font the table is measured in, asked for once, when the table is built (while the first
// rows are being read, where a second thread reads them).
using FontSource = std::function<const GlyphRasteriser&()>;

// The run, in this order, each option value read when its step needs it: the shrink ratios,
// and a RowShrinker when either is below 100 % (its errors come before anything else); the
// contrast; the character table; the colour flag; the sink's Begin; then every row, mapped to
// one line (one random draw per pixel, rows in order) and, with Colour on, the colour of every
// character; the sink's End. A picture of at least a million pixels is read on a second thread
// (see UseReadingThread); a shrunk one whose rows CanSplit is read in two parts, the lower one
// by a second reader on its own thread that holds its shrunk rows until they are reached. The
// result is the same either way, and every thread is joined before the call returns. An error
// ends the run where it happens; the upper part's error comes first.
void ConvertRows(RowSource& rows, const OptionReader& options, const FontSource& font, LineSink& sink, Random& random,
                 RunState& state);

// The window's run over the picture's rows: the view is cleared once the table is built, one
// line per row is appended and, with Colour on, every character is coloured after the last
// line (ColourPass). On an error the view keeps what it holds then.
void ConvertRun(RowSource& picture, const OptionReader& options, const GlyphRasteriser& font, TextView& view,
                Random& random, RunState& state);

// The same over a working bitmap that the caller made from the picture; the bitmap is released
// on every path.
void ConvertRun(std::unique_ptr<Bitmap24> working, const OptionReader& options, const GlyphRasteriser& font,
                TextView& view, Random& random, RunState& state);

}  // namespace gw
