/*
 * Beat and Pause only store a time stamp, which a thread started by the constructor compares with
 * the clock about four times a second until the destructor stops it.
 */
#include "Watchdog.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace gw::monkey {

namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Construct it on the loop's thread: pthread_self() picks the thread that gets SIGABRT. Watching
// starts with the first Beat.
Watchdog::Watchdog(std::chrono::milliseconds allowed, std::function<void(std::chrono::milliseconds)> report)
    : allowed_(allowed), report_(std::move(report)), loopThread_(pthread_self()), lastBeat_(0) {
  thread_ = std::thread([this] { Watch(); });
}

Watchdog::~Watchdog() {
  {
    // Set under the mutex, so the watcher cannot miss the wake-up between its check and its wait.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  thread_.join();
}

void Watchdog::Beat() { lastBeat_.store(NowMs()); }

void Watchdog::Pause() { lastBeat_.store(0); }

void Watchdog::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; })) {
    const std::int64_t last = lastBeat_.load();
    if (last == 0) continue;
    const std::int64_t silent = NowMs() - last;
    // Checks come every 250 ms, so with 300 ms allowed a hang may be reported only after about
    // 500.
    if (silent <= allowed_.count()) continue;
    report_(std::chrono::milliseconds(silent));
    pthread_kill(loopThread_, SIGABRT);
    // Should the signal not end the process (it is blocked in that thread), end it from here.
    sleep(5);
    std::abort();
  }
}

}  // namespace gw::monkey
