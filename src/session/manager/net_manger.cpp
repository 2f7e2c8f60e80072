/*
 * Decides when the client connects, reconnects and disconnects, and offers the portal its login,
 * logout and settings calls. callWhenAppLaunch comes first: it opens the user database and
 * registers the observers. After that, network changes, timers and application state changes lead
 * to autoLogin or handleLogin, which start the attempt on the shared conn; the login result comes
 * back as a notification to processLogin. Timers and the login callback are guarded by mutex_,
 * while the timer and notification handlers that need the manager hold it weakly.
 */
#include "session/manager/net_manger.h"

#include <algorithm>
#include <cctype>

#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "session/session_tunables.h"
#include "store/conv/orvix_dao.h"
#include "store/krv_sqlite.h"
#include "store/orvix_user.h"
#include "store/store_env.h"
#include "store/records/server_config.h"
#include "util/LanUtil.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/file_log.h"
#include "platform/checked_numbers.h"

using session::logf;

namespace {

constexpr const char* kStoreAppType = "1.01.001";
constexpr const char* kEnterpriseAppType = "2.01.001";

// Takes the member by reference and empties it after stopping the timer; an empty one is accepted.
// The callers in this class hold mutex_.
void invalidate(std::shared_ptr<platform::Timer>& timer) {
  if (timer) timer->invalidate();
  timer.reset();
}

}  // namespace

// The manager has to be owned by a shared_ptr, since callWhenAppLaunch uses shared_from_this and
// the timers use weak_from_this.
std::shared_ptr<NetManger> NetManger::getManger() {
  static std::shared_ptr<NetManger> shared = std::make_shared<NetManger>();
  return shared;
}

NetManger::NetManger() = default;

NetManger::~NetManger() {
  removeObservers();
  std::lock_guard<std::mutex> lock(mutex_);
  invalidate(auto_conn_timer_);
  invalidate(conn_check_timer_);
  invalidate(background_task_);
  invalidate(keep_alive_timer_);
}

// --- start-up ---

void NetManger::initAppTypeAsAppStoreApp() { UserDefaults::setAppType(kStoreAppType); }
void NetManger::initAppTypeAsEnterpriseApp() { UserDefaults::setAppType(kEnterpriseAppType); }

void NetManger::callWhenAppLaunch() {
  set_log_file_path(StringUtil::getLogFilePath().c_str());
  // Counts as logged out until a login is accepted; LoginConn clears the flag then.
  UserDefaults::setLogoutFlag(true);
  OrvixUser::getDatabase()->initDatabase();
  OrvixDAO::getDatabase();
  auto c = conn::getConn();
  // 2 is the offline state, 0 the online one. The conditions for an automatic login test for a
  // value other than 0.
  c->userStatus = 2;
  registerObservers();
  session::setSessionManager(shared_from_this());
  setBackgroundHandler();
  LanUtil::initUserLanguage();
  UIAdapterUtil::customNavigationBar();
  UIAdapterUtil::customSearchBar();
}

// Does not open the user database itself, so callWhenAppLaunch has to have run before.
void NetManger::initServerAndPort(const std::string& host, int port) {
  auto db = OrvixUser::getDatabase();
  ServerConfig config = db->getServerConfig();
  config.primaryServer = host;
  config.primaryPort = port;
  db->saveServerConfig(config);
}

void NetManger::initUserAndPasswd(const std::string& account, const std::string& password) {
  UserDefaults::setUserAccount(account);
  UserDefaults::setUserPassword(password);
}

void NetManger::initNetWork() {
  logf("%s", "-[NetManger initNetWork]");
  ServerConfig::initServerConfig();
  std::string host;
  int port = 0;
  {
    // Host and port are copied under the lock, so the probe below does not run while the shared
    // configuration is locked.
    std::lock_guard<std::mutex> lock(ServerConfig::shareServerConfigMutex());
    host = ServerConfig::shareServerConfig().primaryServer;
    port = ServerConfig::shareServerConfig().primaryPort;
  }
  auto watch = std::make_unique<platform::Reachability>(host, port);
  // The watch belongs to this object, so a strong reference in its handler would form a cycle and
  // neither would be freed.
  std::weak_ptr<NetManger> weak = weak_from_this();
  watch->setChangeHandler([weak](bool reachable) {
    if (auto self = weak.lock()) self->reachabilityChanged(reachable);
  });
  // The first status is asked for directly, so network_ok_ is set before the watch reports its
  // first change. Otherwise handleLogin could be turned away on a stale value.
  const platform::NetworkStatus now = watch->probeStatus();
  network_ok_ = now != platform::NetworkStatus::NotReachable;
  if (network_ok_.load()) setNetTypeByStatus(now);
  watch->start();
  reachability_ = std::move(watch);
}

// A status other than these two leaves net_type_ at its last value.
void NetManger::setNetTypeByStatus(platform::NetworkStatus status) {
  if (status == platform::NetworkStatus::ViaWiFi) {
    net_type_ = 0;
    logf("%s,net work is wifi", "-[NetManger setNetTypeByStatus:]");
  } else if (status == platform::NetworkStatus::ViaWWAN) {
    net_type_ = 1;
    logf("%s,net work is gprs", "-[NetManger setNetTypeByStatus:]");
  }
}

void NetManger::stopNetWork() { reachability_.reset(); }

void NetManger::saveToken(const std::string& token) {
  // An empty token is ignored, so an earlier stored one survives.
  if (!token.empty()) UserDefaults::setDeviceToken(token);
}

// --- observers ---

void NetManger::registerObservers() {
  // The exchange lets only the first call through; a second registration would handle each
  // notification twice.
  if (observing_.exchange(true)) return;
  auto& center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<NetManger> weak = weak_from_this();
  center.addObserver(this, "com_tormi_orvix_im_login", [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->processLogin(n.userInfo);
  });
  center.addObserver(this, "noctiveOFFLINE", [](const platform::Notification&) {
    logf("%s", "-[NetManger beKick:]");
    session::postNotification("com_tormi_orvix_im_kick");
  });
  registerPortalObservers();
}

void NetManger::removeObservers() {
  auto& center = platform::NotificationCenter::defaultCenter();
  if (observing_.exchange(false)) center.removeObserver(this);
  // The address of this flag serves as an observer key of its own, so these observers are removed
  // separately from those registered under this.
  if (observing_create_group_.exchange(false)) center.removeObserver(&observing_create_group_);
}

void NetManger::processLogin(const nlohmann::json& userInfo) {
  std::function<void(int)> block;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied out so that the callback runs without mutex_. It may start another login, which takes
    // the same lock. The block stays stored and is called again for later login results.
    block = login_result_block_;
  }
  if (!block) return;
  int code = 0;
  // A missing or non-numeric code is passed on as 0.
  if (userInfo.is_object() && userInfo.contains("login_ret_code") && userInfo["login_ret_code"].is_number()) {
    code = userInfo["login_ret_code"].get<int>();
  }
  block(code);
}

// --- when to connect ---

bool NetManger::needAutoConnect() {
  auto c = conn::getConn();
  // Offline messages still waiting to be handled hold back an automatic connection; only without
  // them does the general rule decide.
  if (c->offlineMsgArrayCount() > 0) {
    logf("未处理的离线消息数量大于0");
    logf("%s,NO", "-[NetManger needAutoConnect]");
    return false;
  }
  return SessionManagerHooks::needAutoConnect();
}

// The stored user's chats are readable before the login answers. A file of
// an older installation that is still plain stays closed: its migration
// runs at the next login rather than during start-up.
void NetManger::openStoredUsersDatabase(const std::string& userId) {
  // The test for empty is needed because all_of is true for an empty range. The id becomes part of
  // the database path, so only digits are let through.
  const bool numeric = !userId.empty() && std::all_of(userId.begin(), userId.end(), [](unsigned char ch) {
    return std::isdigit(ch) != 0;
  });
  if (!numeric) return;
  auto db = OrvixDAO::getDatabase();
  if (db->lastUserId() == userId) return;
  const std::string path = store::imDatabasePath(userId).string();
  const int kind = is_plain_sqlite_file(path.c_str());
  // Only -1 keeps the database closed. The other results differ just in the log line, and both
  // open it.
  if (kind == -1) {
    logf("数据库由不加密更改为加密，并且需要导数据,此时不打开数据库，否则导数据会影响到启动");
    return;
  }
  logf(kind == 1 ? "数据库已经是加密了" : "数据库还没有加密");
  db->initDatabase(userId);
}

// Whether there is an account depends on the stored name alone. The database row only supplies the
// user id and lets that user's chats be opened, so a first login without a row can still go ahead.
void NetManger::getAccountProperty() {
  has_account_ = false;
  const std::string account = UserDefaults::getUserAccount().value_or("");
  const std::string password = UserDefaults::getUserPassword().value_or("");
  if (auto row = OrvixUser::getDatabase()->searchUserByAccountAndPasswd(account, password)) {
    auto c = conn::getConn();
    if (row->contains("user_id")) {
      const auto& id = (*row)["user_id"];
      c->userId = id.is_string() ? id.get<std::string>() : platform::dumpReplacing(id);
    }
    openStoredUsersDatabase(c->userId.get());
  }
  has_account_ = !account.empty();
}

void NetManger::reachabilityChanged(bool reachable) {
  auto c = conn::getConn();
  if (!reachable) {
    logf("%s,net work is NotReachable", "-[NetManger reachabilityChanged:]");
    network_ok_ = false;
    if (c->userId.get().empty()) return;
    // 1 is a connection attempt in progress. It is left to end by itself, so neither the user
    // status nor the connection status is changed under it.
    if (c->connStatus() == 1) {
      logf("%s,connstatus is linking return", "-[NetManger reachabilityChanged:]");
      return;
    }
    c->userStatus = 2;
    if (c->updateOwnStatus) c->updateOwnStatus(c->userId.get(), 2);
    c->setConnStatus(0);
    session::postNotification("NO_CONNECT_NOTIFICATION");
    return;
  }
  network_ok_ = true;
  // The watch may be absent: initNetWork stores it only after starting it, and stopNetWork drops
  // it.
  if (reachability_) setNetTypeByStatus(reachability_->status());
  getAccountProperty();
  // Logs in only with an account, while not online and with no connection or attempt (0). Without
  // the last test a second attempt could start beside a running one.
  if (has_account_.load() && c->userStatus.load() != 0 && c->connStatus() == 0) autoLogin();
}

// A login asked for by hand needs only the network; autoLogin passes the automatic flag instead,
// so that startConnectAttempt can tell the two apart.
void NetManger::handleLogin() {
  if (!isNetworkOk()) return;
  logf("%s，手动触发登录，不判断登录条件", "-[NetManger handleLogin]");
  conn::getConn()->startConnectAttempt(/*automatic=*/false);
}

void NetManger::autoLogin() { conn::getConn()->startConnectAttempt(/*automatic=*/true); }

// --- timers ---

bool NetManger::hasAutoConnTimer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return auto_conn_timer_ && auto_conn_timer_->isValid();
}

bool NetManger::hasConnCheckTimer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return conn_check_timer_ && conn_check_timer_->isValid();
}

bool NetManger::hasBackgroundTask() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return background_task_ && background_task_->isValid();
}

void NetManger::startAutoConnTimer() {
  if (!needAutoConnect()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // A running timer is kept rather than restarted, so repeated calls do not push the reconnect
  // further away.
  if (auto_conn_timer_ && auto_conn_timer_->isValid()) {
    logf("%s,timer已经启动 return", "-[NetManger startAutoConnTimer]");
    return;
  }
  if (conn::getConn()->connStatus() != 0) return;
  std::weak_ptr<NetManger> weak = weak_from_this();
  auto_conn_timer_ = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(session::kAutoConnectSeconds), false,
                                                           [weak] {
                                                             if (auto self = weak.lock()) self->autoConn();
                                                           });
}

void NetManger::stopAutoConnTimer() {
  std::lock_guard<std::mutex> lock(mutex_);
  invalidate(auto_conn_timer_);
}

void NetManger::autoConn() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The fired timer is dropped before the attempt, so a failed one can schedule the next.
    auto_conn_timer_.reset();
  }
  // Checked again because a connection may have begun while the timer was waiting.
  if (conn::getConn()->connStatus() == 0) autoLogin();
}

void NetManger::startConnCheckTimer() {
  std::weak_ptr<NetManger> weak = weak_from_this();
  auto timer = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(session::kConnCheckSeconds), false, [weak] {
    if (auto self = weak.lock()) self->connCheckTimeout();
  });
  std::lock_guard<std::mutex> lock(mutex_);
  // Unlike the reconnect timer, a running check is replaced, so the wait counts from the latest
  // probe.
  invalidate(conn_check_timer_);
  conn_check_timer_ = std::move(timer);
}

void NetManger::stopConnCheckTimer() {
  std::lock_guard<std::mutex> lock(mutex_);
  invalidate(conn_check_timer_);
}

void NetManger::connCheckTimeout() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    conn_check_timer_.reset();
  }
  // The qualified call reaches the base class's handling; an unqualified one would call this
  // method again without end.
  SessionManagerHooks::connCheckTimeout();
}

// --- application state ---

void NetManger::callWhenAppActive() {
  logf("%s", "-[NetManger callWhenAppActive]");
  app_state_ = AppState::Active;
  endBackgroundTask();
  getAccountProperty();
  if (!has_account_.load()) {
    logf("hasAccount is NO,return");
    return;
  }
  auto c = conn::getConn();
  if (c->userStatus.load() == 0) {
    // 0 means the probe went out, so the timer waits for its answer. 1 means that sending failed:
    // no answer can come, and the timeout is handled at once. Another value needs neither.
    switch (c->sendConnCheckCmd()) {
      case 0:
        logf("用户在线，发送checkTime指令看通讯是否正常");
        startConnCheckTimer();
        break;
      case 1:
        logf("发送checkTime指令发送失败，自动重连");
        connCheckTimeout();
        break;
      default: break;
    }
    return;
  }
  logf("用户离线，自动登录");
  if (c->connStatus() == 0) autoLogin();
}

void NetManger::autoConnIMWhenAppActive() {
  if (conn::getConn()->connStatus() == 0) autoLogin();
}

void NetManger::callWhenAppEnterBackground() {
  // A probe still waiting when the application goes to the background must not end in a timeout
  // there.
  stopConnCheckTimer();
  logf("%s", "-[NetManger callWhenAppEnterBackground]");
  app_state_ = AppState::Background;
  backgroundHandler();
  conn::getConn()->putUnreadMsgCountToServer();
  if (!keep_alive_installed_.load()) return;
  // The keep-alive handler: a fresh background task every interval while
  // the application stays in the background.
  std::weak_ptr<NetManger> weak = weak_from_this();
  auto keepAlive = platform::RunLoop::main().scheduleTimer(
      std::chrono::seconds(session::kKeepAliveSeconds), true, [weak] {
        auto self = weak.lock();
        // The timer repeats, so each run checks the state again; becoming active also cancels it
        // in endBackgroundTask.
        if (!self || self->applicationState() != AppState::Background) return;
        logf("600秒后开启background task");
        self->backgroundHandler();
      });
  std::lock_guard<std::mutex> lock(mutex_);
  invalidate(keep_alive_timer_);
  keep_alive_timer_ = std::move(keepAlive);
}

void NetManger::setBackgroundHandler() {
  // Only marks the handler as installed. callWhenAppEnterBackground starts the repeating timer,
  // and only if this flag is set.
  if (keep_alive_installed_.exchange(true)) return;
  platform::Console::log("backgrounding accepted");
}

void NetManger::backgroundHandler() {
  std::weak_ptr<NetManger> weak = weak_from_this();
  auto expiry = platform::RunLoop::main().scheduleTimer(
      std::chrono::seconds(session::kBackgroundTaskSeconds), false, [weak] {
        auto self = weak.lock();
        if (!self) return;
        auto c = conn::getConn();
        // Logs out only when still in the background, online and in state 4, the end of the
        // offline phase. The states 1 to 3 are connecting, loading the organisation and receiving
        // messages, and are not interrupted.
        if (self->applicationState() == AppState::Background && c->userStatus.load() == 0 && c->connStatus() == 4) {
          c->logout(0);
        }
        logf("结束backgroundTask");
        // Taken only after the logout, so code reached from there can lock mutex_ itself.
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->background_task_.reset();
      });
  logf("开启long-running task");
  std::lock_guard<std::mutex> lock(mutex_);
  // A new task replaces the one before, so each keep-alive run starts the expiry time afresh.
  invalidate(background_task_);
  background_task_ = std::move(expiry);
}

void NetManger::endBackgroundTask() {
  std::lock_guard<std::mutex> lock(mutex_);
  invalidate(background_task_);
  invalidate(keep_alive_timer_);
}

// --- portal operations ---

void NetManger::imLoginWithNameAndPasswordCompletionHandler(const std::string& name, const std::string& password,
                                                           std::function<void(int)> completion) {
  // A call without a completion keeps the block set earlier instead of clearing it.
  if (completion) {
    std::lock_guard<std::mutex> lock(mutex_);
    login_result_block_ = std::move(completion);
  }
  LogUtil::debug("手动触发登录im");
  std::string account = name;
  // Account names are stored in lower case, "AbC1" as "abc1". The unsigned char parameter matters,
  // since tolower is undefined for negative char values such as the bytes of UTF-8 text.
  std::transform(account.begin(), account.end(), account.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  UserDefaults::setUserAccount(account);
  UserDefaults::setUserPassword(password);
  handleLogin();
}

bool NetManger::canLogoutWithMessage(std::string* message) {
  const int state = conn::getConn()->connStatus();
  const char* key = nullptr;
  if (state == 1) key = "settings_connecting_server";
  else if (state == 3) key = "settings_receiving_messages";
  else if (state == 2) key = "settings_loading_organizational_structure";
  // The states 0 and 4 have no key and allow the logout. In the others the localised reason is
  // written if the caller passed a string, and the answer is false.
  if (!key) return true;
  if (message) *message = StringUtil::getLocalizableString(key);
  return false;
}

void NetManger::imLogoutWithNameAndExitType(const std::string&, int exitType) { conn::getConn()->logout(exitType); }

std::string NetManger::getIMBufferSize(int kind) {
  int64_t bytes = 0;
  // Kind 1 is pictures, 2 files and another value the total; a size not stored yet counts as 0.
  if (kind == 1) bytes = UserDefaults::getPicStorage().value_or(0);
  else if (kind == 2) bytes = UserDefaults::getFileStorage().value_or(0);
  else bytes = UserDefaults::getAllStorage();
  // The whole count: a folder past 2 GiB is no smaller for the page.
  return std::to_string(bytes);
}

int NetManger::getUnReadMsgCount() { return OrvixDAO::getDatabase()->getAllNumNotReadedMessge(); }

void NetManger::setLanguage(int language) {
  if (language == 1) LanUtil::setUserlanguage("zh-Hans");
  else if (language == 2) LanUtil::setUserlanguage("en");
  // Posted for an unknown number too, although the language then stays as it was.
  session::postNotification("REFREASH_CONACTS_LANGUAGE");
}

void NetManger::setMaxBufferSize(int64_t mib) { UserDefaults::setMaxBufferSize(mib); }

void NetManger::deleteConv() { OrvixDAO::getDatabase()->deleteAllConversation(); }
