#include "convert/ConvertRun.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "convert/BandReader.h"
#include "convert/PassColourFast.h"
#include "convert/PixelMapper.h"
#include "convert/ShapeMatch.h"
#include "convert/Shrink.h"
#include "platform/Concurrency.h"
#include "platform/Error.h"

namespace gw {

namespace {

// Rows read per band: small enough to stay in cache, large enough to keep the threads apart.
constexpr int kBandRows = 16;

// The first `count` rows of a source.
class FirstRows : public RowSource {
 public:
  FirstRows(RowSource& rows, int count) : rows_(rows), left_(count) {}
  int Width() const override { return rows_.Width(); }
  int Height() const override { return rows_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override {
    const int n = left_ > 0 ? rows_.ReadRows(out, stride, std::min(count, left_)) : 0;
    left_ -= n;
    return n;
  }

 private:
  RowSource& rows_;
  int left_;
};

// The lower part of a picture read in two parts, shrunk: a second reader decodes it aside while
// the calling thread reads and converts the upper part, and holds its shrunk rows, which take
// little room, until the run reaches them.
class LowerPart {
 public:
  // `shrinker` is a copy of the run's, not yet fed; the part starts at its result row
  // `firstOut`, whose first source row is the first row of `rows`.
  LowerPart(std::unique_ptr<RowSource> rows, RowShrinker shrinker, int firstOut, const RunControl* control,
            bool threaded)
      : rows_(std::move(rows)), shrinker_(std::move(shrinker)), firstOut_(firstOut), control_(control) {
    count_ = shrinker_.OutHeight() - firstOut;
    stride_ = std::size_t(shrinker_.OutWidth()) * 3;
    held_.resize(stride_ * std::size_t(count_));
    sampleStride_ = shrinker_.CellSampleBytes();
    heldSamples_.resize(sampleStride_ * std::size_t(count_));
    shrinker_.StartAt(firstOut);
    part_.emplace([this] { Read(); }, threaded);
  }
  ~LowerPart() {
    stop_ = true;
    part_.reset();
  }
  LowerPart(const LowerPart&) = delete;
  LowerPart& operator=(const LowerPart&) = delete;

  // Waits for the part; its error, if reading it failed.
  void Finish() { part_->Join(); }
  int Count() const { return count_; }
  const std::uint8_t* Row(int r) const { return held_.data() + stride_ * std::size_t(r); }
  // The row's cell samples, where the shrinker samples cells.
  const std::uint8_t* Samples(int r) const { return heldSamples_.data() + sampleStride_ * std::size_t(r); }

 private:
  void Read() {
    const std::size_t rowBytes = std::size_t(rows_->Width()) * 3;
    std::vector<std::uint8_t> band(rowBytes * kBandRows);
    const RowShrinker::RowSink keep = [&](int y, const std::uint8_t* row) {
      std::copy_n(row, stride_, held_.data() + stride_ * std::size_t(y - firstOut_));
      std::copy_n(shrinker_.CellSamples(), sampleStride_,
                  heldSamples_.data() + sampleStride_ * std::size_t(y - firstOut_));
    };
    while (!shrinker_.Done() && !stop_ && !(control_ && control_->StopRequested())) {
      const int n = rows_->ReadRows(band.data(), rowBytes, kBandRows);
      if (n == 0) break;
      for (int r = 0; r < n; ++r) shrinker_.PushRow(band.data() + rowBytes * std::size_t(r), keep);
    }
  }

  std::unique_ptr<RowSource> rows_;
  RowShrinker shrinker_;
  int firstOut_;
  const RunControl* control_;
  int count_ = 0;
  std::size_t stride_ = 0;
  std::vector<std::uint8_t> held_;
  std::size_t sampleStride_ = 0;
  std::vector<std::uint8_t> heldSamples_;
  std::atomic<bool> stop_{false};
  std::optional<AsidePart> part_;  // last: it is started when everything else is in place
};

}  // namespace

int BitmapRows::ReadRows(std::uint8_t* out, std::size_t stride, int count) {
  int n = 0;
  for (; n < count && next_ < bitmap_.Height(); ++n, ++next_)
    std::copy_n(bitmap_.ScanLine(next_), bitmap_.RowBytes(), out + stride * std::size_t(n));
  return n;
}

void ConvertRows(RowSource& rows, RunRequest& request, LineSink& sink, const RunContext& context) {
  detail::ConvertRows(rows, request.settings, request.font, sink, request.random, context, {});
}

void detail::ConvertRows(RowSource& rows, const Settings& settings, const FontSource& font, LineSink& sink,
                         Random& random, const RunContext& context, const ShrunkKeeping& keeping) {
  const int width = rows.Width();
  const int height = rows.Height();
  RunControl* const control = context.control;

  const double horizontalRatio = settings.shrink.horizontal / 100.0;
  const double verticalRatio = settings.shrink.vertical / 100.0;
  // A shrink that cannot be done fails here, before the table is built: it is the error the
  // user sees even when the characters would fail too.
  std::optional<RowShrinker> shrinker;
  // An exact count equal to its side's length is no shrink, as a ratio of 100 % is not.
  const bool exactShrinks = (settings.shrink.exactColumns > 0 && settings.shrink.exactColumns < width) ||
                            (settings.shrink.exactRows > 0 && settings.shrink.exactRows < height);
  if (horizontalRatio < 1.0 || verticalRatio < 1.0 || exactShrinks)
    shrinker.emplace(width, height, horizontalRatio, verticalRatio, settings.shrink.exactColumns,
                     settings.shrink.exactRows);
  // Shape mode samples each block at the glyphs' grid, which needs the font before the first
  // row is read; where the blocks are smaller than that grid it is tone mode.
  const GlyphRasteriser* shapeFont = nullptr;
  bool shaped = false;
  const int outWidth = shrinker ? shrinker->OutWidth() : width;
  const int outHeight = shrinker ? shrinker->OutHeight() : height;
  // Samples given with kept rows, one line of cells after another.
  const std::uint8_t* givenSamples = nullptr;
  std::size_t sampleLineBytes = 0;
  if (settings.match == Match::kShape && shrinker) {
    shapeFont = &font();
    const CellGrid grid = GridOf(*shapeFont);
    shaped = shrinker->SampleCells(grid.width, grid.height);
    if (keeping.keepShrunk && keeping.keepSamples) {
      keeping.keepSamples->grid = grid;
      keeping.keepSamples->bytes.clear();
      if (shaped) keeping.keepSamples->bytes.resize(shrinker->CellSampleBytes() * std::size_t(outHeight));
    }
  } else if (settings.match == Match::kShape && keeping.givenSamples) {
    // Samples taken at another grid (another font size) or for other rows serve nothing here.
    shapeFont = &font();
    const CellGrid grid = GridOf(*shapeFont);
    sampleLineBytes = std::size_t(outWidth) * std::size_t(grid.Size());
    const std::vector<std::uint8_t>& bytes = keeping.givenSamples->bytes;
    if (keeping.givenSamples->grid == grid && !bytes.empty() &&
        bytes.size() == sampleLineBytes * std::size_t(outHeight)) {
      givenSamples = bytes.data();
      shaped = true;
    }
  }

  // Building the table overlaps the reading of the first bands. Whether rows are coloured is
  // known only then; the reading side leaves the colours to the calling side until it is.
  std::optional<PixelMapper> mapper;
  std::optional<ShapeMatcher> shapes;
  bool coloured = false;
  std::atomic<bool> prepared{false};
  auto prepare = [&] {
    const double contrastFactor = settings.contrast / 100.0;
    const GlyphRasteriser& measured = shapeFont ? *shapeFont : font();
    const TCharTable table = BuildCharTable(settings.coverage, settings.availableCharacters, measured);
    coloured = settings.colour;
    if (control) control->Begin(outHeight);
    sink.Begin(outWidth, outHeight, coloured);
    mapper.emplace(table, contrastFactor, settings.invert);
    if (shaped) shapes.emplace(table, measured, mapper->SoughtLevels());
    prepared.store(true, std::memory_order_release);
  };

  const PassColourFast colourOf;
  std::optional<CachedPassColour> caches[2];  // one per side, made at first use
  auto colourRow = [&](const std::uint8_t* bgr, int count, TColor* colours, int side) {
    if (!caches[side]) caches[side].emplace(colourOf);
    CachedPassColour& cache = *caches[side];
    for (int x = 0; x < count; ++x, bgr += 3) colours[x] = cache(bgr[0], bgr[1], bgr[2]);
  };
  // Unshrunk rows get their colours as band work, shared between the two sides; shrunk rows
  // are few, and get them as they come out of the shrink.
  BandWork work;
  if (!shrinker) {
    work = [&](Band& band, int side) {
      if (!prepared.load(std::memory_order_acquire)) return false;
      if (!coloured) return true;
      band.colours.resize(std::size_t(band.rows) * std::size_t(width));
      for (int r = 0; r < band.rows; ++r)
        colourRow(band.Row(r), width, band.colours.data() + std::size_t(r) * std::size_t(width), side);
      return true;
    };
  }

  std::string chars(std::size_t(outWidth), '\0');
  std::vector<TColor> shrunkColours;
  // Diffusion runs over the rows in order, so it is done here, on the side that takes the
  // lines in order, whichever thread read them.
  std::optional<ErrorDiffusion> diffusion;
  if (settings.dither) diffusion.emplace();
  ShapeDiffusion shapeDiffusion;
  // Shrunk rows alone cannot make the same lines again in shape mode: they are kept there only
  // with their cells' samples.
  CellSamples* const keepSamples = shaped && shrinker ? keeping.keepSamples : nullptr;
  Bitmap24* const keep = shrinker && (!shaped || keepSamples) ? keeping.keepShrunk : nullptr;
  if (keep) keep->SetSize(outWidth, outHeight);
  int linesMade = 0;
  auto emitLine = [&](const std::uint8_t* bgr, const TColor* colours, const std::uint8_t* samples) {
    if (givenSamples) samples = givenSamples + sampleLineBytes * std::size_t(linesMade);
    // std::copy_n, not memcpy: a shrink to no columns keeps rows of no bytes, with no buffer.
    if (keepSamples)
      std::copy_n(samples, shrinker->CellSampleBytes(),
                  keepSamples->bytes.data() + shrinker->CellSampleBytes() * std::size_t(linesMade));
    if (keep) std::copy_n(bgr, keep->RowBytes(), keep->ScanLine(linesMade));
    ++linesMade;
    if (shapes && diffusion)
      shapes->MapRowDiffused(samples, outWidth, shapeDiffusion, random, chars.data());
    else if (shapes)
      shapes->MapRow(samples, outWidth, random, chars.data());
    else if (diffusion)
      mapper->MapRowDiffused(bgr, outWidth, *diffusion, random, chars.data());
    else
      mapper->MapRow(bgr, outWidth, random, chars.data());
    sink.Line(chars, colours);
    if (control) control->LineDone();
  };
  const RowShrinker::RowSink emitShrunk = [&](int, const std::uint8_t* row) {
    const std::uint8_t* samples = shaped ? shrinker->CellSamples() : nullptr;
    if (!coloured) return emitLine(row, nullptr, samples);
    shrunkColours.resize(std::size_t(outWidth));
    colourRow(row, outWidth, shrunkColours.data(), 1);
    emitLine(row, shrunkColours.data(), samples);
  };

  const auto consume = [&](const Band& band) {
    for (int r = 0; r < band.rows; ++r) {
      if (shrinker)
        shrinker->PushRow(band.Row(r), emitShrunk);
      else
        emitLine(band.Row(r), coloured ? band.colours.data() + std::size_t(r) * std::size_t(width) : nullptr, nullptr);
    }
  };

  // A shrunk run is mostly decoding: where the rows can be read in two parts, a second reader
  // takes the lines from `split` on (from the first source row of that line's block) while
  // this thread reads the rest. Unshrunk, mapping and writing the lines cost more than the
  // decoding, and one decoder on the reading thread keeps up with them (measured: a split
  // made the full-size run slower).
  const bool canSplit = shrinker && rows.CanSplit();
  const Parallelism& parallelism = context.parallelism;
  const int split = parallelism.SplitRow(outHeight, canSplit, canSplit ? rows.SplitFraction() : 0.0);
  if (split >= outHeight) {
    ReadInBands(rows, kBandRows, parallelism.ReadingThread(std::int64_t(width) * height), prepare, work, consume);
    sink.End();
    return;
  }

  const int firstRow = shrinker->FirstSourceRow(split);
  LowerPart lower(rows.RowsFrom(firstRow), *shrinker, split, control, true);
  FirstRows upper(rows, firstRow);
  ReadInBands(upper, kBandRows, false, prepare, work, consume);
  lower.Finish();
  // A lower part that ended early for a stop holds rows it never read: none of them is handed on.
  if (control) control->CheckStop();
  std::vector<TColor> colours(coloured ? std::size_t(outWidth) : 0);
  for (int r = 0; r < lower.Count(); ++r) {
    if (coloured) colourRow(lower.Row(r), outWidth, colours.data(), 1);
    emitLine(lower.Row(r), coloured ? colours.data() : nullptr, shaped ? lower.Samples(r) : nullptr);
  }
  sink.End();
}

void ConvertRun(std::unique_ptr<Bitmap24> working, const Settings& settings, const GlyphRasteriser& font,
                LineSink& sink, Random& random, const RunContext& context) {
  if (!working) throw Error(msg::kBitmapNotValid);
  BitmapRows rows(*working);
  detail::ConvertRows(rows, settings, [&]() -> const GlyphRasteriser& { return font; }, sink, random, context, {});
}

}  // namespace gw
