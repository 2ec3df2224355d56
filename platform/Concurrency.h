// How much of a picture's work may go to a second core, and the one way the tree runs a part of
// its work aside. The front ends pass the machine's parallelism in; tests pass settings that
// force each path on small pictures, so that the paths can be held against each other.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

namespace gw {

struct Parallelism {
  // Where a picture is read in two parts only where its size puts the split.
  static constexpr int kSplitBySize = -1;
  // Never read in two parts.
  static constexpr int kNoSplit = -2;

  // 1 keeps every part on the calling thread; 2 or more lets a part go to a second thread.
  int threads = 1;
  // A conversion gives its reading a thread of its own from this many pixels on: below it the
  // thread costs more than it saves.
  std::int64_t readingThreadPixels = std::int64_t(1) << 20;
  // The first row of the second part of a picture read in two parts (of the picture, or of
  // the shrunk picture when a conversion shrinks it), or kSplitBySize, or kNoSplit. A picture
  // too short for the row is not split.
  int splitRow = kSplitBySize;

  // What this machine's cores allow.
  static Parallelism OfMachine() { return {std::thread::hardware_concurrency() > 1 ? 2 : 1}; }
  // Everything on the calling thread.
  static Parallelism Serial() { return {1}; }

  // Whether a conversion of this many pixels reads on a thread of its own.
  bool ReadingThread(std::int64_t pixels) const { return threads > 1 && pixels >= readingThreadPixels; }
  // Where a picture of `rows` rows read in two parts starts its second part: `fraction` of the
  // way down (0 for a picture too small to split), or the row asked for; `rows` (no second
  // part) when the source cannot be split or nothing may run aside.
  int SplitRow(int rows, bool canSplit, double fraction) const;
};

// A part of a piece of work, run aside: on a thread of its own where `threaded` and a thread
// can be had, otherwise right away, in turn, on the calling thread. Either way Join waits for
// it and passes on its error; the destructor joins too, so no thread outlives its owner (a part
// that loops must be told to stop before that).
class AsidePart {
 public:
  // What happens to a part that gets no thread: it runs in turn, or (for a part that needs the
  // caller to run beside it, as a producer needs its consumer) it is left to the caller, who
  // sees that Threaded() is false and does the work another way.
  enum class NoThread { kRunInTurn, kLeaveToCaller };

  AsidePart(std::function<void()> part, bool threaded, NoThread noThread = NoThread::kRunInTurn);
  ~AsidePart();
  AsidePart(const AsidePart&) = delete;
  AsidePart& operator=(const AsidePart&) = delete;

  // Waits for the part; rethrows its error, once.
  void Join();
  // Whether the part runs on a thread of its own.
  bool Threaded() const { return thread_.joinable(); }

 private:
  void Run() noexcept;

  std::function<void()> part_;
  std::exception_ptr error_;
  std::thread thread_;
};

// A part that watches for as long as the process lives (the tool's wait for a signal), on a
// thread of its own that nobody joins. Returns false, the part not run, when no thread can be
// had.
bool RunWatcher(std::function<void()> part);

}  // namespace gw
