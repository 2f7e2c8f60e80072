// Access step, login accepted and refused, states and the server clock.
#include <fstream>
#include <mutex>
#include <sstream>

#include "session/access_conn.h"
#include "session/halvern.h"
#include "session_fixture.h"

namespace sessiontest {
namespace {

using imserver::AccessReply;
using imserver::AccessStep;

int lastLoginCode(SessionE2E& t) {
  auto codes = t.seenNamed("com_tormi_orvix_im_login");
  return codes.empty() ? 999999 : codes.back().userInfo.value("login_ret_code", 999999);
}

// Every file under a folder contains none of the needle's bytes.
bool noFileContains(const std::filesystem::path& root, const std::string& needle) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    if (testsupport::readFile(entry.path()).find(needle) != std::string::npos) {
      ADD_FAILURE() << entry.path() << " holds the secret";
      return false;
    }
  }
  return true;
}

TEST_F(SessionE2E, AcceptedLoginGoesOnlineWithTheServerClock) {
  imserver::LoginReply reply;
  reply.stamps[imserver::kStampServerTime] = 1800000000u;
  im().setLoginReply(reply);
  // The observers hear of a state on the thread that wrote it, after the
  // write: the states seen are kept under a lock, and the 4 is waited for.
  std::mutex statesMutex;
  std::vector<int> states;
  const uint64_t watch = StatusMonitor::getStatusMonitor().addObserver("connStatus", [&](const std::string&) {
    const int state = StatusMonitor::getStatusMonitor().connStatus();
    std::lock_guard<std::mutex> lock(statesMutex);
    states.push_back(state);
  });

  // The test clock moves while the login's threads wait on it, faster than
  // real time: on a busy machine the login can take some seconds of it.
  const auto beforeLogin = clock.clock().now();
  ASSERT_TRUE(loginToState4());
  const bool heardOf4 = pumpUntil([&] {
    std::lock_guard<std::mutex> lock(statesMutex);
    return !states.empty() && states.back() == 4;
  });
  StatusMonitor::getStatusMonitor().removeObserver(watch);
  ASSERT_TRUE(heardOf4);
  const auto loginSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(clock.clock().now() - beforeLogin).count();
  EXPECT_EQ(c->userStatus.load(), 0);
  EXPECT_EQ(c->userId.get(), "1001");
  EXPECT_TRUE(c->hasMessageThread());
  EXPECT_EQ(lastLoginCode(*this), 0);
  ASSERT_EQ(countNamed("LOGIN"), 1u);
  EXPECT_EQ(seenNamed("LOGIN")[0].cmdId, 1);
  EXPECT_FALSE(UserDefaults::isLogout());
  {
    std::lock_guard<std::mutex> lock(statesMutex);
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states.front(), 1);
    EXPECT_EQ(states.back(), 4);
  }
  EXPECT_EQ(c->getTips(), StringUtil::getLocalizableString("main_chats"));

  // The server clock runs on from the answer with the local clock.
  const int32_t atLogin = c->getCurrentTime();
  EXPECT_GE(atLogin, 1800000000 - 1);
  EXPECT_LE(atLogin, 1800000000 + loginSeconds + 1);
  clock->advance(100s);
  EXPECT_EQ(c->getCurrentTime(), atLogin + 100);
  EXPECT_EQ(c->getSCurrentTime(), std::to_string(atLogin + 100));

  // The stored account and password went to the server, the access answer
  // was remembered, and the password is in no log line.
  auto login = im().requests().withCommand(21);
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(login[0].fields.value("account", ""), "demo");
  EXPECT_EQ(login[0].fields.value("password", ""), "demo-secret");
  EXPECT_EQ(login[0].fields.value("appType", ""), "1.01.001");
  EXPECT_EQ(UserDefaults::getLastConnIp().value_or(""), "127.0.0.1");
  EXPECT_EQ(UserDefaults::getLastConnPort(), im().port());
  c->shutdown();
  EXPECT_TRUE(noFileContains(home.path(), "demo-secret"));
}

TEST_F(SessionE2E, OneLogoutPerSessionEvenWhenTheTearDownFollowsAtOnce) {
  ASSERT_TRUE(loginToState4());
  c->logout(0);
  c->logout(0);  // a second call sends nothing more
  c.reset();
  // The tear-down comes before the server's answer could close the link.
  withClockMoving([] { conn::destroyConn(); }, "the connection's tear-down");
  ASSERT_TRUE(im().waitForConnections(1, 2s));
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (im().openConnections() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(im().requests().count(23), 1u);
  c = conn::getConn();
}

TEST_F(SessionE2E, TheEntryFacadeSetsUpServerUserLanguageAndLogsIn) {
  Halvern h;
  h.initServerAndPort("127.0.0.1", servers.access().port());
  EXPECT_EQ(OrvixUser::getDatabase()->getServerConfig().primaryServer, "127.0.0.1");
  EXPECT_EQ(OrvixUser::getDatabase()->getServerConfig().primaryPort, servers.access().port());
  h.initUserAndPasswd("demo", "demo-secret");
  EXPECT_EQ(UserDefaults::getUserAccount().value_or(""), "demo");
  EXPECT_TRUE(c->userId.get().empty());  // not known on this device yet
  h.initLanguage();
  h.initOrgData();
  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 4; }));
  EXPECT_EQ(im().requests().count(21), 1u);

  // Known now: the next start takes the user's id and opens its database.
  OrvixDAO::getDatabase()->closeSqliteDatabase();
  OrvixDAO::getDatabase()->setLastUserId("");
  c->userId = "";
  h.initUserAndPasswd("demo", "demo-secret");
  EXPECT_EQ(c->userId.get(), "1001");
  EXPECT_EQ(OrvixDAO::getDatabase()->lastUserId(), "1001");
}

TEST_F(SessionE2E, RefusedLoginReportsTheCodeAndKeepsItsFlag) {
  struct Case {
    int8_t result;
    bool invalidPassword;
    bool disabled;
  };
  for (const Case& k : {Case{3, true, false}, Case{12, false, true}, Case{7, false, false}}) {
    SCOPED_TRACE(static_cast<int>(k.result));
    imserver::LoginReply reply;
    reply.result = k.result;
    reply.message = "server says no";
    im().setLoginReply(reply);
    const size_t before = countNamed("LOGIN");
    ASSERT_TRUE(c->startConnectAttempt(false));
    ASSERT_TRUE(pumpUntil([&] { return countNamed("LOGIN") > before; }));
    const Seen refused = seenNamed("LOGIN").back();
    EXPECT_EQ(refused.cmdId, 2);
    const ConnResult result = ConnResult::fromJson(refused.info["RESULT"]);
    EXPECT_EQ(result.resultCode(), k.result);
    EXPECT_EQ(result.serverRetMsg(), "server says no");
    EXPECT_EQ(lastLoginCode(*this), k.result);
    EXPECT_EQ(c->connStatus(), 0);
    EXPECT_EQ(c->userStatus.load(), 2);
    EXPECT_EQ(c->isInvalidPassword.load(), k.invalidPassword);
    EXPECT_EQ(c->isDisable.load(), k.disabled);
    EXPECT_TRUE(c->hasMessageThread());  // it keeps polling for the next login
    // A user refused for the password or disabled is not reconnected on its own.
    EXPECT_EQ(manager->needAutoConnect(), !k.invalidPassword && !k.disabled);
    c->waitForConnectAttempt();
  }
}

TEST_F(SessionE2E, AccessAnswersSetTheUpgradeStateAndTheRememberedServer) {
  UserDefaults::setLastConnIp("remembered.example");
  // Overloaded: the wait is stored, no server remembered, the engine's code
  // reaches the portal.
  servers.access().enqueue(AccessStep::answer(AccessReply::overload(30)));
  ASSERT_TRUE(c->startConnectAttempt(false));
  ASSERT_TRUE(pumpUntil([&] { return countNamed("NO_CONNECT_NOTIFICATION") == 1; }));
  EXPECT_EQ(UserDefaults::getOverloadAutoConnectTime(), 30);
  EXPECT_EQ(UserDefaults::getLastConnIp().value_or(""), "remembered.example");
  EXPECT_LT(lastLoginCode(*this), 0);
  EXPECT_EQ(c->connStatus(), 0);

  // A silent access server: a failure, and nothing of the (absent) answer
  // is stored or cleared.
  servers.access().enqueue(AccessStep::silence());
  c->waitForConnectAttempt();
  UserDefaults::setNewAppVersion("1.0.9");
  ASSERT_TRUE(c->startConnectAttempt(false));
  ASSERT_TRUE(pumpUntil([&] { return countNamed("NO_CONNECT_NOTIFICATION") == 2; }, 10s, 500ms));
  EXPECT_EQ(UserDefaults::getLastConnIp().value_or(""), "remembered.example");
  EXPECT_EQ(UserDefaults::getNewAppVersion(), "1.0.9");
  EXPECT_LT(lastLoginCode(*this), 0);

  // A forced update: connected, but no login is sent; the stored offer is
  // emptied while conn keeps the version and address for the alert.
  servers.access().enqueue(
      AccessStep::answer(AccessReply::update(1, "9.0", "http://update.example/app", "127.0.0.1", im().port())));
  c->waitForConnectAttempt();
  ASSERT_TRUE(c->startConnectAttempt(false));
  ASSERT_TRUE(pumpUntil([&] { return countNamed("NO_CONNECT_NOTIFICATION") == 3; }));
  EXPECT_TRUE(c->forceUpdate.load());
  EXPECT_EQ(c->updateVersion.get(), "9.0");
  EXPECT_EQ(c->updateUrl.get(), "http://update.example/app");
  EXPECT_EQ(UserDefaults::getStringValueForKey("new_app_version").value_or("?"), "");
  EXPECT_EQ(UserDefaults::getLastConnIp().value_or(""), "127.0.0.1");
  EXPECT_EQ(im().requests().count(21), 0u);
  EXPECT_FALSE(manager->needAutoConnect());
  c->waitForConnectAttempt();

  // No update, with a stored newer version: offered by number.
  UserDefaults::setNewAppVersion("1.0.10");
  ASSERT_TRUE(loginToState4());
  EXPECT_FALSE(c->forceUpdate.load());
  EXPECT_TRUE(c->hasNewVersion.load());
}

TEST(VersionOrder, ComparesDottedNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {{"2.9", "2.10", -1}, {"2.10", "2.9", 1}, {"1.0", "1.0.0", 0},
                        {"1.0.1", "1.0", 1}, {"", "0.1", -1},    {"3.1b", "3.1", 0}};
  for (const Case& k : cases) {
    const int r = session::compareVersions(k.a, k.b);
    EXPECT_EQ((r > 0) - (r < 0), k.sign) << k.a << " vs " << k.b;
  }
}

}  // namespace
}  // namespace sessiontest
