// Reads a picture band by band. With a second thread, the next band is decoded while the
// caller works on the one before, so decoding and converting overlap; the serial path does
// exactly the same work in turn, and both hand over the same rows in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "cli/PictureSource.h"

namespace gw::cli {

// Called with `count` rows of the picture (blue, green, red), `stride` bytes apart.
using BandConsumer = std::function<void(const std::uint8_t* rows, std::size_t stride, int count)>;

// Reads every row of `source`, top to bottom, in bands of up to `bandRows` rows. `prepare`
// runs first on the calling thread (with `threaded`, while the first bands are decoded).
// An error from reading, preparing or consuming ends the call and passes on; a reading
// thread is always stopped and joined before it does.
void ReadInBands(PictureSource& source, int bandRows, bool threaded, const std::function<void()>& prepare,
                 const BandConsumer& consume);

// Whether a picture of this many pixels is read on a second thread.
bool UseReadingThread(std::int64_t pixels);

}  // namespace gw::cli
