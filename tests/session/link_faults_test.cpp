// A kicked and a disabled user, and a server that drops the link.
#include "session_fixture.h"

namespace sessiontest {
namespace {

TEST_F(SessionE2E, PushedOffOrDisabledUserIsReportedOnceAndNotReconnected) {
  struct Case {
    const char* notification;
    bool kick;
  };
  for (const Case& k : {Case{"noctiveOFFLINE", true}, Case{"USER_DISABLE_NOTIFICATION", false}}) {
    SCOPED_TRACE(k.notification);
    ASSERT_TRUE(loginToState4());
    ASSERT_TRUE(k.kick ? im().pushKick(1001) : im().pushForbid(1001));
    ASSERT_TRUE(pumpUntil([&] { return countNamed(k.notification) == 1; }));
    EXPECT_EQ(c->isKick.load(), k.kick);
    EXPECT_EQ(c->isDisable.load(), !k.kick);
    EXPECT_EQ(c->userStatus.load(), 2);
    EXPECT_EQ(c->connStatus(), 0);
    // Ten more seconds of failing polls post nothing more, and the session
    // does not reconnect on its own.
    const auto end = clock->now() + 10s;
    ASSERT_TRUE(pumpUntil([&] { return clock->now() >= end; }, 20s, 200ms))
        << "the manual clock did not reach the end of the wait";
    EXPECT_EQ(countNamed(k.notification), 1u);
    EXPECT_EQ(countNamed("NO_CONNECT_NOTIFICATION"), 0u);
    EXPECT_FALSE(manager->needAutoConnect());
    EXPECT_TRUE(c->hasMessageThread());
  }
}

TEST_F(SessionE2E, ADroppedLinkIsReportedOnceThenTheNextLoginGoesOnline) {
  ASSERT_TRUE(loginToState4());
  // No reconnection behind the test's back: the next login is its own.
  manager->autoConnect = false;
  im().disconnect();
  ASSERT_TRUE(pumpUntil([&] { return countNamed("NO_CONNECT_NOTIFICATION") == 1; }));
  EXPECT_EQ(c->userStatus.load(), 2);
  EXPECT_EQ(c->connStatus(), 0);
  EXPECT_FALSE(c->isKick.load());
  EXPECT_FALSE(c->isDisable.load());
  const auto end = clock->now() + 10s;
  ASSERT_TRUE(pumpUntil([&] { return clock->now() >= end; }, 20s, 200ms))
      << "the manual clock did not reach the end of the wait";
  EXPECT_EQ(countNamed("NO_CONNECT_NOTIFICATION"), 1u);

  // The same message thread serves the next connection.
  EXPECT_TRUE(c->hasMessageThread());
  manager->autoConnect = true;
  ASSERT_TRUE(loginToState4());
  EXPECT_EQ(im().connectionCount(), 2u);
  EXPECT_EQ(countNamed("LOGIN"), 2u);
}

TEST_F(SessionE2E, LogoutAnswerEndsTheMessageThreadAndExitTypeOneStopsAutoConnect) {
  ASSERT_TRUE(loginToState4());
  EXPECT_EQ(c->logout(1), 1);
  EXPECT_EQ(c->connStatus(), 0);
  EXPECT_EQ(c->userStatus.load(), 2);
  EXPECT_TRUE(UserDefaults::isLogout());
  EXPECT_FALSE(manager->needAutoConnect());
  ASSERT_TRUE(pumpUntil([&] { return !c->hasMessageThread(); }));
  auto logout = im().requests().withCommand(23);
  ASSERT_EQ(logout.size(), 1u);
  EXPECT_EQ(logout[0].fields.value("logoutType", 0), 3);
  EXPECT_EQ(logout[0].fields.value("exitType", 0), 1);
  // A new login starts a new message thread.
  ASSERT_TRUE(loginToState4());
  EXPECT_TRUE(c->hasMessageThread());
}

}  // namespace
}  // namespace sessiontest
