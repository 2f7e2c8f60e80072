// conn: creation, the engine context, connecting, login and logout, the
// connection state and the server clock.
#include "session/conn.h"
#include "platform/checked_numbers.h"
#include "session/received_files_watcher.h"

#include <cstdio>
#include <filesystem>
#include <thread>
#include <utility>

#include "engine/engine.h"
#include "platform/atomic_file.h"
#include "platform/bundle.h"
#include "platform/clock.h"
#include "platform/console_log.h"
#include "platform/current_run_loop.h"
#include "platform/run_loop.h"
#include "platform/socket_client.h"
#include "session/access_conn.h"
#include "session/command_handlers.h"
#include "session/conn_result.h"
#include "session/session_log.h"
#include "session/session_manager_hooks.h"
#include "session/session_notifications.h"
#include "session/session_services.h"
#include "session/request_timeouts.h"
#include "session/session_tunables.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

using session::logf;

namespace {

// Neither is destroyed at exit: a session still alive then (a program that
// ended without destroyConn) would otherwise be torn down in the middle of
// the static destructors, with its threads reaching for what is already
// gone. destroyConn is the orderly end.
std::mutex& sharedMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::shared_ptr<conn>& sharedConn() {
  static auto* c = new std::shared_ptr<conn>;
  return *c;
}

// Counts per thread, so isTearingDown is true only for code running on the thread that is inside
// the destructor, not for other threads.
thread_local int tearing_down = 0;

int64_t nowSeconds() { return platform::Clock::current().wallMillis() / 1000; }

}  // namespace

std::shared_ptr<conn> conn::getConn() {
  std::shared_ptr<conn> created;
  {
    std::lock_guard<std::mutex> lock(sharedMutex());
    if (sharedConn()) return sharedConn();
    // The constructor runs with sharedMutex held. Nothing it calls, the command installers
    // included, may call getConn, because the mutex is not recursive.
    sharedConn() = std::make_shared<conn>();
    created = sharedConn();
  }
  // The layers below reach the session through their seams from now on.
  session::installSessionServices();
  created->updateOwnStatus = [](const std::string& userId, int32_t status) {
    // No user id means there is no row to update.
    if (!userId.empty()) OrvixDAO::getDatabase()->updateUserStatusAndStatus(userId, status);
  };
  created->unreadCountSource = [] { return OrvixDAO::getDatabase()->getAllNumNotReadedMessge(); };
  return created;
}

// Shuts down first and forgets the instance afterwards, since ending threads and queued tasks may
// still call getConn and must not create a new connection. The local reference keeps the object
// alive meanwhile.
void conn::destroyConn() {
  std::shared_ptr<conn> old;
  {
    std::lock_guard<std::mutex> lock(sharedMutex());
    old = sharedConn();
  }
  if (!old) return;
  // Threads still reach the instance through getConn until they end.
  old->shutdown();
  {
    std::lock_guard<std::mutex> lock(sharedMutex());
    // Another thread may have replaced the instance during the shutdown; only the one shut down
    // here is dropped.
    if (sharedConn() == old) sharedConn().reset();
  }
  session::uninstallSessionServices();
  // If no one else holds the object, the destructor runs here, after the services are uninstalled.
  old.reset();
}

// The deadline callback holds a bare this, which is why shutdown clears the deadlines before the
// object goes away.
conn::conn() : deadlines_([this](session::RequestKind kind) { session::requestTimeout(*this, kind); }) {
  session::installCommandHandlers();
}

conn::~conn() {
  ++tearing_down;
  LogUtil::debug("-[conn dealloc]");
  // Repeats the shutdown for an object that did not go through destroyConn. The context is
  // released only afterwards, when the threads that use it have been stopped.
  shutdown();
  uninitConn();
  --tearing_down;
}

bool conn::isTearingDown() { return tearing_down > 0; }

void conn::shutdown() {
  {
    std::lock_guard<std::mutex> lock(threads_mutex_);
    // Set under the mutex that startCheckTimeThread holds while it tests the flag, so no probe
    // thread can start after the stop below.
    shut_down_ = true;
  }
  waitForConnectAttempt();
  stopOfflineAcks();
  stopCheckTimeThread();
  stopMessageThread();
  {
    std::lock_guard<std::mutex> lock(check_timer_mutex_);
    // Comes after the probe thread has been stopped, because that thread arms this timer and could
    // set it again.
    if (check_time_timer_) check_time_timer_->invalidate();
    check_time_timer_.reset();
  }
  deadlines_.clear();
  // A task may be waiting for the main thread (a notification posted
  // there): serve it while the queue drains, or both would wait for ever.
  if (platform::isMainThread()) {
    while (org_queue_.operationCount() > 0) {
      // Sleeps briefly when the run loop returns 0, so that waiting for the queue does not keep a
      // processor busy.
      if (platform::RunLoop::main().runUntilIdle() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  org_queue_.waitUntilAllOperationsAreFinished();
}

// --- engine context ---

void conn::uninitConn() {
  // The exclusive lock waits for every withContext call in progress. Calling this from inside such
  // a call would block for ever.
  std::unique_lock<std::shared_mutex> lock(context_mutex_);
  if (!conncb_) return;
  LogUtil::debug("-[conn uninitConn]");
  conncb_ = CLIENT_UnInit(std::move(conncb_));
}

// Replaces the engine context. Between releasing the old one and storing the new one there is
// none, and withContext passes null to its callers during that time.
void conn::reInitConn() {
  LogUtil::debug("-[conn reInitConn]");
  uninitConn();
  StringUtil::clearLogFile();
  const std::string prefix = (std::filesystem::path(StringUtil::getHomeDir()) / "client").string();
  auto ctx = CLIENT_Init(1, prefix.c_str());
  // Lines go to the engine's daily log file, not to the console.
  if (ctx && ctx->log) ctx->log->setEcho(false);
  // The new context is built before the lock is taken, so other threads are held up only for the
  // swap.
  std::unique_lock<std::shared_mutex> lock(context_mutex_);
  conncb_ = std::move(ctx);
}

_ConnCB* conn::getConnCB() const {
  std::shared_lock<std::shared_mutex> lock(context_mutex_);
  // The lock ends with this call, so the pointer is not protected against a later uninitConn.
  // Engine calls go through withContext instead.
  return conncb_.get();
}

// Runs f under the shared lock: several calls may run side by side, and the context cannot be
// released or replaced until f returns. f gets null when there is no context and must not call
// uninitConn or reInitConn.
int conn::withContext(const std::function<int(_ConnCB*)>& f) const {
  std::shared_lock<std::shared_mutex> lock(context_mutex_);
  return f(conncb_.get());
}

bool conn::debug(const std::string& text) {
  std::shared_lock<std::shared_mutex> lock(context_mutex_, std::try_to_lock);
  // A tear-down holds the context: the line goes to the file log instead.
  if (!lock.owns_lock() || !conncb_) return false;
  std::string line = text;
  while (!line.empty() && line.back() == '\n') line.pop_back();
  // The text is passed as an argument, not as the format, so a percent sign in it is printed as it
  // stands.
  CLIENT_Log(conncb_.get(), "%s", line.c_str());
  return true;
}

// Gives -1 without a context, -2 when the link is down and the user was not kicked, else 0. A
// kicked session therefore returns 0 even when it is not connected.
int conn::getOnLineState() const {
  return withContext([](_ConnCB* ctx) {
    if (!ctx) return -1;
    if (!ctx->connected.load() && !ctx->kicked.load()) return -2;
    return 0;
  });
}

void conn::getLastConnectData() {
  lastConnectIp = UserDefaults::getStringValueForKey("last_connect_ip").value_or("");
  lastConnectPort = UserDefaults::getIntValueForKey("last_connect_port");
}

void conn::getTickCountByNext() { dnextTime = nowSeconds(); }

bool conn::CreateSocketClientPORT(const std::string& ipv4, int port) {
  auto socket = platform::SocketClient::open(
      ipv4, port,
      [](bool connected) {
        if (!connected) platform::Console::log("连接失败");
      },
      platform::currentRunLoop());
  // When no socket could be opened, the previous one stays in use.
  if (!socket) return false;
  std::shared_ptr<platform::SocketClient> previous;
  {
    std::lock_guard<std::mutex> lock(socket_client_mutex_);
    previous = std::exchange(socket_client_, std::move(socket));
  }
  // The result reflects the open call alone; a connection failure passed to the callback is only
  // written to the console.
  return true;  // the previous one closes here, outside the lock
}

// --- connecting ---

bool conn::initConn() {
  // Prepares a fresh session and links it to the server: state 1, key file, new engine context,
  // stored server configuration, then the access step. A failure sets state 0 and posts the code
  // as a login result, so with the network down listeners get -1. Success does not log in; that is
  // left to loginAndPasswd.
  LogUtil::debug("-[conn initConn],开始连接...");
  connStartTime = nowSeconds();
  maxGroupMember = session::kDefaultMaxGroupMember;
  isKick = false;
  isDisable = false;
  setConnStatus(1);

  // The engine reads the key from the home copy, which the server may
  // replace; the bundled key is copied only while no home copy exists.
  const std::filesystem::path target = std::filesystem::path(StringUtil::getHomeDir()) / "rsa_public.key";
  const std::filesystem::path source = platform::Bundle::main().pathForResource("rsa_public", "key");
  std::error_code ec;
  if (!source.empty() && !std::filesystem::exists(target, ec)) {
    // A failed copy does not stop the connection; the line below only logs whether the key is
    // there.
    if (auto bytes = platform::readWholeFile(source)) platform::writeFileAtomically(target, *bytes);
  }
  LogUtil::debug(std::filesystem::exists(target, ec) ? "密钥文件存在" : "密钥文件不存在");
  CLIENT_SetKeyFilePath(target.string().c_str());

  reInitConn();
  OrvixUser::getDatabase()->getServerConfig();
  const int ret = AccessConn::getConn()->connectServer();
  if (ret != 0) {
    setConnStatus(0);
    sendTormiLoginNotification(ret);
    return false;
  }
  logf("连接服务器成功，所需时间：%d", static_cast<int>(nowSeconds() - connStartTime.load()));
  // Restarted so that a later reading does not include the time spent connecting.
  connStartTime = nowSeconds();
  return true;
}

// Both parameters are ignored: account and password are read from UserDefaults and must be stored
// there before the call. True means that the request was sent, not that the login was accepted.
bool conn::loginAndPasswd(const std::string&, const std::string&) {
  const std::string account = UserDefaults::getUserAccount().value_or("");
  const std::string password = UserDefaults::getUserPassword().value_or("");
  userEmail = account;
  userPasswd = password;
  std::string appType = UserDefaults::getAppType().value_or("");
  if (appType.empty()) appType = session::kDefaultAppType;
  logf("%s,app type is %s", "-[conn login:andPasswd:]", appType.c_str());
  const std::string token = UserDefaults::getDeviceToken().value_or("");
  // The account only: the password never reaches a log.
  logf("%s,userAccount is %s", "-[conn login:andPasswd:]", account.c_str());
  static const uint8_t kDevice[6] = {'m', 'a', 'c', 0, 0, 0};
  // The deadline is armed before the request: the message thread may
  // already run (it survives reconnections) and handle the answer first.
  const uint64_t deadline = startTimeoutTimer(session::RequestKind::Login, session::kLoginTimeoutSeconds);
  const int ret = withContext([&](_ConnCB* ctx) {
    return CLIENT_Login(ctx, account.c_str(), password.c_str(), session::kClientType, appType.c_str(), kDevice,
                        token.c_str());
  });
  logf("%s,nRet is %d", "-[conn login:andPasswd:]", ret);
  if (ret != 0) {
    // Without this the deadline would later report a timeout for a login already reported as
    // failed here.
    deadlines_.cancel(session::RequestKind::Login, deadline);
    sendTormiLoginNotification(1);
    setConnStatus(0);
    return false;
  }
  logout_sent_ = false;
  {
    std::lock_guard<std::mutex> lock(threads_mutex_);
    if (!msg_thread_running_.load()) {
      // A finished thread stays joinable until it is joined, and assigning a new thread over a
      // joinable one terminates the program.
      if (msg_thread_.joinable()) msg_thread_.join();  // ended by a logout answer
      msg_thread_cancelled_ = false;
      msg_waiter_ = std::make_unique<engine::Waiter>();
      // Set before the thread starts, so a login that follows at once does not start a second one.
      msg_thread_running_ = true;
      msg_thread_ = std::thread([this] { getMessage(); });
    }
  }
  return true;
}

int conn::logout(int exitType) {
  logf("%s,type is %d", "-[conn logout:]", exitType);
  // What the acknowledgement sender has not sent the server sends again;
  // nothing of this login runs on after its logout.
  stopOfflineAcks();
  withContext([&](_ConnCB* ctx) {
    // One logout per login: a second call sends nothing more.
    if (ctx && !ctx->logoutSent.load() &&
        CLIENT_Logout(ctx, session::kLogoutKind, static_cast<uint8_t>(exitType & 0xff)) == 0) {
      logout_sent_ = true;
    }
    return 0;
  });
  setConnStatus(0);
  // From here sendRequest refuses to send and a running saveEmpLogo2 stops at its next employee.
  userStatus = 2;
  session::stopReceivedFilesWatcher();
  if (exitType == 1) UserDefaults::setLogoutFlag(true);
  return 1;
}

// The short form sends kind byte 0 and sets state 0 when a context exists. It leaves the user
// status, the offline acknowledgements, the file watcher and the stored logout flag as they are.
int conn::logout() {
  withContext([&](_ConnCB* ctx) {
    if (ctx && !ctx->logoutSent.load()) CLIENT_Logout(ctx, session::kLogoutKind, 0);
    return 0;
  });
  if (getConnCB()) setConnStatus(0);
  return 1;
}

// --- state ---

void conn::setConnStatus(int status) {
  // Stored before the monitor is told, so code that reacts to the monitor and reads connStatus
  // finds the new value.
  conn_status_ = status;
  StatusMonitor::getStatusMonitor().setConnStatus(status);
}

// State 2 means that a department or employee-department stamp is newer than the stored one, else
// state 3. Stamps 200 against 150 give 2; equal stamps in both pairs give 3.
void conn::setCurConnStatus() {
  const bool directoryDue = deptUpdateTime.load() > oldDeptUpdateTime.load() ||
                            empDeptUpdateTime.load() > oldEmpDeptUpdateTime.load();
  setConnStatus(directoryDue ? 2 : 3);
}

void conn::setDownloadOrgTips(const std::string& tips) {
  download_org_tips_ = tips;
  StatusMonitor::getStatusMonitor().setDownloadOrgTips(tips);
}

std::string conn::getTips() const { return session::tipsForState(connStatus(), downloadOrgTips()); }

void conn::sendTormiLoginNotification(int code) {
  session::postNotification("com_tormi_orvix_im_login", {{"login_ret_code", code}});
}

void conn::sendRefreshOrgNotification() { session::postImNotification("ORG_NOTIFICATION", 28); }

int conn::changeUserStatus(int status) {
  logf("%s,status is %d", "-[conn changeUserStatus:]", status);
  return 0;
}

bool conn::setRcvFlagOfConvAndRcvMsgFlag(const std::string& convId, int rcvMsgFlag) {
  // With RequestKind::None no deadline is armed, so true only says that the request went out; a
  // missing answer is not reported.
  return sendRequest("-[conn setRcvFlagOfConv:andRcvMsgFlag:]", session::RequestKind::None,
                     [&](_ConnCB* ctx) {
                       return CLIENT_SetConvRecvFlag(ctx, convId.c_str(), static_cast<uint32_t>(rcvMsgFlag));
                     });
}

// --- server clock ---

std::string conn::toBinary(int32_t value) { return StringUtil::toBinaryStr(value); }

// Adds the device time passed since saveServerTime to the server time saved there. Server time
// 1000 saved at device second 1500 and read at 1560.9 gives 1060.9, cut to 1060. Changing the
// device clock in between shifts the result by the same amount.
int32_t conn::getCurrentTime() const {
  const double local = static_cast<double>(platform::Clock::current().wallMillis()) / 1000.0;
  const double now = static_cast<double>(nServerCurrentTime.load()) + (local - static_cast<double>(dTime.load()));
  return static_cast<int32_t>(static_cast<int64_t>(now));
}

std::string conn::getSCurrentTime() const { return std::to_string(getCurrentTime()); }

int64_t conn::getNewMsgId() const {
  const uint32_t user = platform::leadingInteger<uint32_t>(userId.get(), 0u);
  return static_cast<int64_t>(
      CLIENT_NewMsgId(user, session::kClientType, static_cast<uint32_t>(getCurrentTime())));
}

void conn::saveServerTime(uint32_t serverTime) {
  // The two values belong together as the same moment on both clocks; setting one alone would
  // shift getCurrentTime.
  nServerCurrentTime = serverTime;
  dTime = nowSeconds();
}

// --- requests ---

bool conn::sendRequest(const char* name, session::RequestKind kind, const std::function<int(_ConnCB*)>& send) {
  if (userStatus.load() != 0) {
    logf("%s,user is offline, not sent", name);
    return false;
  }
  return sendWithDeadline(name, kind, send);
}

bool conn::sendWithDeadline(const char* name, session::RequestKind kind, const std::function<int(_ConnCB*)>& send) {
  logf("%s", name);
  // Armed before the send, because the answer may be handled on the message thread before the send
  // returns. Kind None uses 0 and arms nothing.
  const uint64_t deadline =
      kind != session::RequestKind::None ? startTimeoutTimer(kind, session::timeoutSecondsOf(kind)) : 0;
  // A missing context becomes an error code here, so the send functions passed in need no null
  // check.
  const int ret = withContext([&](_ConnCB* ctx) { return ctx ? send(ctx) : engine::kErrInvalidArgument; });
  if (ret != 0) {
    deadlines_.cancel(kind, deadline);
    logf("%s,nRet is %d", name, ret);
    return false;
  }
  return true;
}

uint64_t conn::startTimeoutTimer(session::RequestKind kind, int seconds) {
  logf("-[conn startTimeoutTimer:] %s, %d s", session::requestKindName(kind), seconds);
  // The returned number identifies this deadline; a caller whose send fails hands it to cancel.
  return deadlines_.start(kind, seconds);
}

void conn::stopTimeoutTimer(session::RequestKind kind) {
  if (deadlines_.stop(kind)) logf("-[conn stopTimeoutTimer] %s", session::requestKindName(kind));
}

// --- queue ---

void conn::addTaskToQueue(std::function<void()> task) { org_queue_.addOperation(std::move(task)); }

// Must not be called from a queued task, which would wait for its own end. On the main thread it
// does not serve the run loop as shutdown does, so a task waiting for that thread would block
// both.
void conn::waitForQueuedTasks() { org_queue_.waitUntilAllOperationsAreFinished(); }
