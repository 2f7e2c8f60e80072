// The connection object against the test IM server on loopback, under a
// manual clock that the test's main thread moves while it serves the main
// run loop.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/waiter.h"
#include "imserver/server_pair.h"
#include "platform/bundle.h"
#include "platform/clock.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "session/conn.h"
#include "session/conn_result.h"
#include "session/directory/directory_memory.h"
#include "session/presence/status_conn.h"
#include "session/session_manager_hooks.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "support/bounded_wait.h"
#include "support/clock_pump.h"
#include "support/test_support.h"
#include "util/LanUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/background_tasks.h"
#include "util/file_log.h"

namespace sessiontest {

using namespace std::chrono_literals;

// The demo account and two colleagues of the demo directory, by the ids the
// IM server knows them by, and the demo account's employee id as the store
// keeps it.
inline constexpr uint32_t kMe = 1001;
inline constexpr uint32_t kAlice = 1002;
inline constexpr uint32_t kBob = 1003;
inline constexpr int32_t kMyEmpId = 1001;

// The session manager's answers, settable by a test; counts reconnects.
class TestManager : public session::SessionManagerHooks {
 public:
  std::atomic<bool> network{true};
  std::atomic<bool> active{true};
  std::atomic<int> checkTimeouts{0};
  // Off: a lost link waits for the test to log in again.
  std::atomic<bool> autoConnect{true};
  bool needAutoConnect() override { return autoConnect.load() && SessionManagerHooks::needAutoConnect(); }
  bool isNetworkOk() const override { return network.load(); }
  std::atomic<int> networkKind{0};  // 0 Wi-Fi, 1 mobile data
  int netType() const override { return networkKind.load(); }
  bool isAppActive() const override { return active.load(); }
  void connCheckTimeout() override {
    ++checkTimeouts;
    SessionManagerHooks::connCheckTimeout();
  }
  std::atomic<int> foregroundProbeAnswers{0};
  void stopConnCheckTimer() override { ++foregroundProbeAnswers; }
};

// Every notification the session posts, in order, with its command id
// (-1 without an IM notification object) and user info.
struct Seen {
  std::string name;
  int cmdId;
  nlohmann::json info;
  nlohmann::json userInfo;
};

class SessionE2E : public ::testing::Test {
 public:
  void SetUp() override {
    platform::Paths::setHomeFolder(home.path());
    platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
    set_log_file_path((home.path() / "Orvix.log").c_str());
    LanUtil::initUserLanguage();
    ASSERT_TRUE(servers.start());
    std::filesystem::create_directories(StringUtil::getHomeDir());
    ASSERT_TRUE(servers.im().writePublicKeyFile(std::filesystem::path(StringUtil::getHomeDir()) / "rsa_public.key"));
    auto userDb = OrvixUser::getDatabase();
    userDb->initDatabase();
    ServerConfig config = userDb->getServerConfig();
    config.primaryServer = "127.0.0.1";
    config.primaryPort = servers.access().port();
    // The test server's file service (the first login's directory database).
    config.fileServer = "127.0.0.1";
    config.fileServerPort = servers.files().port();
    config.fileServerUrl = "/";
    userDb->saveServerConfig(config);
    UserDefaults::setUserAccount("demo");
    UserDefaults::setUserPassword("demo-secret");
    manager = std::make_shared<TestManager>();
    session::setSessionManager(manager);
    platform::NotificationCenter::defaultCenter().addObserver(this, "", [this](const platform::Notification& n) {
      auto object = session::imNotificationOf(n.object);
      std::lock_guard<std::mutex> lock(seen_mutex);
      seen.push_back(Seen{n.name, object ? object->cmdId : -1, object ? object->info : nlohmann::json(), n.userInfo});
    });
    c = conn::getConn();
  }

  void TearDown() override {
    c.reset();
    // Observers the test body added may capture its locals, which are gone
    // by now; the shutdown below still changes the state.
    StatusMonitor::getStatusMonitor().reset();
    // Avatar downloads the login started reach the connection through
    // getConn; they end before it goes (or they would make a new one while
    // the test tears down). A finished one announces its picture on the
    // main thread, which the wait serves. The engine's tear-down waits on
    // the clock. The presence poll lives on the main loop past the
    // connection: left there, it fires in a later test and makes one.
    StatusConn::getConn()->stopGetStatusTimer();
    withClockMoving([] {
      EXPECT_TRUE(util::BackgroundTasks::shared().waitUntilIdle(10s)) << "the avatar downloads did not end";
      conn::destroyConn();
    }, "the connection's tear-down", 30s);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    session::setSessionManager(nullptr);
    // The user's IM database lives in this test's home folder, which goes
    // with the test: the next test's login must open its own.
    OrvixDAO::getDatabase()->closeSqliteDatabase();
    OrvixDAO::getDatabase()->setLastUserId("");
    {
      testsupport::Watchdog stuck("the directory's reset, which waits for its loads");
      session::connDirectory()->reset();
    }
    servers.stop();
    platform::RunLoop::main().runUntilIdle();
    set_log_file_path("");
  }

  // Serves the main run loop and moves the clock while threads wait on it
  // until the condition holds (clock_pump.h).
  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s,
                 platform::Clock::Duration step = 20ms) {
    return testsupport::pumpUntil(clock.clock(), done, limit, step);
  }

  // Runs a call that blocks this thread while other threads sleep on the
  // manual clock, moving the clock meanwhile; one still blocked after the
  // limit ends the binary naming `what`.
  template <typename Fn>
  std::invoke_result_t<Fn> withClockMoving(Fn&& fn, const std::string& what = "the call made while the clock moved",
                                           std::chrono::milliseconds limit = testsupport::kWaitLimit) {
    return testsupport::withClockMoving(clock.clock(), std::forward<Fn>(fn), what, limit);
  }

  // Connects and logs in through conn's own attempt; true once state 4.
  bool loginToState4() {
    if (!c->startConnectAttempt(false)) return false;
    // State 4 comes first; the completion's requests follow it.
    return pumpUntil([&] { return c->connStatus() == 4 && c->offlineCompletionDone.load(); });
  }

  std::vector<Seen> seenNamed(const std::string& name) {
    std::lock_guard<std::mutex> lock(seen_mutex);
    std::vector<Seen> out;
    for (const auto& s : seen) {
      if (s.name == name) out.push_back(s);
    }
    return out;
  }
  size_t countNamed(const std::string& name) { return seenNamed(name).size(); }
  imserver::ImServer& im() { return servers.im(); }

  platform::ScopedManualClock clock;
  testsupport::TempDir home;
  imserver::ServerPair servers;
  std::shared_ptr<TestManager> manager;
  std::shared_ptr<conn> c;
  std::mutex seen_mutex;
  std::vector<Seen> seen;
};

}  // namespace sessiontest
