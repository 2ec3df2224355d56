#include "cli/BandReader.h"

#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace gw::cli {

namespace {

struct Band {
  std::vector<std::uint8_t> pixels;
  int rows = 0;
};

// Three bands: one being decoded, one being converted, one waiting in between.
constexpr int kBands = 3;

class BandQueue {
 public:
  BandQueue(std::size_t bandBytes) {
    for (auto& b : bands_) b.pixels.resize(bandBytes);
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

  // Converting side: the next filled band; rethrows the reader's error when it is next.
  Band& TakeFilled() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || filled_ > consumed_; });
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
  std::exception_ptr error_;
};

void ReadSerially(PictureSource& source, int bandRows, const std::function<void()>& prepare,
                  const BandConsumer& consume) {
  prepare();
  const std::size_t stride = std::size_t(source.Width()) * 3;
  std::vector<std::uint8_t> band(stride * std::size_t(bandRows));
  while (const int rows = source.ReadRows(band.data(), stride, bandRows)) consume(band.data(), stride, rows);
}

}  // namespace

void ReadInBands(PictureSource& source, int bandRows, bool threaded, const std::function<void()>& prepare,
                 const BandConsumer& consume) {
  if (!threaded) return ReadSerially(source, bandRows, prepare, consume);

  const std::size_t stride = std::size_t(source.Width()) * 3;
  BandQueue queue(stride * std::size_t(bandRows));
  std::thread reader([&] {
    try {
      while (Band* band = queue.TakeFree()) {
        band->rows = source.ReadRows(band->pixels.data(), stride, bandRows);
        queue.Fill();
        if (band->rows == 0) return;
      }
    } catch (...) {
      queue.Fail(std::current_exception());
    }
  });
  try {
    prepare();
    for (;;) {
      Band& band = queue.TakeFilled();
      if (band.rows == 0) break;
      consume(band.pixels.data(), stride, band.rows);
      queue.Release();
    }
  } catch (...) {
    queue.Stop();
    reader.join();
    throw;
  }
  reader.join();
}

bool UseReadingThread(std::int64_t pixels) {
  // GLYPHWEAVE_THREADS=1 forces the serial path and 2 the reading thread, so that tests can
  // check both against each other on small pictures; otherwise large pictures get the thread.
  if (const char* threads = std::getenv("GLYPHWEAVE_THREADS"); threads && *threads) return std::atoi(threads) > 1;
  return pixels >= (std::int64_t(1) << 20) && std::thread::hardware_concurrency() > 1;
}

}  // namespace gw::cli
