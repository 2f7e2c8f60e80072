#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>
#include <vector>

#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"
#include "support/bounded_wait.h"

using namespace std::chrono_literals;
using platform::RunLoop;

namespace {

// A real-clock loop that is not stopped by what the test waits for is
// stopped after 20 s, with a failure naming that.
void stopLater(RunLoop& loop, const std::string& what) {
  loop.performAfterDelay(testsupport::kWaitLimit, [&loop, what] {
    ADD_FAILURE() << what << " did not happen within 20 s";
    loop.stop();
  });
}

}  // namespace

class RunLoopTest : public ::testing::Test {
 protected:
  platform::ScopedManualClock clock_;
  RunLoop loop_;
};

TEST_F(RunLoopTest, TimersFireInDeadlineOrderAtTheirTimes) {
  std::vector<std::pair<std::string, int64_t>> fired;
  auto start = clock_->now();
  auto at = [&](const char* name) {
    return [&, name] {
      fired.emplace_back(name, std::chrono::duration_cast<std::chrono::seconds>(clock_->now() - start).count());
    };
  };
  loop_.performAfterDelay(90s, at("heartbeat"));
  loop_.performAfterDelay(30s, at("timeout"));
  loop_.performAfterDelay(5s, at("count"));
  auto repeating = loop_.scheduleTimer(40s, true, at("check"));
  loop_.runFor(100s);
  std::vector<std::pair<std::string, int64_t>> expected = {
      {"count", 5}, {"timeout", 30}, {"check", 40}, {"check", 80}, {"heartbeat", 90}};
  EXPECT_EQ(fired, expected);
  repeating->invalidate();
  loop_.runFor(100s);
  EXPECT_EQ(fired.size(), expected.size());
  EXPECT_EQ(loop_.pendingTimerCount(), 0u);
}

TEST_F(RunLoopTest, CancelledDelaysAndInvalidatedTimersNeverRun) {
  int ran = 0;
  auto a = loop_.performAfterDelay(10s, [&] { ++ran; });
  int target = 0;
  loop_.performAfterDelay(10s, &target, [&] { ran += 10; });
  loop_.performAfterDelay(20s, &target, [&] { ran += 100; });
  a.cancel();
  EXPECT_FALSE(a.isPending());
  loop_.cancelPerformRequests(&target);
  loop_.runFor(30s);
  EXPECT_EQ(ran, 0);
}

// A delay beyond the clock's range is held at its end (it never comes)
// rather than wrapping round to a time already past.
TEST_F(RunLoopTest, DelaysBeyondTheClocksRangeAreHeldAtItsEnds) {
  using Duration = platform::Clock::Duration;
  std::string fired;
  loop_.performAfterDelay(Duration::max(), [&] { fired += "max "; });
  loop_.performAfterDelay(Duration::max() - 1s, [&] { fired += "almost "; });
  auto repeating = loop_.scheduleTimer(Duration::max(), true, [&] { fired += "repeating "; });
  loop_.performAfterDelay(Duration::min(), [&] { fired += "min "; });
  loop_.runFor(24h * 365 * 100);
  EXPECT_EQ(fired, "min ");
  EXPECT_EQ(loop_.pendingTimerCount(), 3u);
  repeating->invalidate();
}

TEST_F(RunLoopTest, RepeatingTimerCanInvalidateItselfFromItsCallback) {
  int ticks = 0;
  std::shared_ptr<platform::Timer> t;
  t = loop_.scheduleTimer(1s, true, [&] {
    if (++ticks == 3) t->invalidate();
  });
  loop_.runFor(10s);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(t->isValid());
}

TEST_F(RunLoopTest, TasksRunInPostingOrderBeforeTimers) {
  std::string order;
  loop_.performAfterDelay(0s, [&] { order += "t"; });
  loop_.post([&] { order += "1"; });
  loop_.post([&] { order += "2"; });
  loop_.runUntilIdle();
  EXPECT_EQ(order, "12t");
}

TEST(RunLoopThreads, PerformOnMainFromMainThreadRunsInlineWithoutDeadlock) {
  RunLoop loop;
  loop.runUntilIdle();  // binds the loop to this thread
  bool ran = false;
  loop.performOnMain([&] { ran = true; }, /*wait=*/true);
  EXPECT_TRUE(ran);
}

TEST(RunLoopThreads, PerformOnMainWithWaitBlocksUntilTheLoopRanIt) {
  RunLoop loop;
  std::thread::id main_id;
  testsupport::TestThread main_thread("runs the loop", [&] {
    main_id = std::this_thread::get_id();
    loop.run();
  });
  main_thread.unblockWith([&] { loop.stop(); });
  // Until run() bound its thread.
  const auto limit = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
  while (loop.isMainThread() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  ASSERT_FALSE(loop.isMainThread()) << "the loop's run did not take its thread";
  std::thread::id ran_on;
  {
    testsupport::Watchdog stuck("performOnMain, waiting for the loop to run the call");
    loop.performOnMain([&] { ran_on = std::this_thread::get_id(); }, true);
  }
  EXPECT_EQ(ran_on, main_id);
  loop.stop();
  main_thread.join();
}

TEST(RunLoopThreads, RealClockTimerWakesARunningLoop) {
  RunLoop loop;
  std::atomic<bool> fired{false};
  loop.performAfterDelay(20ms, [&] {
    fired = true;
    loop.stop();
  });
  stopLater(loop, "the 20 ms timer");
  loop.run();
  EXPECT_TRUE(fired);
}

TEST(DispatchQueueTest, SerialQueueRunsInOrderOnOneThreadAndSyncIsReentrant) {
  platform::SerialQueue q("org.queue");
  std::vector<int> seen;
  std::set<std::thread::id> threads;
  for (int i = 0; i < 100; ++i)
    q.async([&, i] {
      seen.push_back(i);
      threads.insert(std::this_thread::get_id());
    });
  bool nested = false;
  q.sync([&] {
    EXPECT_TRUE(q.isCurrent());
    q.sync([&] { nested = true; });  // inline, no deadlock
  });
  EXPECT_TRUE(nested);
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_FALSE(q.isCurrent());
  EXPECT_EQ(q.label(), "org.queue");
}

// Tasks on queues of their own do not wait for one another: the first
// holds on until the second, started after it, has run.
TEST(DispatchQueueTest, TasksOnOwnQueuesRunSideBySideAndTheirQueuesGo) {
  std::promise<void> secondRan;
  auto second = secondRan.get_future().share();
  std::promise<bool> firstSawSecond;
  auto first = firstSawSecond.get_future();
  platform::asyncOnOwnQueue("own.first", [&] {
    firstSawSecond.set_value(second.wait_for(testsupport::kWaitLimit) == std::future_status::ready);
  });
  platform::asyncOnOwnQueue("own.second", [&] { secondRan.set_value(); });
  ASSERT_EQ(first.wait_for(testsupport::kWaitLimit), std::future_status::ready);
  EXPECT_TRUE(first.get());
  // Both finish, and no queue stays behind them.
  auto until = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
  while (platform::ownQueuesRunning() > 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(platform::ownQueuesRunning(), 0u);
}

TEST(DispatchQueueTest, OperationQueueNeverExceedsItsWidth) {
  platform::OperationQueue q(2);
  std::atomic<int> running{0}, peak{0}, started{0}, done{0};
  for (int i = 0; i < 12; ++i)
    q.addOperation([&] {
      ++started;
      int now = ++running;
      int p = peak.load();
      while (now > p && !peak.compare_exchange_weak(p, now)) {
      }
      // Hold on until a second operation has started, so that two really
      // overlap however slowly the workers are scheduled (bounded wait:
      // with a width of one the second never comes).
      auto until = std::chrono::steady_clock::now() + 2s;
      while (started < 2 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(1ms);
      --running;
      ++done;
    });
  {
    testsupport::Watchdog stuck("the queue's twelve operations");
    q.waitUntilAllOperationsAreFinished();
  }
  EXPECT_EQ(done, 12);
  EXPECT_EQ(peak, 2);
}

TEST(DispatchQueueTest, CancelDropsOperationsThatHaveNotStarted) {
  platform::OperationQueue q(1);
  std::promise<void> release;
  auto gate = release.get_future().share();
  std::atomic<int> ran{0};
  std::promise<void> started;
  q.addOperation([&] {
    started.set_value();
    // Bounded: a test that ends early leaves the gate shut.
    gate.wait_for(testsupport::kWaitLimit);
    ++ran;
  });
  ASSERT_EQ(started.get_future().wait_for(testsupport::kWaitLimit), std::future_status::ready)
      << "the first operation did not start";
  for (int i = 0; i < 5; ++i) q.addOperation([&] { ++ran; });
  q.cancelAllOperations();
  release.set_value();
  {
    testsupport::Watchdog stuck("the operation that was let go");
    q.waitUntilAllOperationsAreFinished();
  }
  EXPECT_EQ(ran, 1);
}

TEST(RunLoopThreads, StopBeforeRunStillEndsTheRun) {
  RunLoop loop;
  stopLater(loop, "the end of the run stopped before it began");
  loop.stop();
  loop.run();  // returns at once instead of serving forever
  bool ran = false;
  loop.post([&] {
    ran = true;
    loop.stop();
  });
  loop.run();  // the earlier stop was consumed; this run serves the task
  EXPECT_TRUE(ran);
}
