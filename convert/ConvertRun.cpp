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

namespace {

// The shrink a run's settings ask of a picture of `width` x `height`, none where they ask for
// none. Made before the table is built: a shrink that cannot be done fails first, and is the
// error the user sees even when the characters would fail too.
std::optional<RowShrinker> ShrinkerFor(int width, int height, const Settings& settings) {
  const double horizontalRatio = settings.shrink.horizontal / 100.0;
  const double verticalRatio = settings.shrink.vertical / 100.0;
  // An exact count equal to its side's length is no shrink, as a ratio of 100 % is not.
  const bool exactShrinks = (settings.shrink.exactColumns > 0 && settings.shrink.exactColumns < width) ||
                            (settings.shrink.exactRows > 0 && settings.shrink.exactRows < height);
  std::optional<RowShrinker> shrinker;
  if (horizontalRatio < 1.0 || verticalRatio < 1.0 || exactShrinks)
    shrinker.emplace(width, height, horizontalRatio, verticalRatio, settings.shrink.exactColumns,
                     settings.shrink.exactRows);
  return shrinker;
}

// Where shape mode takes each cell's samples from. It samples each block at the glyphs' grid,
// which needs the font before the first row is read; where the blocks are smaller than that
// grid it is tone mode.
struct ShapePlan {
  const GlyphRasteriser* font = nullptr;  // asked for in shape mode only
  bool shaped = false;
  // Samples given with kept rows, one line of cells after another.
  const std::uint8_t* given = nullptr;
  std::size_t givenLineBytes = 0;
};

// The plan for a run of `outWidth` x `outHeight` cells; a shrinker is told to sample, and the
// kept samples are made ready for it.
ShapePlan PlanShape(const Settings& settings, const FontSource& font, RowShrinker* shrinker,
                    const detail::ShrunkKeeping& keeping, int outWidth, int outHeight) {
  ShapePlan plan;
  if (settings.match != Match::kShape) return plan;
  if (shrinker) {
    plan.font = &font();
    const CellGrid grid = GridOf(*plan.font);
    plan.shaped = shrinker->SampleCells(grid.width, grid.height);
    if (keeping.keepShrunk && keeping.keepSamples) {
      keeping.keepSamples->grid = grid;
      keeping.keepSamples->bytes.clear();
      if (plan.shaped) keeping.keepSamples->bytes.resize(shrinker->CellSampleBytes() * std::size_t(outHeight));
    }
  } else if (keeping.givenSamples) {
    // Samples taken at another grid (another font size) or for other rows serve nothing here.
    plan.font = &font();
    const CellGrid grid = GridOf(*plan.font);
    plan.givenLineBytes = std::size_t(outWidth) * std::size_t(grid.Size());
    const std::vector<std::uint8_t>& bytes = keeping.givenSamples->bytes;
    if (keeping.givenSamples->grid == grid && !bytes.empty() &&
        bytes.size() == plan.givenLineBytes * std::size_t(outHeight)) {
      plan.given = bytes.data();
      plan.shaped = true;
    }
  }
  return plan;
}

// One run of ConvertRows: what it has made so far, and the steps a band, a shrunk row and a
// line go through.
class RowRun {
 public:
  RowRun(RowSource& rows, const Settings& settings, const FontSource& font, LineSink& sink, Random& random,
         const RunContext& context, const detail::ShrunkKeeping& keeping);
  ~RowRun();
  RowRun(const RowRun&) = delete;
  RowRun& operator=(const RowRun&) = delete;

  void Run();

 private:
  void Prepare();
  void ColourRow(const std::uint8_t* bgr, int count, TColor* colours, int side);
  bool ColourBand(Band& band, int side);
  void Consume(const Band& band);
  void EmitShrunk(const std::uint8_t* row);
  void EmitLine(const std::uint8_t* bgr, const TColor* colours, const std::uint8_t* samples);
  void MapLine(int line, const std::uint8_t* bgr, const std::uint8_t* samples);
  void FindBestsAside();
  void RunInTwoParts(int split);

  RowSource& rows_;
  const Settings& settings_;
  const FontSource& font_;
  LineSink& sink_;
  Random& random_;
  const RunContext& context_;
  RunControl* const control_;
  const int width_;
  const int height_;
  std::optional<RowShrinker> shrinker_;
  int outWidth_ = 0;
  int outHeight_ = 0;
  ShapePlan shape_;

  // Building the table overlaps the reading of the first bands. Whether rows are coloured is
  // known only then; the reading side leaves the colours to the calling side until it is.
  std::optional<PixelMapper> mapper_;
  std::optional<ShapeMatcher> shapes_;
  bool coloured_ = false;
  std::atomic<bool> prepared_{false};

  const PassColourFast colourOf_;
  std::optional<CachedPassColour> caches_[2];  // one per side, made at first use

  std::string chars_;
  std::vector<TColor> shrunkColours_;
  // Diffusion runs over the rows in order, so it is done here, on the side that takes the
  // lines in order, whichever thread read them.
  std::optional<ErrorDiffusion> diffusion_;
  ShapeDiffusion shapeDiffusion_;
  CellSamples* keepSamples_ = nullptr;
  Bitmap24* keep_ = nullptr;
  int linesMade_ = 0;
  const RowShrinker::RowSink emitShrunk_ = [this](int, const std::uint8_t* row) { EmitShrunk(row); };

  // Shape mode over given samples, without Dither: the best characters of the lines from
  // `bestsFrom_` on are found aside while this thread maps the ones above; the draws among
  // them stay here, in order.
  int bestsFrom_ = 0;
  std::vector<ShapeBest> bests_;
  bool bestsJoined_ = false;
  std::atomic<bool> stopBests_{false};
  std::optional<AsidePart> bestsPart_;  // last: it is started when everything else is in place
};

RowRun::RowRun(RowSource& rows, const Settings& settings, const FontSource& font, LineSink& sink, Random& random,
               const RunContext& context, const detail::ShrunkKeeping& keeping)
    : rows_(rows),
      settings_(settings),
      font_(font),
      sink_(sink),
      random_(random),
      context_(context),
      control_(context.control),
      width_(rows.Width()),
      height_(rows.Height()),
      shrinker_(ShrinkerFor(width_, height_, settings)) {
  outWidth_ = shrinker_ ? shrinker_->OutWidth() : width_;
  outHeight_ = shrinker_ ? shrinker_->OutHeight() : height_;
  shape_ = PlanShape(settings, font, shrinker_ ? &*shrinker_ : nullptr, keeping, outWidth_, outHeight_);
  chars_.assign(std::size_t(outWidth_), '\0');
  if (settings.dither) diffusion_.emplace();
  // Shrunk rows alone cannot make the same lines again in shape mode: they are kept there only
  // with their cells' samples.
  keepSamples_ = shape_.shaped && shrinker_ ? keeping.keepSamples : nullptr;
  keep_ = shrinker_ && (!shape_.shaped || keepSamples_) ? keeping.keepShrunk : nullptr;
  if (keep_) keep_->SetSize(outWidth_, outHeight_);
}

RowRun::~RowRun() {
  stopBests_ = true;
  bestsPart_.reset();
}

void RowRun::Prepare() {
  const double contrastFactor = settings_.contrast / 100.0;
  const GlyphRasteriser& measured = shape_.font ? *shape_.font : font_();
  const TCharTable table = BuildCharTable(settings_.coverage, settings_.availableCharacters, measured);
  coloured_ = settings_.colour;
  if (control_) control_->Begin(outHeight_);
  sink_.Begin(outWidth_, outHeight_, coloured_);
  mapper_.emplace(table, contrastFactor, settings_.invert);
  if (shape_.shaped) shapes_.emplace(table, measured, mapper_->SoughtLevels());
  if (shapes_ && shape_.given && !diffusion_) FindBestsAside();
  prepared_.store(true, std::memory_order_release);
}

// Kept rows come back in a live change of the window's options, where matching every cell's
// samples is most of the run's cost; with every line's samples at hand it is shared between
// two threads. The lower part is a little smaller: this thread also draws and writes every line.
void RowRun::FindBestsAside() {
  if (context_.parallelism.threads < 2 || outHeight_ < 2) return;
  bestsFrom_ = outHeight_ - outHeight_ * 9 / 20;
  bests_.resize(std::size_t(outWidth_) * std::size_t(outHeight_ - bestsFrom_));
  bestsPart_.emplace(
      [this] {
        for (int line = bestsFrom_; line < outHeight_; ++line) {
          if (stopBests_ || (control_ && control_->StopRequested())) return;
          shapes_->BestOfRow(shape_.given + shape_.givenLineBytes * std::size_t(line), outWidth_,
                             bests_.data() + std::size_t(outWidth_) * std::size_t(line - bestsFrom_));
        }
      },
      true);
}

void RowRun::ColourRow(const std::uint8_t* bgr, int count, TColor* colours, int side) {
  if (!caches_[side]) caches_[side].emplace(colourOf_);
  CachedPassColour& cache = *caches_[side];
  for (int x = 0; x < count; ++x, bgr += 3) colours[x] = cache(bgr[0], bgr[1], bgr[2]);
}

// Unshrunk rows get their colours as band work, shared between the two sides; shrunk rows
// are few, and get them as they come out of the shrink.
bool RowRun::ColourBand(Band& band, int side) {
  if (!prepared_.load(std::memory_order_acquire)) return false;
  if (!coloured_) return true;
  band.colours.resize(std::size_t(band.rows) * std::size_t(width_));
  for (int r = 0; r < band.rows; ++r)
    ColourRow(band.Row(r), width_, band.colours.data() + std::size_t(r) * std::size_t(width_), side);
  return true;
}

void RowRun::Consume(const Band& band) {
  for (int r = 0; r < band.rows; ++r) {
    if (shrinker_)
      shrinker_->PushRow(band.Row(r), emitShrunk_);
    else
      EmitLine(band.Row(r), coloured_ ? band.colours.data() + std::size_t(r) * std::size_t(width_) : nullptr, nullptr);
  }
}

void RowRun::EmitShrunk(const std::uint8_t* row) {
  const std::uint8_t* samples = shape_.shaped ? shrinker_->CellSamples() : nullptr;
  if (!coloured_) return EmitLine(row, nullptr, samples);
  shrunkColours_.resize(std::size_t(outWidth_));
  ColourRow(row, outWidth_, shrunkColours_.data(), 1);
  EmitLine(row, shrunkColours_.data(), samples);
}

void RowRun::EmitLine(const std::uint8_t* bgr, const TColor* colours, const std::uint8_t* samples) {
  if (shape_.given) samples = shape_.given + shape_.givenLineBytes * std::size_t(linesMade_);
  // std::copy_n, not memcpy: a shrink to no columns keeps rows of no bytes, with no buffer.
  if (keepSamples_)
    std::copy_n(samples, shrinker_->CellSampleBytes(),
                keepSamples_->bytes.data() + shrinker_->CellSampleBytes() * std::size_t(linesMade_));
  if (keep_) std::copy_n(bgr, keep_->RowBytes(), keep_->ScanLine(linesMade_));
  MapLine(linesMade_++, bgr, samples);
  sink_.Line(chars_, colours);
  if (control_) control_->LineDone();
}

void RowRun::MapLine(int line, const std::uint8_t* bgr, const std::uint8_t* samples) {
  if (bestsPart_ && line >= bestsFrom_) {
    if (!bestsJoined_) {
      bestsPart_->Join();
      bestsJoined_ = true;
      // A part that ended early for a stop left lines without their best characters.
      if (control_) control_->CheckStop();
    }
    const ShapeBest* best = bests_.data() + std::size_t(outWidth_) * std::size_t(line - bestsFrom_);
    shapes_->DrawRow(samples, best, outWidth_, random_, chars_.data());
  } else if (shapes_ && diffusion_)
    shapes_->MapRowDiffused(samples, outWidth_, shapeDiffusion_, random_, chars_.data());
  else if (shapes_)
    shapes_->MapRow(samples, outWidth_, random_, chars_.data());
  else if (diffusion_)
    mapper_->MapRowDiffused(bgr, outWidth_, *diffusion_, random_, chars_.data());
  else
    mapper_->MapRow(bgr, outWidth_, random_, chars_.data());
}

void RowRun::Run() {
  const auto prepare = [this] { Prepare(); };
  const auto consume = [this](const Band& band) { Consume(band); };
  BandWork work;
  if (!shrinker_) work = [this](Band& band, int side) { return ColourBand(band, side); };

  // A shrunk run is mostly decoding: where the rows can be read in two parts, a second reader
  // takes the lines from `split` on (from the first source row of that line's block) while
  // this thread reads the rest. Unshrunk, mapping and writing the lines cost more than the
  // decoding, and one decoder on the reading thread keeps up with them (measured: a split
  // made the full-size run slower).
  const bool canSplit = shrinker_ && rows_.CanSplit();
  const Parallelism& parallelism = context_.parallelism;
  const int split = parallelism.SplitRow(outHeight_, canSplit, canSplit ? rows_.SplitFraction() : 0.0);
  if (split < outHeight_) return RunInTwoParts(split);
  const bool threaded = parallelism.ReadingThread(std::int64_t(width_) * height_);
  ReadInBands(rows_, kBandRows, threaded, prepare, work, consume);
  sink_.End();
}

void RowRun::RunInTwoParts(int split) {
  const int firstRow = shrinker_->FirstSourceRow(split);
  LowerPart lower(rows_.RowsFrom(firstRow), *shrinker_, split, control_, true);
  FirstRows upper(rows_, firstRow);
  ReadInBands(
      upper, kBandRows, false, [this] { Prepare(); }, BandWork{}, [this](const Band& band) { Consume(band); });
  lower.Finish();
  // A lower part that ended early for a stop holds rows it never read: none of them is handed on.
  if (control_) control_->CheckStop();
  std::vector<TColor> colours(coloured_ ? std::size_t(outWidth_) : 0);
  for (int r = 0; r < lower.Count(); ++r) {
    if (coloured_) ColourRow(lower.Row(r), outWidth_, colours.data(), 1);
    EmitLine(lower.Row(r), coloured_ ? colours.data() : nullptr, shape_.shaped ? lower.Samples(r) : nullptr);
  }
  sink_.End();
}

}  // namespace

void ConvertRows(RowSource& rows, RunRequest& request, LineSink& sink, const RunContext& context) {
  detail::ConvertRows(rows, request.settings, request.font, sink, request.random, context, {});
}

void detail::ConvertRows(RowSource& rows, const Settings& settings, const FontSource& font, LineSink& sink,
                         Random& random, const RunContext& context, const ShrunkKeeping& keeping) {
  RowRun(rows, settings, font, sink, random, context, keeping).Run();
}

void ConvertRun(std::unique_ptr<Bitmap24> working, RunRequest& request, LineSink& sink, const RunContext& context) {
  if (!working) throw Error(msg::kBitmapNotValid);
  BitmapRows rows(*working);
  ConvertRows(rows, request, sink, context);
}

}  // namespace gw
