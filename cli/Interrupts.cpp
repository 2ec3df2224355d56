#include "cli/Interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <utility>

#include "platform/Concurrency.h"

namespace gw::cli {

struct InterruptGuard::State {
  std::mutex mutex;
  std::string path;
  std::function<void()> tidy;
  sigset_t signals;
};

InterruptGuard::InterruptGuard() : state_(std::make_shared<State>()) {
  sigemptyset(&state_->signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal that whoever started the run ignores (nohup; a script's background job, which the
    // shell makes deaf to Ctrl+C) must not end it: it is left ignored.
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&state_->signals, s);
  }
  pthread_sigmask(SIG_BLOCK, &state_->signals, nullptr);
  const bool watching = RunWatcher([state = state_] {
    int signal = 0;
    if (sigwait(&state->signals, &signal) != 0) return;
    {
      std::lock_guard lock(state->mutex);
      if (state->tidy) state->tidy();
      if (!state->path.empty()) unlink(state->path.c_str());
    }
    // Die of the signal itself, so that the caller sees how the run ended.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(signal, &defaultAction, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    _exit(128 + signal);
  });
  // Without a thread to wait for them, the signals end the run as they always would.
  if (!watching) pthread_sigmask(SIG_UNBLOCK, &state_->signals, nullptr);
}

InterruptGuard::~InterruptGuard() {
  std::lock_guard lock(state_->mutex);
  state_->path.clear();
  state_->tidy = nullptr;
}

void InterruptGuard::RemoveOnInterrupt(const std::string& path) {
  std::lock_guard lock(state_->mutex);
  state_->path = path;
}

void InterruptGuard::RemoveOnInterrupt(const std::function<std::string()>& make) {
  std::lock_guard lock(state_->mutex);
  state_->path = make();
}

void InterruptGuard::TidyOnInterrupt(std::function<void()> tidy) {
  std::lock_guard lock(state_->mutex);
  state_->tidy = std::move(tidy);
}

}  // namespace gw::cli
