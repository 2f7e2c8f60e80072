#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "support/bounded_wait.h"

using namespace std::chrono_literals;

TEST(ManualClockTest, SleepersWakeOnlyWhenAdvancedPastDeadline) {
  platform::ScopedManualClock clock;
  auto& c = platform::Clock::current();
  std::atomic<bool> woke{false};
  testsupport::TestThread t("sleeps for 90 s of the manual clock", [&] {
    c.sleepFor(90s);
    woke = true;
  });
  t.unblockWith([&] { clock->interruptSleepers(); });
  ASSERT_TRUE(clock->waitForSleepers(1));
  clock->advance(89s);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(woke);
  clock->advance(1s);
  t.join();
  EXPECT_TRUE(woke);
}

TEST(ManualClockTest, WallTimeMovesWithAdvance) {
  platform::ManualClock clock(1000);
  clock.advance(1500ms);
  EXPECT_EQ(clock.wallMillis(), 2500);
  clock.setWallMillis(10);
  EXPECT_EQ(clock.wallMillis(), 10);
}

TEST(ManualClockTest, InterruptWakesSleepersEarly) {
  platform::ManualClock clock;
  std::atomic<int> result{-1};
  testsupport::TestThread t("sleeps for an hour of the manual clock", [&] { result = clock.sleepFor(1h) ? 1 : 0; });
  t.unblockWith([&] { clock.interruptSleepers(); });
  ASSERT_TRUE(clock.waitForSleepers(1));
  clock.interruptSleepers();
  t.join();
  EXPECT_EQ(result, 0);
}

// A thread left asleep on a test's manual clock (a watch that outlived its
// test) is woken when the clock goes, and goes on with the real clock,
// instead of the clock's end hanging the test.
TEST(ManualClockTest, ASleeperIsWokenWhenItsScopedClockGoes) {
  std::atomic<bool> early{false};
  std::atomic<bool> onRealClock{false};
  testsupport::TestThread sleeper;
  {
    testsupport::Watchdog stuck("the end of a manual clock a thread sleeps on");
    platform::ScopedManualClock clock;
    sleeper = testsupport::TestThread("sleeps for an hour of the manual clock", [&] {
      auto& c = platform::Clock::current();
      early = !c.sleepUntil(c.now() + 1h);
      onRealClock = &platform::Clock::current() != &c;
    });
    ASSERT_TRUE(clock->waitForSleepers(1));
  }
  sleeper.join();
  EXPECT_TRUE(early);
  EXPECT_TRUE(onRealClock);
}
