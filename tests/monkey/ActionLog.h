// What the monkey did, line by line: each line goes to the log file (if any) at once, so that a
// crash leaves the actions before it on disk, and the last lines are kept for a report.
#pragma once

#include <unistd.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace gw::monkey {

class ActionLog {
 public:
  // `fd` is an open file to write to, or -1.
  explicit ActionLog(int fd) : fd_(fd), start_(std::chrono::steady_clock::now()) {}

  // One action, numbered.
  void Action(const std::string& what) { Write("#" + std::to_string(++actions_) + " " + what); }
  // Anything else worth keeping beside the actions (a box shown, a library's warning).
  void Note(const std::string& what) { Write("   " + what); }

  long Actions() const { return actions_; }

  // The last lines, oldest first; callable from another thread.
  std::vector<std::string> Last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {last_.begin(), last_.end()};
  }

 private:
  void Write(const std::string& what) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    const std::string line = std::to_string(ms) + " ms " + what;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last_.push_back(line);
      if (last_.size() > kKept) last_.pop_front();
    }
    if (fd_ >= 0) {
      const std::string out = line + "\n";
      [[maybe_unused]] const ssize_t written = write(fd_, out.data(), out.size());
    }
  }

  static constexpr std::size_t kKept = 40;
  const int fd_;
  const std::chrono::steady_clock::time_point start_;
  long actions_ = 0;
  mutable std::mutex mutex_;
  std::deque<std::string> last_;
};

}  // namespace gw::monkey
