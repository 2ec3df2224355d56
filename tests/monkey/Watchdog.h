// Watches the event loop from a thread of its own: a timer in the loop beats, and when no beat
// has come for the allowed time the loop is taken to hang. The report is printed from the
// watching thread (the loop's thread is stuck), then the process is ended with SIGABRT sent to
// the stuck thread, so that a sanitizer's handler shows where it was.
#pragma once

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace gw::monkey {

class Watchdog {
 public:
  // `report` runs on the watching thread when the loop hangs.
  Watchdog(std::chrono::milliseconds allowed, std::function<void(std::chrono::milliseconds)> report);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Called by the loop's thread, at least a few times a second while the loop runs.
  void Beat();
  // Between runs of the loop (the windows made again) nothing beats: the watch pauses.
  void Pause();

 private:
  void Watch();

  const std::chrono::milliseconds allowed_;
  std::function<void(std::chrono::milliseconds)> report_;
  const pthread_t loopThread_;
  std::atomic<std::int64_t> lastBeat_;  // steady clock, in milliseconds; 0 while paused
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace gw::monkey
