// One conversion of the shown picture, run on a thread of its own so that the window keeps
// answering: it owns everything it reads (the picture, the font and a generator of its own)
// and everything it makes, so nothing the window changes meanwhile reaches it.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "convert/RunControl.h"
#include "convert/Settings.h"
#include "convert/ShapeMatch.h"
#include "picture/Picture.h"
#include "platform/Bitmap24.h"
#include "platform/Concurrency.h"
#include "platform/GlyphRasteriser.h"
#include "platform/Random.h"
#include "text/ArtSink.h"
#include "text/TextModel.h"

namespace gw {

// The shrunk rows of a completed run and what they were shrunk from and by: a run of the same
// picture and shrink starts from them, so that a live change of anything else (the contrast,
// the characters, Colour) does not read the whole picture again.
struct ShrunkPicture {
  std::shared_ptr<const TPicture> from;
  ShrinkSettings shrink;
  Bitmap24 rows;
  // Each cell's samples, where the run that made the rows was in shape mode.
  CellSamples samples;

  // `grid` is the glyph grid of the font in use: shape mode needs each block's samples at it,
  // or to know that none could be taken there.
  bool Serves(const std::shared_ptr<const TPicture>& picture, const Settings& settings, const CellGrid& grid) const {
    return picture == from && (settings.match == Match::kTone || samples.grid == grid) && settings.shrink == shrink;
  }
};

class ArtRun {
 public:
  // Starts the run. `shrunk`, when it serves this picture and these settings, is read in
  // place of the picture. `random` is a copy of the window's generator: the run draws from its own,
  // and the window takes it back (RandomAfter) only from a run that was not stopped, so the
  // draws of completed runs follow one another as if each had run in turn and a stopped run
  // had never started. `ended` is called once, last, on the run's thread (or on the calling
  // thread when no thread can be had); the run's results may be read after Join.
  ArtRun(std::uint64_t id, std::shared_ptr<const TPicture> picture, const Settings& settings,
         std::shared_ptr<const GlyphRasteriser> font, const Random& random, const Parallelism& parallelism,
         std::function<void(std::uint64_t)> ended, std::shared_ptr<const ShrunkPicture> shrunk = nullptr);
  // Stops the run if it still goes and waits for its thread.
  ~ArtRun();
  ArtRun(const ArtRun&) = delete;
  ArtRun& operator=(const ArtRun&) = delete;

  std::uint64_t Id() const { return id_; }
  const std::shared_ptr<const TPicture>& Picture() const { return picture_; }
  // From any thread; the run ends at its next line.
  void RequestStop() { control_.RequestStop(); }
  const RunControl& Control() const { return control_; }

  // Waits for the thread to end. Afterwards: whether it was stopped, its error (none after a
  // stop), whether its art had begun (then Art() holds it, in full without an error), and the
  // generator as the run left it.
  void Join();
  bool Stopped() const { return stopped_; }
  std::exception_ptr Error() const { return error_; }
  bool Begun() const { return sink_.Begun(); }
  TextModel& Art() { return art_; }
  const Random& RandomAfter() const { return random_; }
  // The shrunk rows this run made, for the next run to start from; none unless it completed,
  // shrank, and the rows are few enough to be worth keeping.
  std::shared_ptr<const ShrunkPicture> Shrunk() const { return made_; }

 private:
  void Run() noexcept;

  const std::uint64_t id_;
  const std::shared_ptr<const TPicture> picture_;
  const Settings settings_;
  const std::shared_ptr<const GlyphRasteriser> font_;
  Random random_;
  const Parallelism parallelism_;
  const std::function<void(std::uint64_t)> ended_;
  const std::shared_ptr<const ShrunkPicture> given_;
  std::shared_ptr<ShrunkPicture> made_;
  RunControl control_;
  TextModel art_;
  ArtSink sink_{art_};
  std::exception_ptr error_;
  bool stopped_ = false;
  std::optional<AsidePart> part_;  // last: started once everything it reads is in place
};

}  // namespace gw
