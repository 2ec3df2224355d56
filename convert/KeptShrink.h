// The rows a run shrank a picture to, kept for the next run of the same picture: a live change
// of anything but the shrink (the contrast, the characters, Colour, dither, invert) then maps
// the kept rows again instead of reading the whole picture. The window keeps one; the tool,
// which converts a picture once, keeps none.
#pragma once

#include <memory>
#include <mutex>

#include "convert/ConvertRun.h"

namespace gw {

class KeptShrink {
 public:
  // The run of `request` over `rows` (as ConvertRows gives it), from the rows kept here where
  // they were shrunk from the very same `picture` by the same shrink and, in shape mode, sampled
  // at the grid of the request's font; otherwise from `rows`, its shrunk rows then kept in place
  // of the last ones where they are worth keeping. `picture` is what `rows` reads (the picture
  // held whole); it is kept alive with its rows, so that no other picture can take its place
  // and be served them. Runs on several threads may share one KeptShrink.
  void Convert(RowSource& rows, const std::shared_ptr<const void>& picture, RunRequest& request, LineSink& sink,
               const RunContext& context);

  // Lets go of the kept rows and of the picture they were shrunk from.
  void Clear();

 private:
  struct Rows;
  std::shared_ptr<const Rows> Current() const;

  mutable std::mutex mutex_;
  std::shared_ptr<const Rows> kept_;
};

}  // namespace gw
