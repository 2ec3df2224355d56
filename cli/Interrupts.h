// An interrupted run (Ctrl-C, a terminal closed, a kill) must not leave its temporary output
// file behind. The interrupting signals are blocked in every thread and waited for by a thread
// of their own, which removes the file and then ends the program as the signal would have.
// Signals that the program was started ignoring stay ignored.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace gw::cli {

class InterruptGuard {
 public:
  // Construct before any other thread starts, so that every thread inherits the blocked signals.
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  // The file to remove should a signal end the run; empty for none.
  void RemoveOnInterrupt(const std::string& path);
  // Runs `make`, which creates the file and returns its path, and names that file for removal,
  // with a signal's handling held off meanwhile: a signal between the creation and the naming
  // would otherwise leave the file behind.
  void RemoveOnInterrupt(const std::function<std::string()>& make);
  // Run first when a signal ends the run (empty: nothing), to leave the terminal clean.
  void TidyOnInterrupt(std::function<void()> tidy);

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with the waiting thread, which outlives the guard
};

}  // namespace gw::cli
