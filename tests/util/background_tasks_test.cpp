// Waiting for the background tasks from the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

}  // namespace
