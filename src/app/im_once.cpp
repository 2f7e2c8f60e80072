#include "app/im_once.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "app/im_login_setup.h"
#include "app/offline_ack_wait.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "session/conn.h"
#include "session/session_manager_hooks.h"
#include "session/session_notifications.h"
#include "session/session_tunables.h"
#include "store/orvix_user.h"
#include "util/LanUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough for the access step, the login and the chain on a slow
// link; the session's own request deadlines end most failures sooner.
constexpr auto kOnceLimit = std::chrono::seconds(60);
// Quiet time after the chain ended, for messages still being stored.
constexpr auto kSettleTime = std::chrono::milliseconds(500);
// Exit status of a session whose offline messages were not all
// acknowledged, or that was stopped before it was ready.
constexpr int kIncomplete = 6;
// A single session: no automatic reconnection behind the user's back.
class OnceManager : public session::SessionManagerHooks {
 public:
  bool needAutoConnect() override { return false; }
};

struct Outcome {
  std::mutex mutex;
  int loginCmd = 0;        // "LOGIN": 1 accepted, 2 refused, 3 no answer
  std::optional<int> portalCode;  // "com_tormi_orvix_im_login"
  // Received records stored: one per command-19 notice, one per entry of
  // the offline completion's command-20 list.
  size_t received = 0;
  Clock::time_point lastEvent = Clock::now();
};

}  // namespace

int runImOnce(const Options& options, std::ostream& out, const std::atomic<bool>* stop) {
  auto password = readPasswordFile(options);
  if (!password) return 2;
  LanUtil::initUserLanguage();
  if (!installServerKey(options)) return 2;
  UserDefaults::setUserAccount(options.account);
  UserDefaults::setUserPassword(*password);
  auto userDb = OrvixUser::getDatabase();
  userDb->initDatabase();
  ServerConfig config = userDb->getServerConfig();
  if (!options.accessHost.empty()) {
    config.primaryServer = options.accessHost;
    config.primaryPort = options.accessPort;
    userDb->saveServerConfig(config);
  }
  const std::string server = config.primaryServer + ":" + std::to_string(config.primaryPort);

  session::setSessionManager(std::make_shared<OnceManager>());
  Outcome outcome;
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(&outcome, "", [&outcome](const platform::Notification& n) {
    auto object = session::imNotificationOf(n.object);
    std::lock_guard<std::mutex> lock(outcome.mutex);
    outcome.lastEvent = Clock::now();
    if (n.name == "LOGIN" && object) {
      outcome.loginCmd = object->cmdId;
    } else if (n.name == "com_tormi_orvix_im_login") {
      outcome.portalCode = n.userInfo.value("login_ret_code", 0);
    } else if (n.name == "CONVERSATION_NOTIFICATION" && object && object->cmdId == 19) {
      ++outcome.received;
    } else if (n.name == "CONVERSATION_NOTIFICATION" && object && object->cmdId == 20) {
      auto list = n.userInfo.find("offline_msgs");
      if (list != n.userInfo.end() && list->is_array()) outcome.received += list->size();
    }
  });

  auto c = conn::getConn();
  out << "tormi: connecting to the IM access server " << server << std::endl;
  int status = 5;
  auto& loop = platform::RunLoop::main();
  const auto deadline = Clock::now() + kOnceLimit;
  bool connected = false;
  bool stopped = false;
  if (c->startConnectAttempt(false)) {
    while (Clock::now() < deadline) {
      loop.runFor(std::chrono::milliseconds(20));
      std::lock_guard<std::mutex> lock(outcome.mutex);
      if (c->connStatus() == 4 && c->offlineCompletionDone.load() && Clock::now() - outcome.lastEvent >= kSettleTime) {
        status = 0;
        break;
      }
      if (stop && stop->load()) {
        // Ctrl-C or SIGTERM: a session that is ready still gets its
        // acknowledgements out before its logout.
        stopped = true;
        if (c->connStatus() == 4 && c->offlineCompletionDone.load()) status = 0;
        break;
      }
      if (c->connStatus() >= 2 && !connected) {
        connected = true;
        // The IM server the access step assigned, which the link really
        // goes to.
        out << ("tormi: connected to the IM server " + UserDefaults::getLastConnIp().value_or("?") + ":" +
                std::to_string(UserDefaults::getLastConnPort()) + "\n")
            << std::flush;
      }
      if (outcome.loginCmd == 2) {
        status = 3;
        break;
      }
      if (outcome.loginCmd == 3) {
        status = 5;
        break;
      }
      if (outcome.portalCode && *outcome.portalCode != 0 && outcome.loginCmd == 0 && c->connStatus() == 0) {
        // The login code may come before the "LOGIN" notice and before this
        // loop saw the link up: a code of the server's own login answer
        // (positive, but not 1 "not sent" or 5 "no answer") is a refusal.
        const int code = *outcome.portalCode;
        const bool refused = code > 0 && code != kLoginNotSent && code != kLoginNoAnswer;
        status = connected || refused ? 3 : 4;
        break;
      }
    }
  } else {
    status = 4;
  }
  if (stopped && status != 0) {
    status = kIncomplete;
    c->logout(0);
  }
  switch (status) {
    case 0: {
      std::lock_guard<std::mutex> lock(outcome.mutex);
      out << "tormi: logged in as " << options.account << " (user " << c->userId.get() << ")" << std::endl;
      const int offline = c->offlineMsgStoredCount.load();
      out << "tormi: " << outcome.received << (outcome.received == 1 ? " message" : " messages") << " received ("
          << offline << " offline)" << std::endl;
      break;
    }
    case 6: std::fprintf(stderr, "tormi: stopped before the IM session was ready\n"); break;
    case 3: std::fprintf(stderr, "tormi: the IM server refused the login of %s\n", options.account.c_str()); break;
    case 4: std::fprintf(stderr, "tormi: cannot reach the IM server at %s\n", server.c_str()); break;
    default: std::fprintf(stderr, "tormi: no answer from the IM server at %s in time\n", server.c_str()); break;
  }
  if (status == 0 && !waitForOfflineAcks(*c, out)) status = kIncomplete;
  if (status == 0 || status == kIncomplete) {
    c->logout(0);
    // The server's answer closes the link; the tear-down waits for that
    // (briefly), so the logout is the session's only one.
    const auto closeBy = Clock::now() + kLogoutAnswerWait;
    while (Clock::now() < closeBy && c->getOnLineState() == 0) loop.runFor(std::chrono::milliseconds(10));
  }
  c.reset();
  conn::destroyConn();
  center.removeObserver(&outcome);
  session::setSessionManager(nullptr);
  loop.runUntilIdle();
  if (status == 0 || status == kIncomplete) out << "tormi: logged out" << std::endl;
  return status;
}

}  // namespace app
