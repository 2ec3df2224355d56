// A run of the window's that goes on a thread of its own and can be asked to stop at its next
// line: a conversion or an export. It keeps how the run ended (stopped, or its error) for after
// Join, and stops and joins the run when it goes, so no run outlives what it reads.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "convert/RunControl.h"
#include "platform/Concurrency.h"

namespace gw {

class RunAside {
 public:
  RunAside() = default;
  ~RunAside() {
    control_.RequestStop();
    part_.reset();
  }
  RunAside(const RunAside&) = delete;
  RunAside& operator=(const RunAside&) = delete;

  // Starts `work` on a thread of its own (or on the calling thread when no thread can be had);
  // `ended` is called once, last, on the same thread. A run ends stopped where `work` throws
  // RunStopped, which its control throws once a stop is asked for. Started once, by an owner
  // whose members `work` reads: as its last member, it is stopped and joined before they go.
  void Start(std::function<void(RunControl&)> work, std::function<void()> ended) {
    part_.emplace(
        [this, work = std::move(work), ended = std::move(ended)] {
          try {
            work(control_);
          } catch (const RunStopped&) {
            stopped_ = true;
          } catch (...) {
            error_ = std::current_exception();
          }
          if (ended) ended();
        },
        true);
  }

  // From any thread; the run ends at its next line.
  void RequestStop() { control_.RequestStop(); }
  const RunControl& Control() const { return control_; }

  // Waits for the run. Afterwards: whether it was stopped, and its error (none after a stop).
  void Join() { part_->Join(); }
  bool Stopped() const { return stopped_; }
  std::exception_ptr Error() const { return error_; }

 private:
  RunControl control_;
  std::exception_ptr error_;
  bool stopped_ = false;
  std::optional<AsidePart> part_;  // last: started once everything it reads is in place
};

}  // namespace gw
