// One conversion of the shown picture, run on a thread of its own so that the window keeps
// answering: it owns everything it reads (the picture, and the request with its font and a
// generator of its own) and everything it makes, so nothing the window changes meanwhile
// reaches it.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "convert/ConvertRun.h"
#include "convert/KeptShrink.h"
#include "convert/RunControl.h"
#include "picture/Picture.h"
#include "platform/Concurrency.h"
#include "platform/Random.h"
#include "text/ArtSink.h"
#include "text/TextModel.h"

namespace gw {

class ArtRun {
 public:
  // Starts the run of `request` over `picture`, from the rows `kept` holds where they serve it
  // (none: from the picture). The request's generator is a copy of the window's: the run draws
  // from its own, and the window takes it back (RandomAfter) only from a run that was not
  // stopped, so the draws of completed runs follow one another as if each had run in turn and a
  // stopped run had never started; its font owns the font it gives. `ended` is called once,
  // last, on the run's thread (or on the calling thread when no thread can be had); the run's
  // results may be read after Join.
  ArtRun(std::uint64_t id, std::shared_ptr<const TPicture> picture, RunRequest request, const Parallelism& parallelism,
         std::function<void(std::uint64_t)> ended, std::shared_ptr<KeptShrink> kept = nullptr);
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
  const Random& RandomAfter() const { return request_.random; }

 private:
  void Run() noexcept;

  const std::uint64_t id_;
  const std::shared_ptr<const TPicture> picture_;
  RunRequest request_;
  const Parallelism parallelism_;
  const std::function<void(std::uint64_t)> ended_;
  const std::shared_ptr<KeptShrink> kept_;
  RunControl control_;
  TextModel art_;
  ArtSink sink_{art_};
  std::exception_ptr error_;
  bool stopped_ = false;
  std::optional<AsidePart> part_;  // last: started once everything it reads is in place
};

}  // namespace gw
