#include "convert/BandReader.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Concurrency.h"

namespace gw {

namespace {

// Three bands: one being decoded, one being converted, one waiting in between.
constexpr int kBands = 3;

class BandQueue {
 public:
  BandQueue(std::size_t stride, int bandRows) {
    for (auto& b : bands_) {
      b.pixels.resize(stride * std::size_t(bandRows));
      b.stride = stride;
    }
  }

  // Reading side: the next free band, or nullptr once the consumer has stopped.
  Band* TakeFree() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || filled_ - consumed_ < kBands; });
    return stopped_ ? nullptr : &bands_[filled_ % kBands];
  }
  void Fill() {
    std::lock_guard lock(mutex_);
    ++filled_;
    changed_.notify_all();
  }
  void Fail(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    error_ = error;
    failed_ = true;
    changed_.notify_all();
  }

  // Whether the converting side has nothing to do but wait for the next band.
  bool ConsumerWaiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

  // Converting side: the next filled band; rethrows the reader's error when it is next.
  Band& TakeFilled() {
    std::unique_lock lock(mutex_);
    waiting_ = true;
    changed_.wait(lock, [&] { return failed_ || filled_ > consumed_; });
    waiting_ = false;
    if (filled_ == consumed_) std::rethrow_exception(error_);
    return bands_[consumed_ % kBands];
  }
  void Release() {
    std::lock_guard lock(mutex_);
    ++consumed_;
    changed_.notify_all();
  }
  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Band bands_[kBands];
  long filled_ = 0;
  long consumed_ = 0;
  bool stopped_ = false;
  bool failed_ = false;
  bool waiting_ = false;
  std::exception_ptr error_;
};

void Work(Band& band, const BandWork& work, int side) {
  if (!band.worked) band.worked = band.rows == 0 || !work || work(band, side);
}

}  // namespace

void ReadInBands(RowSource& source, int bandRows, bool threaded, const std::function<void()>& prepare,
                 const BandWork& work, const BandConsumer& consume) {
  const std::size_t stride = std::size_t(source.Width()) * 3;
  std::optional<BandQueue> queue;
  std::optional<AsidePart> reader;
  if (threaded) {
    queue.emplace(stride, bandRows);
    reader.emplace(
        [&] {
          try {
            while (Band* band = queue->TakeFree()) {
              const int rows = band->rows = source.ReadRows(band->pixels.data(), stride, bandRows);
              // A converting side that waits gets the band at once and does the work itself.
              band->worked = false;
              if (!queue->ConsumerWaiting()) Work(*band, work, 0);
              queue->Fill();
              if (rows == 0) return;
            }
          } catch (...) {
            queue->Fail(std::current_exception());
          }
        },
        true, AsidePart::NoThread::kLeaveToCaller);
  }
  if (!reader || !reader->Threaded()) {
    prepare();
    Band band;
    band.pixels.resize(stride * std::size_t(bandRows));
    band.stride = stride;
    while ((band.rows = source.ReadRows(band.pixels.data(), stride, bandRows)) > 0) {
      band.worked = false;
      Work(band, work, 1);
      consume(band);
    }
    return;
  }

  try {
    prepare();
    for (;;) {
      Band& band = queue->TakeFilled();
      if (band.rows == 0) break;
      Work(band, work, 1);
      consume(band);
      queue->Release();
    }
  } catch (...) {
    queue->Stop();
    throw;  // the reader is joined as it goes out of scope
  }
  reader->Join();
}

}  // namespace gw
