#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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

// A sleep with a wake condition ends when the condition holds and
// wakeSleepers() is called, on either clock; a plain sleep beside it goes
// on sleeping.
TEST(ClockTest, AWakeConditionEndsItsSleepAndNoOther) {
  platform::ManualClock manual;
  platform::RealClock real;
  for (platform::Clock* c : std::vector<platform::Clock*>{&manual, &real}) {
    std::atomic<bool> ready{false};
    std::atomic<int> conditional{-1};
    std::atomic<int> plain{-1};
    testsupport::TestThread a("sleeps an hour unless woken", [&] {
      conditional = c->sleepUntil(c->now() + 1h, [&] { return ready.load(); }) ? 1 : 0;
    });
    testsupport::TestThread b("sleeps an hour", [&] { plain = c->sleepFor(1h) ? 1 : 0; });
    a.unblockWith([&] { c->interruptSleepers(); });
    b.unblockWith([&] { c->interruptSleepers(); });
    if (c == &manual) {
      ASSERT_TRUE(manual.waitForSleepers(2));
    }
    std::this_thread::sleep_for(20ms);
    c->wakeSleepers();  // nothing has changed yet
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(conditional, -1);
    ready = true;
    c->wakeSleepers();
    a.join();
    EXPECT_EQ(conditional, 0);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(plain, -1);
    c->interruptSleepers();
    b.join();
    // Already true when the sleep begins: no sleep at all.
    EXPECT_FALSE(c->sleepUntil(c->now() + 1h, [] { return true; }));
  }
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
