// Waiting for the background tasks from the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/run_loop.h"
#include "support/bounded_wait.h"
#include "util/background_tasks.h"

namespace {

using namespace std::chrono_literals;

// A task that ends by posting to the main thread and waiting there (as an
// avatar download announces its new picture) must not stop a wait of the
// main thread for ever: the wait serves the main run loop.
TEST(BackgroundTasks, AWaitOnTheMainThreadServesATaskThatWaitsForIt) {
  std::atomic<bool> announced{false};
  util::BackgroundTasks::shared().run("announces", [&announced] {
    platform::RunLoop::main().performOnMain([&announced] { announced = true; }, /*wait=*/true);
  });
  const bool idle = util::BackgroundTasks::shared().waitUntilIdle(5s);
  // Whatever the wait did, the task ends before the test does (it holds
  // the test's flag): one that does not end stops the binary.
  const auto limit = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
  while (!util::BackgroundTasks::shared().waitUntilIdle(0ms)) {
    if (std::chrono::steady_clock::now() >= limit) testsupport::abortStuck("the announcing task", testsupport::kWaitLimit);
    platform::RunLoop::main().runUntilIdle();
  }
  EXPECT_TRUE(idle) << "the main thread's wait did not end within 5 s";
  EXPECT_TRUE(announced);
}

TEST(BackgroundTasks, AWaitEndsAtItsBoundWhileATaskRuns) {
  std::atomic<bool> release{false};
  util::BackgroundTasks::shared().run("holds", [&release] {
    while (!release) std::this_thread::sleep_for(1ms);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(util::BackgroundTasks::shared().waitUntilIdle(100ms));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  release = true;
  EXPECT_TRUE(util::BackgroundTasks::shared().waitUntilIdle(10s));
}

// A burst of tasks for one pool holds only the pool's threads: while the
// first ones wait, the rest wait in the queue (and none is lost), and a
// wait for idleness counts the queued ones too.
TEST(BackgroundTasks, APoolRunsABurstOnItsFewThreadsInTurn) {
  constexpr int kTasks = 40;
  constexpr size_t kWorkers = 3;
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int started = 0, ended = 0, atOnce = 0, most = 0;
  for (int i = 0; i < kTasks; ++i) {
    util::BackgroundTasks::shared().runInPool("test pool", kWorkers, [&] {
      std::unique_lock<std::mutex> lock(mutex);
      ++started;
      most = std::max(most, ++atOnce);
      changed.notify_all();
      changed.wait(lock, [&] { return open; });
      --atOnce;
      ++ended;
    });
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, testsupport::kWaitLimit, [&] { return started == static_cast<int>(kWorkers); }));
    // Threads of their own would all have started by now; the pool's do not.
    changed.wait_for(lock, 300ms, [&] { return started > static_cast<int>(kWorkers); });
    EXPECT_EQ(started, static_cast<int>(kWorkers));
  }
  EXPECT_FALSE(util::BackgroundTasks::shared().waitUntilIdle(0ms));
  {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
  }
  changed.notify_all();
  EXPECT_TRUE(util::BackgroundTasks::shared().waitUntilIdle(testsupport::kWaitLimit));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(ended, kTasks);
  EXPECT_LE(most, static_cast<int>(kWorkers));
}

}  // namespace
