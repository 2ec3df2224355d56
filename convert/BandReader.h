// Reads a picture band by band. With a second thread, the next band is decoded (and, while the
// caller is busy, given its work) while the caller converts the one before, so the two overlap;
// the serial path does exactly the same work in turn, and both hand over the same bands in the
// same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "colour/ColorConv.h"
#include "platform/RowSource.h"

namespace gw {

struct Band {
  std::vector<std::uint8_t> pixels;  // rows of blue, green, red, `stride` bytes apart
  std::size_t stride = 0;
  int rows = 0;
  std::vector<TColor> colours;  // room for whatever the band's work works out per pixel
  bool worked = false;          // whether the band's work is done

  const std::uint8_t* Row(int r) const { return pixels.data() + stride * std::size_t(r); }
};

// Work on a band that may run on either side: on the reading side right after the band was
// read, or on the calling side when that side would otherwise wait for the band. `side` is 0
// on the reading thread and 1 on the calling one, so that each can keep state of its own.
// Returns whether it did the work: work that depends on what `prepare` decides declines until
// then, and the calling side, which only consumes after `prepare`, does it.
using BandWork = std::function<bool(Band&, int side)>;
using BandConsumer = std::function<void(const Band&)>;

// Reads every row of `source`, top to bottom, in bands of up to `bandRows` rows, runs `work`
// (when given) on each, on whichever side is free, and hands it to `consume`. `prepare` runs
// first on the calling thread (with `threaded`, while the first bands are read; where no
// thread can be had, the serial path is taken). An error from any of them ends the call and
// passes on; a reading thread is always stopped and joined before it does.
void ReadInBands(RowSource& source, int bandRows, bool threaded, const std::function<void()>& prepare,
                 const BandWork& work, const BandConsumer& consume);

}  // namespace gw
