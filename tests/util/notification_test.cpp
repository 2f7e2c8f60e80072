// Notification posting: delivered on the main thread, and the poster waits
// for its observers.
#include <atomic>
#include <thread>

#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "util/NotificationUtil.h"
#include "support/bounded_wait.h"
#include "util_fixture.h"

namespace utiltest {

// Each test registers observers on the default center with the fixture's address as key, posts
// through NotificationUtil and checks what arrived, on which thread and when. TearDown removes
// them by that same key, which matters because the callbacks refer to locals of a test body that
// has already ended. A post from another thread through the shared poster needs the main loop to
// run, so such a test pumps it with pumpUntil before joining the thread.
class NotificationTest : public UtilTest {
 protected:
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    UtilTest::TearDown();
  }
  // Pumps the main loop until the flag is set; false after 20 s.
  bool pumpUntil(const std::atomic<bool>& done) {
    const auto limit = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
    while (!done && std::chrono::steady_clock::now() < limit) {
      platform::RunLoop::main().runUntilIdle();
      std::this_thread::yield();
    }
    // Reads the flag once more, so one set just as the time ran out still counts.
    return done;
  }
};

TEST_F(NotificationTest, EmptyPostDoesNothingAndNamelessPostIsDropped) {
  int any = 0;
  platform::NotificationCenter::defaultCenter().addObserver(this, "",
                                                            [&](const platform::Notification&) { ++any; });
  NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo("", {}, nullptr);
  // This post carries an object and user info, so the empty name alone is the reason it is
  // dropped.
  NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo("", 5, {{"a", 1}});
  EXPECT_EQ(any, 0);
}

TEST_F(NotificationTest, MainThreadPostIsDeliveredBeforeTheCallReturns) {
  // The test depends on this: from another thread the post would wait for a main loop that nobody
  // pumps here.
  ASSERT_TRUE(platform::RunLoop::main().isMainThread());
  std::vector<platform::Notification> seen;
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "ORG_NOTIFICATION", [&](const platform::Notification& n) { seen.push_back(n); });
  NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo("ORG_NOTIFICATION", {},
                                                                           nullptr);
  // Checked with no pumping in between, so the observer must have run inside the call. It is an
  // assertion because seen[0] is read next.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].object.has_value());
  EXPECT_TRUE(seen[0].userInfo.is_null());

  // The object is built as a std::string because any_cast below asks for the exact stored type; a
  // bare literal would be held as a const char* and make the cast throw.
  NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo(
      "ORG_NOTIFICATION", std::string("obj"), {{"k", "v"}});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(std::any_cast<std::string>(seen[1].object), "obj");
  EXPECT_EQ(seen[1].userInfo["k"], "v");
}

TEST_F(NotificationTest, BackgroundPosterWaitsForObserversOnTheMainThread) {
  std::atomic<bool> observerDone{false};
  std::atomic<bool> posterReturned{false};
  std::atomic<bool> observerOnMain{false};
  std::atomic<bool> doneBeforeReturn{false};
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "CONVERSATION_NOTIFICATION", [&](const platform::Notification&) {
        observerOnMain = platform::RunLoop::main().isMainThread();
        // A slow observer: the poster must still be blocked.
        for (int i = 0; i < 20; ++i) {
          // The yields give a poster that does not wait the chance to return early and be caught
          // here.
          EXPECT_FALSE(posterReturned.load());
          std::this_thread::yield();
        }
        observerDone = true;
      });
  testsupport::TestThread poster("posts and waits for the observers", [&] {
    NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo(
        "CONVERSATION_NOTIFICATION", 19, nullptr);
    // Taken right after the post returns and before posterReturned is set, so the result is
    // already fixed when the main thread stops pumping.
    doneBeforeReturn = observerDone.load();
    posterReturned = true;
  });
  // Pumping has to come before the join. The poster is blocked until the main thread has run the
  // observer, so joining first would leave both waiting for each other.
  ASSERT_TRUE(pumpUntil(posterReturned)) << "the poster did not return once the observers ran";
  poster.join();
  EXPECT_TRUE(observerOnMain);
  EXPECT_TRUE(doneBeforeReturn);
}

TEST_F(NotificationTest, AppPushRefreshIsPostedOnTheCallingThread) {
  std::atomic<bool> seen{false};
  // This and poster can be plain values: the other thread writes them, and they are read here only
  // after its join.
  std::thread::id where;
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "APP_PUSH_REFRESH_NOTIFICATION", [&](const platform::Notification& n) {
        where = std::this_thread::get_id();
        EXPECT_FALSE(n.object.has_value());
        seen = true;
      });
  std::thread::id poster;
  testsupport::TestThread t("posts on its own thread", [&] {
    poster = std::this_thread::get_id();
    NotificationUtil::postOnCallingThread("APP_PUSH_REFRESH_NOTIFICATION");
  });
  t.join();  // no main-loop pumping needed
  EXPECT_TRUE(seen);
  EXPECT_EQ(where, poster);
}

TEST_F(NotificationTest, SharedPosterIsCreatedOnce) {
  std::atomic<NotificationUtil*> a{nullptr}, b{nullptr};
  testsupport::TestThread t1("asks for the poster", [&] { a = &NotificationUtil::getUtil(); });
  testsupport::TestThread t2("asks for the poster too", [&] { b = &NotificationUtil::getUtil(); });
  t1.join();
  t2.join();
  // Both joins come first, so each pointer has been stored by now and two nulls cannot pass as
  // equal.
  EXPECT_EQ(a.load(), b.load());
  EXPECT_EQ(a.load(), &NotificationUtil::getUtil());
}

}  // namespace utiltest
