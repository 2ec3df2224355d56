// The one way the tree runs a part aside, and where a picture read in two parts is split.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/Concurrency.h"

namespace gw {
namespace {

TEST(AsidePart, RunsThePartOnceAndPassesOnItsErrorOnce) {
  for (const bool threaded : {false, true}) {
    std::atomic<int> runs{0};
    std::atomic<bool> onOtherThread{false};
    const auto caller = std::this_thread::get_id();
    AsidePart part(
        [&] {
          ++runs;
          onOtherThread = std::this_thread::get_id() != caller;
          throw std::runtime_error("part failed");
        },
        threaded);
    EXPECT_EQ(part.Threaded(), threaded);
    try {
      part.Join();
      ADD_FAILURE() << "no error passed on, threaded " << threaded;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "part failed");
    }
    part.Join();  // the error was passed on once
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(onOtherThread, threaded);
  }
}

// Without a thread the part has run by the time the constructor returns, or, where the caller
// said it must run beside it, not at all.
TEST(AsidePart, APartWithoutAThreadRunsInTurnOrIsLeftToTheCaller) {
  int runs = 0;
  {
    AsidePart part([&] { ++runs; }, false);
    EXPECT_EQ(runs, 1);
  }
  {
    AsidePart part([&] { ++runs; }, false, AsidePart::NoThread::kLeaveToCaller);
    EXPECT_FALSE(part.Threaded());
  }
  EXPECT_EQ(runs, 1);
}

// The destructor waits for a part that is still running: nothing it uses goes first.
TEST(AsidePart, TheOwnerWaitsForThePart) {
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  {
    AsidePart part(
        [&] {
          while (!release) std::this_thread::yield();
          finished = true;
        },
        true);
    release = true;
  }
  EXPECT_TRUE(finished);
}

TEST(Parallelism, SplitRow) {
  struct Case {
    Parallelism p;
    int rows;
    bool canSplit;
    double fraction;
    int split;
  };
  const Case cases[] = {
      {Parallelism::Serial(), 100, true, 0.59, 100},                              // one thread: no second part
      {{.threads = 2}, 100, true, 0.59, 59},                                      // by size
      {{.threads = 2}, 100, false, 0.59, 100},                                    // a source that cannot split
      {{.threads = 2}, 100, true, 0.0, 100},                                      // too small to gain
      {{.threads = 2, .splitRow = 7}, 100, true, 0.0, 7},                         // forced, even when small
      {{.threads = 2, .splitRow = Parallelism::kNoSplit}, 100, true, 0.59, 100},  // forbidden
      {{.threads = 1, .splitRow = 7}, 100, true, 0.59, 100},                      // forced but one thread
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.p.SplitRow(c.rows, c.canSplit, c.fraction), c.split)
        << c.p.threads << " " << c.p.splitRow << " " << c.canSplit << " " << c.fraction;
}

}  // namespace
}  // namespace gw
