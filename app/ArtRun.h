// One conversion of the shown picture, run on a thread of its own so that the window keeps
// answering: it owns everything it reads (the picture, and the request with its font and a
// generator of its own) and everything it makes, so nothing the window changes meanwhile
// reaches it.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "app/RunAside.h"
#include "convert/ConvertRun.h"
#include "convert/KeptShrink.h"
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
  ArtRun(const ArtRun&) = delete;
  ArtRun& operator=(const ArtRun&) = delete;

  std::uint64_t Id() const { return id_; }
  const std::shared_ptr<const TPicture>& Picture() const { return picture_; }
  // From any thread; the run ends at its next line.
  void RequestStop() { aside_.RequestStop(); }
  const RunControl& Control() const { return aside_.Control(); }

  // Waits for the thread to end. Afterwards: whether it was stopped, its error (none after a
  // stop), whether its art had begun (then Art() holds it, in full without an error), and the
  // generator as the run left it.
  void Join() { aside_.Join(); }
  bool Stopped() const { return aside_.Stopped(); }
  std::exception_ptr Error() const { return aside_.Error(); }
  bool Begun() const { return sink_.Begun(); }
  TextModel& Art() { return art_; }
  const Random& RandomAfter() const { return request_.random; }

 private:
  void Run(RunControl& control);

  const std::uint64_t id_;
  const std::shared_ptr<const TPicture> picture_;
  RunRequest request_;
  const Parallelism parallelism_;
  const std::function<void(std::uint64_t)> ended_;
  const std::shared_ptr<KeptShrink> kept_;
  TextModel art_;
  ArtSink sink_{art_};
  // Last: started once everything the run reads is in place, and stopped and joined when the
  // ArtRun goes, before anything the run reads.
  RunAside aside_;
};

}  // namespace gw
