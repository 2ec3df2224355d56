// A conversion's link to whoever started it, usable from any thread: a request to stop, which
// the run checks between rows, and how far it has come.
#pragma once

#include <atomic>
#include <exception>

namespace gw {

// How a run ends when it was asked to stop: nothing of it is to be shown.
class RunStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "the conversion was stopped"; }
};

class RunControl {
 public:
  void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
  bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }

  // Lines made so far and the number the run will make (0 until its table is built).
  int LinesDone() const { return done_.load(std::memory_order_relaxed); }
  int LinesTotal() const { return total_.load(std::memory_order_relaxed); }

  // For the run: it knows its size, and one more line is done; each throws RunStopped once a
  // stop has been asked for.
  void Begin(int lines) {
    total_.store(lines, std::memory_order_relaxed);
    CheckStop();
  }
  void LineDone() {
    done_.fetch_add(1, std::memory_order_relaxed);
    CheckStop();
  }
  void CheckStop() const {
    if (StopRequested()) throw RunStopped();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> done_{0};
  std::atomic<int> total_{0};
};

}  // namespace gw
