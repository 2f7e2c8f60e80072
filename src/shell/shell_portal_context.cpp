/*
 * Connects the network layer and QZUtils to the shell's account, configuration and office counts.
 * The small adapter classes fetch the shared managers anew on each call, and the install functions
 * hand them over, together with reader functions that do the same for QZUtils. A notification
 * observer passes on changes of the network state. A local logout clears the office data and
 * installs the receivers again.
 */
#include "shell/shell_portal_context.h"

#include <memory>

#include "NetWorks/meeting/qz_network.h"
#include "NetWorks/portal_context.h"
#include "NetWorks/providers/portal_hooks.h"
#include "NetWorks/server_info.h"
#include "Utils/device_info.h"
#include "Utils/qz_utils.h"
#include "platform/keychain.h"
#include "platform/notification_center.h"
#include "platform/reachability.h"
#include "shell/app_config.h"
#include "shell/hud.h"
#include "shell/office_data_manager.h"
#include "shell/portal_config.h"
#include "shell/rez_account.h"

namespace shell {
namespace {

// Answers the network layer's questions about account, device and client version. It keeps no
// copies, so a changed account or setting shows in the next answer.
class ShellPortalContext : public networks::PortalContext {
 public:
  std::optional<std::string> vid() override {
    auto v = REZAAccountManager::sharedInstance().account()->vid;
    // An empty id is reported as absent, so callers have a single case to test for "no id".
    return v && !v->empty() ? v : std::nullopt;
  }
  std::optional<std::string> loginName() override {
    return REZAAccountManager::sharedInstance().account()->loginName;
  }
  // This is the account's own cookie object, not a copy: what a caller writes through the
  // reference changes the account.
  nlohmann::json& cookies() override { return REZAAccountManager::sharedInstance().account()->cookies; }
  void userLogout() override { REZAAccountManager::sharedInstance().userLogout(); }
  int apiAddressType() override { return REZAConfigManager::sharedInstance().apiAddressType; }
  std::string pushToken() override { return AppConfig::sharedInstance().pushToken(); }
  std::string imei() override { return AppConfig::sharedInstance().imei(); }
  std::string stringClientVersion() override { return AppConfig::sharedInstance().stringClientVersion(); }
  std::string clientVersionBuild() override { return AppConfig::sharedInstance().bundleVersion(); }
  std::string systemVersion() override { return AppConfig::sharedInstance().systemVersion(); }
  std::string systemName() override { return AppConfig::sharedInstance().systemName(); }
  // The device's model name (the client facts keep a shorter table of their own).
  std::string platformString() override { return DeviceInfo::platformString(); }
  std::string resolutionString() override { return AppConfig::sharedInstance().resolutionString(); }
  int apiVersion() override { return AppConfig::sharedInstance().apiVersion(); }
  // The data is cleared first, then new counts and profile receivers are installed. A meeting-room
  // context that is already there is left in place.
  void didLocalLogout() override {
    OfficeDataManager::sharedInstance().clearData();
    installPortalReceivers();
  }
};

// The receivers hold nothing themselves: they read and write the keeper of
// the office counts and the account each time, so a released keeper or a
// re-read account is always the one they reach.
class ShellOfficeCountsReceiver : public networks::OfficeCountsReceiver {
 public:
  // The providers pass "" for an answer without a code; that leaves the
  // stored code as it was, like an absent one.
  static std::optional<std::string> code(const std::string& c) {
    return c.empty() ? std::nullopt : std::optional<std::string>(c);
  }
  void setOaAppCode(const std::string& c) override { OfficeDataManager::sharedInstance().setOaAppCode(code(c)); }
  void setOaNumber(int32_t n) override { OfficeDataManager::sharedInstance().setOaNumber(n); }
  void setNoticeAppCode(const std::string& c) override {
    OfficeDataManager::sharedInstance().setNoticeAppCode(code(c));
  }
  void setNoticeNumber(int32_t n) override { OfficeDataManager::sharedInstance().setNoticeNumber(n); }
  void setReportAppCode(const std::string& c) override {
    OfficeDataManager::sharedInstance().setReportAppCode(code(c));
  }
  void setReportNumber(int32_t n) override { OfficeDataManager::sharedInstance().setReportNumber(n); }
};

// Lets the network layer read whether the account has a profile and write the fields it has
// fetched into it.
class ShellAccountProfileReceiver : public networks::AccountProfileReceiver {
 public:
  std::optional<std::string> userid() override {
    auto v = REZAAccountManager::sharedInstance().account()->userid;
    return v && !v->empty() ? v : std::nullopt;
  }
  // Both the user id and the name must be present and not empty; an account with an id but no name
  // still counts as having no profile.
  bool hasProfile() override {
    const REZAAccount& a = *REZAAccountManager::sharedInstance().account();
    return a.userid && !a.userid->empty() && a.name && !a.name->empty();
  }
  // Merges an answer into the current account rather than replacing it, so a partial answer does
  // not wipe the other fields. Anything but a JSON object is ignored and nothing is saved.
  void saveProfile(const nlohmann::json& fields) override {
    if (!fields.is_object()) return;
    REZAAccountManager& manager = REZAAccountManager::sharedInstance();
    REZAAccount& a = *manager.account();
    // Each row pairs a JSON key with the account member it fills, so the loop below treats all
    // fields alike. A new profile field needs just a row here, provided that its member has the
    // same type.
    const std::pair<const char*, REZAAccount::Text REZAAccount::*> kFields[] = {
        {"employeeId", &REZAAccount::employeeId}, {"imageurl", &REZAAccount::imageurl},
        {"name", &REZAAccount::name},             {"apartment", &REZAAccount::apartment},
        {"nameid", &REZAAccount::nameid},         {"position", &REZAAccount::position},
        {"email", &REZAAccount::email},           {"mobile", &REZAAccount::mobile},
        {"tel", &REZAAccount::tel},               {"fax", &REZAAccount::fax},
        {"address", &REZAAccount::address},
    };
    for (const auto& [key, field] : kFields) {
      auto it = fields.find(key);
      // An absent key keeps the old value, null clears it, and a value of another type is passed
      // over. {"name":"A","fax":null,"tel":5} sets the name, clears the fax and leaves the
      // telephone as it was.
      if (it == fields.end()) continue;
      if (it->is_string()) {
        a.*field = it->get<std::string>();
      } else if (it->is_null()) {
        a.*field = std::nullopt;
      }
    }
    // Written once, after all fields are merged, so the disk copy does not pass through
    // half-updated states.
    manager.saveAccountInfoToDisk();
  }
};

// Gives the meeting-room code its server addresses, the login and the site id, read from the
// current settings at each call.
class ShellMeetingRoomContext : public networks::MeetingRoomContext {
 public:
  // The number selects a server by a fixed agreement with the callers, so the cases must not be
  // renumbered. An optional server that is not set and an unknown number both give "".
  std::string serverBase(int type) override {
    switch (type) {
      case 1: return OptionsManage::getLoginServer();
      case 2: return OptionsManage::getTaskServer().value_or("");
      case 3: return OptionsManage::getMeetingRoomServer();
      case 4: return OptionsManage::getAddressBookServer();
      case 5: return ServerIf::sharedServerIf().cmsServer;
      case 6: return OptionsManage::getUserIconServer().value_or("");
      default: return {};
    }
  }
  std::string loginName() override { return REZAAccountManager::sharedInstance().account()->loginName.value_or(""); }
  // The account holds the password read from the keychain; a login made
  // in this run may not have re-read it yet, so the keychain is asked too.
  std::optional<std::string> password() override {
    const REZAAccount& a = *REZAAccountManager::sharedInstance().account();
    if (a.password && !a.password->empty()) return a.password;
    // The keychain entry is filed under the user id, so without an id there is nothing to look up.
    if (!a.userid || a.userid->empty()) return std::nullopt;
    return platform::Keychain::shared().password(REZAAccountManager::kLoginPasscodeService, *a.userid);
  }
  int siteId() override { return AppInfo::sharedAppInfo().siteId; }
};

}  // namespace

// Safe to repeat: the counts and profile receivers are replaced by new ones on each call, which
// loses nothing because they hold no state. It runs both at start-up and after a local logout.
void installPortalReceivers() {
  networks::OfficeCountsReceiver::install(std::make_shared<ShellOfficeCountsReceiver>());
  networks::AccountProfileReceiver::install(std::make_shared<ShellAccountProfileReceiver>());
  // A context installed before the shell came up (a test's, pointing at
  // its own meeting-room server) stays: the shell's would only read the
  // same account and settings again.
  if (!networks::MeetingRoomContext::isInstalled()) {
    networks::MeetingRoomContext::install(std::make_shared<ShellMeetingRoomContext>());
  }
}

// Clears all three, including a meeting-room context that was installed by someone else. The
// portal context, the QZUtils readers and the reachability observer stay.
void uninstallPortalReceivers() {
  networks::OfficeCountsReceiver::install(nullptr);
  networks::AccountProfileReceiver::install(nullptr);
  networks::MeetingRoomContext::install(nullptr);
}

void installPortalContext() {
  networks::PortalContext::install(std::make_shared<ShellPortalContext>());
  // QZUtils gets a function rather than values, so each reading reflects the account and base
  // address of that moment, also after a new login.
  QZUtils::setAccountReader([] {
    const REZAAccount& a = *REZAAccountManager::sharedInstance().account();
    return QZUtils::AccountFacts{a.loginName, a.employeeName, a.unitCode, REZAConfigManager::baseUrl()};
  });
  QZUtils::setReachabilityReader([] { return isInternetReachable(); });
  // The device's network as its watch reads it: every change reaches the
  // portal's pages and QZUtils::isNetworkReachable.
  static const char kReachabilityObserver = 0;
  platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
  // The address of the static variable serves as the observer's identity; its value is never used.
  // Removing it first keeps a repeated install from leaving two observers that both react to one
  // change.
  centre.removeObserver(&kReachabilityObserver, platform::kReachabilityChangedNotification);
  centre.addObserver(&kReachabilityObserver, platform::kReachabilityChangedNotification,
                     [](const platform::Notification& n) {
                       const auto reachable = n.userInfo.find("reachable");
                       // A notification without a true or false value is ignored, and the last
                       // known state stands.
                       if (reachable != n.userInfo.end() && reachable->is_boolean()) {
                         setInternetReachable(reachable->get<bool>());
                       }
                     });
  QZUtils::setClientFactsReader([] {
    AppConfig& config = AppConfig::sharedInstance();
    return QZUtils::ClientFacts{config.localLanguages(), config.platformString(), config.screenSize()};
  });
  // Kept after the readers above, so that the client and account facts can already be read through
  // QZUtils.
  QZUtils::setUserAgentForAppWebView();
  installPortalReceivers();
}

}  // namespace shell
