// The conversion run: rows of a picture, through the shrink, the mapping to characters and the
// colour step, into lines of text art. One run serves every caller: the window gives it its
// picture's rows (through the rows it keeps shrunk, KeptShrink.h) and a text model's sink, the
// command-line tool a decoder's rows and an output format.
#pragma once

#include <functional>
#include <memory>

#include "convert/LineSink.h"
#include "convert/RunControl.h"
#include "convert/Settings.h"
#include "convert/ShapeMatch.h"
#include "platform/Bitmap24.h"
#include "platform/Concurrency.h"
#include "platform/GlyphRasteriser.h"
#include "platform/Random.h"
#include "platform/RowSource.h"

namespace gw {

// The font the table is measured in, asked for once by a run, when the table is built (while
// the first rows are being read, where a second thread reads them); it gives the same font
// whenever it is asked.
using FontSource = std::function<const GlyphRasteriser&()>;

// What one run is asked to do, as one value that each front end makes: the window from the
// options window's controls, its font and its generator at the moment Convert runs, the tool
// from its command line. The engine reads the settings and the font and draws from the
// generator, so that afterwards `random` is where the run left it: the next run draws on from
// there as if the two had run in turn.
struct RunRequest {
  Settings settings;
  FontSource font;
  Random random;  // a seed's, or where the last run left it
};

// How a run may use the machine and who follows it.
struct RunContext {
  Parallelism parallelism = Parallelism::Serial();
  // Asked between lines whether to stop (the run then ends with RunStopped), and told of every
  // line made; none: the run goes to its end.
  RunControl* control = nullptr;
};

// The rows of a working bitmap, top to bottom.
class BitmapRows : public RowSource {
 public:
  explicit BitmapRows(const Bitmap24& bitmap) : bitmap_(bitmap) {}
  int Width() const override { return bitmap_.Width(); }
  int Height() const override { return bitmap_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override;

 private:
  const Bitmap24& bitmap_;
  int next_ = 0;
};

// The run, in this order: the shrink, when either ratio is below 100 % or an exact count is
// below its side's length (its errors come before anything else); the character table; the
// sink's Begin; then every row, mapped to one line (one draw from the request's generator per
// pixel, rows in order) and, with Colour on, the colour of every character; the sink's End. The
// request's settings are taken as they are (the front end that made them brought them into
// range). A picture of at least the context's reading-thread size is read on a
// second thread; a shrunk one whose rows CanSplit is read in two parts, the lower one by a
// second reader on its own thread that holds its shrunk rows until they are reached. The result
// is the same either way, and every thread is joined before the call returns. An error ends
// the run where it happens; the upper part's error comes first.
void ConvertRows(RowSource& rows, RunRequest& request, LineSink& sink, const RunContext& context = {});

// The same over a working bitmap that the caller made from the picture; the bitmap is released
// on every path.
void ConvertRun(std::unique_ptr<Bitmap24> working, RunRequest& request, LineSink& sink, const RunContext& context = {});

namespace detail {

// What a run of a picture's kept shrunk rows (KeptShrink.h) hands the run besides its request.
struct ShrunkKeeping {
  // Where the run shrinks, its shrunk rows are kept here too (sized by the run; left as it
  // was otherwise), so that a later run of the same shrink can start from them: the same rows
  // at 100 % give the same lines.
  Bitmap24* keepShrunk = nullptr;
  // With keepShrunk, in shape mode: each cell's samples are kept here too, with the grid they
  // were taken at.
  CellSamples* keepSamples = nullptr;
  // The cell samples of rows that are a kept shrunk picture read at 100 %: shape mode takes
  // its cells from them where they were taken at the font's grid (and is tone mode where they
  // were asked for at that grid and none could be taken, as the first run was).
  const CellSamples* givenSamples = nullptr;
};

// ConvertRows, keeping or given as `keeping` says.
void ConvertRows(RowSource& rows, const Settings& settings, const FontSource& font, LineSink& sink, Random& random,
                 const RunContext& context, const ShrunkKeeping& keeping);

}  // namespace detail

}  // namespace gw
