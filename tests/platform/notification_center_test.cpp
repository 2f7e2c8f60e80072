/*
 * Checks how notifications travel from a post to the handlers registered under that name. An
 * observer is identified by an address, here that of a local int which often doubles as its call
 * counter. Removal by that address takes effect even in the middle of a delivery, and a post from
 * another thread can be handed to the main loop and waited for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "support/bounded_wait.h"

using platform::Notification;
using platform::NotificationCenter;

TEST(NotificationCenterTest, DeliversByNameWithObjectAndUserInfo) {
  NotificationCenter nc;
  int a = 0, b = 0;
  std::string got;
  nc.addObserver(&a, "LOGIN", [&](const Notification& n) {
    // any_cast needs the exact stored type, which is why the post below passes a std::string; a
    // bare literal would be stored as a const char* and the cast would throw.
    got = std::any_cast<std::string>(n.object) + ":" + n.userInfo["cmd"].dump();
    ++a;
  });
  nc.addObserver(&b, "OTHER", [&](const Notification&) { ++b; });
  nc.post("LOGIN", std::string("conn"), {{"cmd", 1}});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(got, "conn:1");
}

TEST(NotificationCenterTest, RemovingAnObserverDropsAllItsRegistrations) {
  NotificationCenter nc;
  int me = 0, calls = 0;
  nc.addObserver(&me, "A", [&](const Notification&) { ++calls; });
  nc.addObserver(&me, "B", [&](const Notification&) { ++calls; });
  nc.removeObserver(&me);
  nc.post("A");
  nc.post("B");
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(nc.observerCount("A"), 0u);
}

TEST(NotificationCenterTest, ObserverRemovedMidPostIsNotCalled) {
  NotificationCenter nc;
  int first = 0, second = 0, third = 0;
  nc.addObserver(&first, "N", [&](const Notification&) {
    ++first;
    nc.removeObserver(&second);  // a later observer goes away during delivery
  });
  nc.addObserver(&second, "N", [&](const Notification&) { ++second; });
  nc.addObserver(&third, "N", [&](const Notification&) {
    ++third;
    nc.removeObserver(&third);  // and one removes itself
  });
  // In the first post, the first handler removes the second before its turn, and the third runs
  // once and removes itself. The second post reaches the first handler alone, hence 2, 0 and 1.
  nc.post("N");
  nc.post("N");
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(third, 1);
}

TEST(NotificationCenterTest, PostOnMainWaitsForHandlersOnTheMainLoop) {
  NotificationCenter nc;
  platform::RunLoop& main = platform::RunLoop::main();
  main.runUntilIdle();  // this test thread is the main thread
  std::thread::id handled_on;
  int me = 0;
  nc.addObserver(&me, "N", [&](const Notification&) { handled_on = std::this_thread::get_id(); });
  std::atomic<bool> returned{false};
  // The poster blocks until its handlers have run on the main loop, so this thread has to keep
  // running that loop; joining first would leave both waiting.
  testsupport::TestThread poster("posts on the main loop and waits", [&] {
    nc.postOnMain("N", {}, {}, /*wait=*/true);
    returned = true;
  });
  const auto limit = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
  while (!returned && std::chrono::steady_clock::now() < limit) main.runUntilIdle();
  ASSERT_TRUE(returned) << "the waiting post did not return once the main loop ran its handlers";
  poster.join();
  EXPECT_EQ(handled_on, std::this_thread::get_id());
  // From the main thread itself it delivers inline.
  handled_on = {};
  // Queuing and waiting here would deadlock, since the waiting thread is the one that runs the
  // loop.
  nc.postOnMain("N", {}, {}, true);
  EXPECT_EQ(handled_on, std::this_thread::get_id());
}
