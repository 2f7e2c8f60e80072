#include "app/im_online.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "app/im_login_setup.h"
#include "app/im_session_entry.h"
#include "app/offline_ack_wait.h"
#include "platform/deployment_settings.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "session/conn.h"
#include "session/manager/net_manger.h"
#include "session/session_manager_hooks.h"
#include "session/session_notifications.h"
#include "util/LanUtil.h"
#include "util/UserDefaults.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// How often the run reads the connection's state: the report of a lost or
// regained link is at most this late.
constexpr auto kTick = std::chrono::milliseconds(100);
// The first login has the time --once gives it; the session's own request
// deadlines end most failures sooner.
constexpr auto kFirstLoginLimit = std::chrono::seconds(60);
// The count of stored messages is reported this often, when there is one.
constexpr auto kStoredReportEvery = std::chrono::seconds(30);
constexpr int kRefused = 3;
constexpr int kUnreachable = 4;
constexpr int kNoAnswer = 5;
constexpr int kEnded = 7;
std::string seconds(Clock::duration d) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(1) << std::chrono::duration<double>(d).count() << " s";
  return text.str();
}

std::string messages(size_t n) { return std::to_string(n) + (n == 1 ? " message" : " messages"); }

// What the notifications of the session say, gathered from whatever thread
// posts them; the run's tick reads it on the main thread.
struct Events {
  std::mutex mutex;
  int loginCmd = 0;               // "LOGIN": 1 accepted, 2 refused, 3 no answer
  std::optional<int> loginCode;   // "com_tormi_orvix_im_login"
  size_t stored = 0;              // records stored since the start
  std::optional<Clock::time_point> lostAt;  // the link's loss was posted
  bool notConnected = false;      // "NO_CONNECT_NOTIFICATION" since the last tick
  bool loginFailed = false;       // a login refused or unanswered since the last tick
  const char* ended = nullptr;    // why the server ended the session for good
};

// The run's state: one method per thing it sees, each writing its line.
class OnlineRun {
 public:
  OnlineRun(std::ostream& out, std::string account) : out_(out), account_(std::move(account)) {}

  void observe() {
    platform::NotificationCenter::defaultCenter().addObserver(this, "", [this](const platform::Notification& n) {
      auto object = session::imNotificationOf(n.object);
      std::lock_guard<std::mutex> lock(events_.mutex);
      if (n.name == "LOGIN" && object) {
        events_.loginCmd = object->cmdId;
        if (object->cmdId != 1) events_.loginFailed = true;
      } else if (n.name == "com_tormi_orvix_im_login") {
        events_.loginCode = n.userInfo.value("login_ret_code", 0);
        if (*events_.loginCode != 0) events_.loginFailed = true;
      } else if (n.name == "CONVERSATION_NOTIFICATION" && object && object->cmdId == 19) {
        ++events_.stored;
      } else if (n.name == "CONVERSATION_NOTIFICATION" && object && object->cmdId == 20) {
        auto list = n.userInfo.find("offline_msgs");
        if (list != n.userInfo.end() && list->is_array()) events_.stored += list->size();
      } else if (n.name == "NO_CONNECT_NOTIFICATION") {
        if (!events_.lostAt) events_.lostAt = Clock::now();
        events_.notConnected = true;
      } else if (n.name == "noctiveOFFLINE") {
        events_.ended = "the account logged in elsewhere";
      } else if (n.name == "USER_DISABLE_NOTIFICATION") {
        events_.ended = "the account is disabled";
      }
    });
  }
  ~OnlineRun() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

  // One look at the connection. Nothing while the run goes on, else its
  // exit status.
  std::optional<int> tick(conn& c, const std::string& server) {
    const auto now = Clock::now();
    const bool online = c.connStatus() == 4 && c.userStatus.load() == 0;
    std::lock_guard<std::mutex> lock(events_.mutex);
    if (!logged_in_) {
      if (online) return loggedIn(c, now), std::nullopt;
      return firstLoginFailure(c, server, now);
    }
    // The receive loop sets these before it takes the link down; their
    // notices reach the main thread later.
    if (c.isKick.load()) events_.ended = "the account logged in elsewhere";
    if (c.isDisable.load()) events_.ended = "the account is disabled";
    if (!online && events_.ended) {
      // Pushed off or disabled: the session manager does not reconnect.
      reportStored(now);
      std::fprintf(stderr, "tormi: the IM server ended the session: %s\n", events_.ended);
      return kEnded;
    }
    if (online_ && !online) linkLost(now);
    if (!online_ && online) linkRegained(c, now);
    if (!online_ && events_.loginFailed) {
      // A password changed while the link was away: the session manager
      // does not try again, and neither does the run.
      if (c.isInvalidPassword.load()) return reportStored(now), refused();
      // Another refusal or no answer: the chats tab tries again too.
      events_.loginFailed = false;
      events_.notConnected = true;
    }
    if (!online_ && events_.notConnected) reconnectLater(c);
    if (online_ && !offline_reported_) reportOffline(c);
    if (now >= next_count_) reportStored(now);
    return std::nullopt;
  }

  bool online() const { return online_; }
  bool loggedIn() const { return logged_in_; }

  void loggedOut() {
    std::lock_guard<std::mutex> lock(events_.mutex);
    reportStored(Clock::now());
    out_ << "tormi: logged out" << std::endl;
  }

 private:
  void loggedIn(conn& c, Clock::time_point now) {
    logged_in_ = true;
    online_ = true;
    next_count_ = now + kStoredReportEvery;
    out_ << "tormi: logged in as " << account_ << " (user " << c.userId.get() << ") on the IM server "
         << imServer() << std::endl;
  }

  std::optional<int> firstLoginFailure(conn& c, const std::string& server, Clock::time_point now) {
    events_.loginFailed = false;
    if (events_.loginCmd == 2) return refused();
    if (events_.loginCmd == 3) return noAnswer(server);
    if (events_.loginCode && *events_.loginCode != 0 && c.connStatus() == 0) {
      // The login code may come before the "LOGIN" notice: a code of the
      // server's own login answer (positive, but not "not sent" or "no
      // answer") is a refusal; the others say the server was not reached.
      const int code = *events_.loginCode;
      if (code > 0 && code != kLoginNotSent && code != kLoginNoAnswer) return refused();
      std::fprintf(stderr, "tormi: cannot reach the IM server at %s\n", server.c_str());
      return kUnreachable;
    }
    // An accepted login is under way: the directory and the offline
    // messages may take their time, each request with its own deadline.
    if (events_.loginCmd == 1) {
      // A link lost after the login was accepted comes back as any other.
      if (events_.notConnected) reconnectLater(c);
      return std::nullopt;
    }
    if (now >= first_login_limit_) return noAnswer(server);
    return std::nullopt;
  }

  int refused() {
    std::fprintf(stderr, "tormi: the IM server refused the login of %s\n", account_.c_str());
    return kRefused;
  }

  static int noAnswer(const std::string& server) {
    std::fprintf(stderr, "tormi: no answer from the IM server at %s in time\n", server.c_str());
    return kNoAnswer;
  }

  void linkLost(Clock::time_point now) {
    online_ = false;
    lost_at_ = events_.lostAt.value_or(now);
    out_ << "tormi: the link to the IM server was lost; the session reconnects by itself" << std::endl;
  }

  // What the chats tab does when it stops showing "connecting": the
  // session manager's auto-connect timer, which tries again in 5 s while
  // the manager allows an automatic connection. Each failed attempt posts
  // the notice again, so the tries go on until one succeeds.
  void reconnectLater(conn& c) {
    events_.notConnected = false;
    if (c.connStatus() != 1) NetManger::getManger()->startAutoConnTimer();
  }

  void linkRegained(conn& c, Clock::time_point now) {
    online_ = true;
    offline_reported_ = false;
    events_.lostAt.reset();
    ++sessions_;
    out_ << "tormi: the link is back after " << seconds(now - lost_at_) << " (IM server " << imServer() << ", user "
         << c.userId.get() << ")" << std::endl;
  }

  // Once a session's offline phase is over and its acknowledgements have
  // gone out. A later session with none to report says nothing.
  void reportOffline(conn& c) {
    if (!c.offlineCompletionDone.load()) return;
    const conn::OfflineAckProgress acks = c.offlineAckProgress();
    if (acks.running) return;
    offline_reported_ = true;
    const size_t offline = static_cast<size_t>(std::max(0, c.offlineMsgCurCount.load()));
    if (offline == 0 && sessions_ > 0) return;
    const size_t acknowledged = std::min(acks.sent, offline);
    out_ << "tormi: " << offline << (offline == 1 ? " offline message" : " offline messages") << " stored, "
         << acknowledged << " acknowledged" << std::endl;
  }

  void reportStored(Clock::time_point now) {
    next_count_ = now + kStoredReportEvery;
    if (events_.stored == reported_stored_) return;
    if (reported_stored_ == 0) {
      out_ << "tormi: " << messages(events_.stored) << " stored since the login" << std::endl;
    } else {
      out_ << "tormi: " << events_.stored - reported_stored_ << " more stored (" << messages(events_.stored)
           << " since the login)" << std::endl;
    }
    reported_stored_ = events_.stored;
  }

  static std::string imServer() {
    return UserDefaults::getLastConnIp().value_or("?") + ":" + std::to_string(UserDefaults::getLastConnPort());
  }

  std::ostream& out_;
  const std::string account_;
  Events events_;
  const Clock::time_point first_login_limit_ = Clock::now() + kFirstLoginLimit;
  bool logged_in_ = false;
  bool online_ = false;
  bool offline_reported_ = false;
  int sessions_ = 0;  // sessions after the first
  Clock::time_point lost_at_;
  Clock::time_point next_count_;
  size_t reported_stored_ = 0;
};

// The launch of the IM, as the application's delegate does it.
std::shared_ptr<ImSessionEntry> launchIm() {
  auto entry = std::make_shared<ImSessionEntry>();
  shell::ImEntry::install(entry);
  const auto& settings = platform::DeploymentSettings::current();
  if (settings.appType == "store") {
    entry->initAppTypeAsAppStoreApp();
  } else {
    entry->initAppTypeAsEnterpriseApp();
  }
  entry->callWhenAppLaunch();
  entry->initServerAndPort(settings.imHost, settings.imPort);
  return entry;
}

void endIm(const std::shared_ptr<ImSessionEntry>& entry, std::ostream& out) {
  auto manager = NetManger::getManger();
  manager->stopAutoConnTimer();
  manager->stopConnCheckTimer();
  entry->shutdown(out);
  shell::ImEntry::install(nullptr);
  session::setSessionManager(nullptr);
  platform::RunLoop::main().runUntilIdle();
}

void runUntil(const std::atomic<bool>& stop) {
  auto& loop = platform::RunLoop::main();
  while (!stop.load()) loop.runFor(kTick);
}

}  // namespace

int runImOnline(const Options& options, std::ostream& out, const std::atomic<bool>& stop) {
  std::optional<std::string> password;
  if (!options.account.empty()) {
    password = readPasswordFile(options);
    if (!password) return 2;
  }
  if (!installServerKey(options)) return 2;
  auto entry = launchIm();
  if (!password) {
    // What the launch does with nobody logged in: nothing connects before
    // a login of this run.
    entry->initNetWork();
    out << "tormi: no account given (--account NAME --password-file FILE logs a user in); the IM stays logged out "
           "until Ctrl-C"
        << std::endl;
    runUntil(stop);
    endIm(entry, out);
    return 0;
  }
  entry->initUserAndPasswd(options.account, *password);
  entry->initNetWork();
  const std::string server = accessServerOf(options);
  out << "tormi: connecting to the IM access server " << server << std::endl;
  OnlineRun run(out, options.account);
  run.observe();
  entry->imLoginWithNameAndPasswordCompletionHandler(options.account, *password, nullptr);

  auto& loop = platform::RunLoop::main();
  std::optional<int> failure;
  while (!stop.load() && !failure) {
    loop.runFor(kTick);
    failure = run.tick(*conn::getConn(), server);
  }
  const int status = failure.value_or(0);
  const bool ready = !failure && run.loggedIn();
  if (!failure) {
    auto c = conn::getConn();
    if (!ready) {
      std::fprintf(stderr, "tormi: stopped before the IM session was ready\n");
      if (c->connStatus() != 0) c->logout(0);
    } else if (run.online()) {
      // A session in its offline phase lets it end, and its
      // acknowledgements go out, before the one logout.
      waitForOfflinePhase(*c);
      if (c->offlineAckProgress().running) waitForOfflineAcks(*c, out);
      entry->imLogoutWithNameAndExitType(options.account, 0);
      const auto closeBy = Clock::now() + kLogoutAnswerWait;
      while (Clock::now() < closeBy && c->getOnLineState() == 0) loop.runFor(std::chrono::milliseconds(10));
    }
  }
  endIm(entry, out);
  if (ready) run.loggedOut();
  return status;
}

}  // namespace app
