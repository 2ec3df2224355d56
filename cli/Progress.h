// A one-line progress bar on a terminal, for runs long enough to leave the user wondering.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "convert/RunControl.h"
#include "platform/Concurrency.h"

namespace gw::cli {

// How long a run goes without a word before its bar shows: shorter runs never show one, so a
// quick conversion does not flicker.
constexpr std::chrono::milliseconds kProgressDelay{500};

bool StandardErrorIsTerminal();

// Draws how far `control`'s run has come on the terminal `fd`, in place on one line, once
// started, and erases it when destroyed or erased, so the
// terminal is left as it was. Construct after the InterruptGuard: its thread must inherit the
// blocked signals.
class ProgressBar {
 public:
  ProgressBar(const RunControl& control, int fd) : control_(control), fd_(fd) {}
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Starts drawing once `delay` has passed (at once for a delay of 0). Separate from the
  // construction so that whoever erases the bar on an interrupt can know of it first.
  void Start(std::chrono::milliseconds delay = kProgressDelay);
  // Erases the bar and draws no more; safe from any thread (the interrupt watcher's).
  void Erase();
  // Writes a whole message line where the bar is; the bar comes back below it at its next
  // redraw. From any thread.
  void Interject(std::string_view line);

 private:
  void Draw();  // with mutex_ held
  void Watch(std::chrono::milliseconds delay);

  const RunControl& control_;
  const int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool finished_ = false;
  std::string shown_;  // what the line shows now; empty when nothing is drawn
  // Without a thread of its own the bar is simply not drawn: the run goes on as in a pipe.
  std::optional<AsidePart> watcher_;
};

// While alive, routes what is written to `stream` line by line over `bar`, so that a warning
// during a run is not written after the bar on the same line.
class LinesOverBar : private std::streambuf {
 public:
  LinesOverBar(std::ostream& stream, ProgressBar& bar);
  ~LinesOverBar() override;
  LinesOverBar(const LinesOverBar&) = delete;
  LinesOverBar& operator=(const LinesOverBar&) = delete;

 private:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

  std::ostream& stream_;
  ProgressBar& bar_;
  std::streambuf* before_;
  std::mutex mutex_;  // warnings come from the decoding threads too
  std::string pending_;
};

}  // namespace gw::cli
