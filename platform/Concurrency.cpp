/*
 * Picks the row where a second part starts, and runs work on other threads. Run stores a part's
 * exception in error_, and Join reads it only after the thread has ended, so no lock is needed.
 * The destructor waits too, but drops the error.
 */
#include "platform/Concurrency.h"

#include <system_error>
#include <utility>

namespace gw {

int Parallelism::SplitRow(int rows, bool canSplit, double fraction) const {
  if (!canSplit || threads < 2 || splitRow == kNoSplit) return rows;
  if (splitRow >= 0) return splitRow;
  // Rounds to the nearest row. One row at 0.4 gives 0, an empty first part, so rows comes back and
  // nothing is split.
  const int split = int(rows * fraction + 0.5);
  return split == 0 ? rows : split;
}

AsidePart::AsidePart(std::function<void()> part, bool threaded, NoThread noThread) : part_(std::move(part)) {
  if (threaded) {
    try {
      thread_ = std::thread([this] { Run(); });
      return;
    } catch (const std::system_error&) {
      // No thread to be had.
    }
  }
  if (noThread == NoThread::kRunInTurn) Run();
}

AsidePart::~AsidePart() {
  if (thread_.joinable()) thread_.join();
}

void AsidePart::Run() noexcept {
  // An exception that left a thread's function would end the process.
  try {
    part_();
  } catch (...) {
    error_ = std::current_exception();
  }
}

void AsidePart::Join() {
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

bool RunWatcher(std::function<void()> part) {
  try {
    std::thread(std::move(part)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace gw
