// The monkey's hang verdict: an event loop that stops beating for longer than allowed is
// reported and the process ends; one that beats, or is paused between runs, is left alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "Watchdog.h"

namespace gw::monkey {
namespace {

using namespace std::chrono_literals;

TEST(WatchdogDeathTest, ASilentLoopIsReportedAndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Watchdog watchdog(300ms, [](std::chrono::milliseconds silent) {
          std::fprintf(stderr, "silent for %lld ms\n", static_cast<long long>(silent.count()));
        });
        watchdog.Beat();
        std::this_thread::sleep_for(3s);
      },
      "silent for [0-9]+ ms");
}

TEST(WatchdogTest, ABeatingOrPausedLoopIsLeftAlone) {
  std::atomic<bool> reported = false;
  Watchdog watchdog(300ms, [&](std::chrono::milliseconds) { reported = true; });
  for (int i = 0; i < 20; ++i) {
    watchdog.Beat();
    std::this_thread::sleep_for(50ms);
  }
  watchdog.Pause();
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(reported);
}

}  // namespace
}  // namespace gw::monkey
