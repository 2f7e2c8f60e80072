#include "app/im_session_entry.h"

#include <algorithm>
#include <cctype>

#include "platform/notification_center.h"
#include "session/conn.h"
#include "session/conn_result.h"
#include "store/orvix_user.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/file_log.h"

namespace app {

namespace {

constexpr const char* kStoreAppType = "1.01.001";
constexpr const char* kEnterpriseAppType = "2.01.001";

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

void announceState() {
  platform::NotificationCenter::defaultCenter().postOnMain(shell::kImConnectionStateNotification, {}, {}, false);
}

}  // namespace

ImSessionEntry::ImSessionEntry() {
  platform::NotificationCenter::defaultCenter().addObserver(
      this, shell::kImLoginNotification, [this](const platform::Notification& n) {
        std::function<void(int)> completion;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          completion = login_completion_;
        }
        const int code = n.userInfo.is_object() ? n.userInfo.value("login_ret_code", -1) : -1;
        LogUtil::debug("-[NetManger processLogin:],login_ret_code is " + std::to_string(code));
        if (completion) completion(code);
      });
}

ImSessionEntry::~ImSessionEntry() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (status_token_) StatusMonitor::getStatusMonitor().removeObserver(status_token_);
}

void ImSessionEntry::initAppTypeAsAppStoreApp() { UserDefaults::setAppType(kStoreAppType); }
void ImSessionEntry::initAppTypeAsEnterpriseApp() { UserDefaults::setAppType(kEnterpriseAppType); }

void ImSessionEntry::callWhenAppLaunch() {
  set_log_file_path(StringUtil::getLogFilePath().c_str());
  // The IM waits for the portal's login.
  UserDefaults::setLogoutFlag(true);
  OrvixUser::getDatabase()->initDatabase();
  conn::getConn()->userStatus = 2;
  if (!status_token_) {
    status_token_ = StatusMonitor::getStatusMonitor().addObserver("connStatus", [](const std::string&) { announceState(); });
  }
  launched_ = true;
}

void ImSessionEntry::initServerAndPort(const std::string& host, int port) {
  auto db = OrvixUser::getDatabase();
  ServerConfig config = db->getServerConfig();
  config.primaryServer = host;
  config.primaryPort = port;
  db->saveServerConfig(config);
}

void ImSessionEntry::initUserAndPasswd(const std::string& name, const std::string& password) {
  UserDefaults::setUserAccount(name);
  UserDefaults::setUserPassword(password);
}

void ImSessionEntry::initNetWork() { OrvixUser::getDatabase()->getServerConfig(); }

void ImSessionEntry::saveToken(const std::string& token) {
  if (!token.empty()) UserDefaults::setDeviceToken(token);
}

void ImSessionEntry::callWhenAppEnterBackground() {
  auto c = conn::getConn();
  c->stopCheckTimeTimer();
  if (c->connStatus() == 4) c->putUnreadMsgCountToServer();
}

void ImSessionEntry::callWhenAppActive() {
  if (UserDefaults::getUserAccount().value_or("").empty() || UserDefaults::isLogout()) return;
  auto c = conn::getConn();
  if (c->connStatus() == 0) {
    c->startConnectAttempt(true);
  } else if (c->connStatus() == 4 && c->sendConnCheckCmd() == 1) {
    c->checkTimeTimeout();
  }
}

void ImSessionEntry::imLoginWithNameAndPasswordCompletionHandler(const std::string& name,
                                                                const std::string& password,
                                                                std::function<void(int)> completion) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (completion) login_completion_ = std::move(completion);
  }
  LogUtil::debug("手动触发登录im");
  UserDefaults::setUserAccount(lower(name));
  UserDefaults::setUserPassword(password);
  UserDefaults::setLogoutFlag(false);
  auto c = conn::getConn();
  if (c->connStatus() == 4) {
    c->sendTormiLoginNotification(0);  // already online
    return;
  }
  c->startConnectAttempt(false);
  announceState();
}

void ImSessionEntry::imLogoutWithNameAndExitType(const std::string& /*name*/, int exitType) {
  conn::getConn()->logout(exitType);
  announceState();
}

std::string ImSessionEntry::getTips() {
  return launched_ ? StatusMonitor::getStatusMonitor().getTips() : ImEntry::getTips();
}

void ImSessionEntry::shutdown() {
  if (!launched_) return;
  if (status_token_) StatusMonitor::getStatusMonitor().removeObserver(status_token_);
  status_token_ = 0;
  conn::destroyConn();
  set_log_file_path("");
}

}  // namespace app
