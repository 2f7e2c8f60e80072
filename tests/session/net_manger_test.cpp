// The session manager against the test IM server: reconnecting when the
// network returns, and the background and foreground hooks.
#include "session_fixture.h"

#include "session/login_chain.h"
#include "session/manager/net_manger.h"
#include "store/conv/orvix_dao.h"

namespace sessiontest {
namespace {

class NetMangerE2E : public SessionE2E {
 protected:
  void SetUp() override {
    SessionE2E::SetUp();
    session::setLoginChainHooks(std::make_shared<NoAvatar>());
    manger = std::make_shared<NetManger>();
    manger->callWhenAppLaunch();  // installs it as the session manager
    manger->initNetWork();
  }
  void TearDown() override {
    manger.reset();
    SessionE2E::TearDown();
    session::setLoginChainHooks(nullptr);
    OrvixDAO::getDatabase()->closeSqliteDatabase();
    OrvixDAO::getDatabase()->setLastUserId("");
  }
  struct NoAvatar : session::LoginChainHooks {
    void downloadOwnAvatar() override {}
  };
  bool portalLogin() {
    manger->imLoginWithNameAndPasswordCompletionHandler("DEMO", "demo-secret", [this](int code) { codes.push_back(code); });
    return pumpUntil([&] { return c->connStatus() == 4 && !codes.empty(); });
  }
  std::shared_ptr<NetManger> manger;
  std::vector<int> codes;
};

TEST_F(NetMangerE2E, ThePortalLoginConnectsAndALostNetworkReconnectsWhenItReturns) {
  // Nothing connects on its own before a login of this run.
  EXPECT_TRUE(UserDefaults::isLogout());
  EXPECT_FALSE(manger->needAutoConnect());
  ASSERT_TRUE(portalLogin());
  EXPECT_EQ(codes, std::vector<int>{0});
  EXPECT_EQ(UserDefaults::getUserAccount().value_or(""), "demo");
  EXPECT_TRUE(manger->needAutoConnect());

  // A login while online answers 0 at once and does not reconnect.
  manger->imLoginWithNameAndPasswordCompletionHandler("demo", "demo-secret", nullptr);
  ASSERT_TRUE(pumpUntil([&] { return codes.size() == 2; }));
  EXPECT_EQ(codes.back(), 0);
  EXPECT_EQ(im().requests().count(21), 1u);

  manger->reachability()->forceReachable(false);
  ASSERT_TRUE(pumpUntil([&] { return !manger->isNetworkOk(); }));
  EXPECT_EQ(c->connStatus(), 0);
  EXPECT_EQ(c->userStatus.load(), 2);
  EXPECT_GE(countNamed("NO_CONNECT_NOTIFICATION"), 1u);
  EXPECT_FALSE(manger->needAutoConnect());

  manger->reachability()->forceReachable(true);
  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 4 && im().requests().count(21) == 2; }));
  EXPECT_TRUE(manger->hasAccount());
}

TEST_F(NetMangerE2E, BackgroundEndsTheSessionAtTheTasksEndAndForegroundReconnects) {
  ASSERT_TRUE(portalLogin());
  manger->callWhenAppEnterBackground();
  EXPECT_FALSE(manger->isAppActive());
  EXPECT_FALSE(manger->needAutoConnect());  // never on its own in the background
  EXPECT_TRUE(manger->hasBackgroundTask());
  ASSERT_TRUE(im().requests().waitFor(115, 3s));  // the unread total went to the server

  // The background task runs out: the user is logged out (exit type 0).
  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 0; }, 5s, 5s));
  EXPECT_EQ(c->userStatus.load(), 2);
  EXPECT_FALSE(UserDefaults::isLogout());  // not a user's logout

  // Back in the foreground: offline, so it logs in again on its own.
  manger->callWhenAppActive();
  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 4 && im().requests().count(21) == 2; }));

  // Online in the foreground: at most a probe, no new login.
  manger->callWhenAppEnterBackground();
  manger->callWhenAppActive();
  ASSERT_TRUE(pumpUntil([&] { return !manger->hasConnCheckTimer(); }));
  EXPECT_EQ(c->connStatus(), 4);
  EXPECT_EQ(im().requests().count(21), 2u);
}

TEST_F(NetMangerE2E, LogoutIsRefusedWhileTheConnectionIsBusy) {
  std::string text = "unchanged";
  struct Case {
    int state;
    bool allowed;
  };
  for (const Case& k : {Case{0, true}, Case{1, false}, Case{2, false}, Case{3, false}, Case{4, true}}) {
    SCOPED_TRACE(k.state);
    c->setConnStatus(k.state);
    text = "unchanged";
    EXPECT_EQ(manger->canLogoutWithMessage(&text), k.allowed);
    EXPECT_EQ(text == "unchanged", k.allowed);
  }
  c->setConnStatus(0);
}

}  // namespace
}  // namespace sessiontest
