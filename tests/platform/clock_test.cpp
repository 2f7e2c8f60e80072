#include <gtest/gtest.h>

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
