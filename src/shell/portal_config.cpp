/*
 * Supplies the portal's addresses and stored options, and registers the device with the portal
 * server. Most options go straight to the user defaults or the configuration file, while every
 * built-in address grows from productionHost. Registration starts in registerDeviceWithCompletion,
 * which stores the caller's completion and sends a request with the manager as its weak delegate;
 * the serverApi callbacks then update the account and end through finish. The manager itself lives
 * in one slot behind a mutex, created on first use and dropped by releaseInstance.
 */
#include "shell/portal_config.h"

#include <mutex>

#include "NetWorks/portal_api.h"
#include "NetWorks/qz_rest_client.h"
#include "NetWorks/server_info.h"
#include "platform/deployment_settings.h"
#include "platform/user_defaults.h"
#include "shell/app_config.h"
#include "shell/rez_account.h"
#include "shell/shell_portal_context.h"
#include "Utils/catalog.h"
#include "platform/checked_numbers.h"
#include "platform/json_text.h"

namespace {

// Guards the slot alone, not the manager's fields: a caller works on the manager after the lock is
// gone.
std::mutex g_config_manager_mutex;
// A shared_ptr, because registration hands out weak_from_this(), which needs a shared owner to
// exist.
std::shared_ptr<REZAConfigManager>& configManagerSlot() {
  static std::shared_ptr<REZAConfigManager> instance;
  return instance;
}

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

// The production portal host with its scheme ("http://host:port"): the
// host the portal client itself talks to (the deployment's, or the one the
// command line or a test gave it), so the meeting-room family and the
// portal's own pages never point at another server than the portal.
std::string productionHost() {
  std::string base = ServerQZInfo::sharedInstance().hosts().production;
  const std::string path = "/tormi3v";
  if (base.size() > path.size() && base.compare(base.size() - path.size(), path.size(), path) == 0) {
    return base.substr(0, base.size() - path.size());
  }
  // Reached when the client's base does not end in the portal path. The deployment's address is
  // answered unchanged, so it should be a bare host: callers append their own paths to it.
  const auto& urls = platform::DeploymentSettings::current().portalBaseUrls;
  auto it = urls.find("production");
  return it == urls.end() ? std::string("http://127.0.0.1:8180") : it->second;
}

// The match is exact and case-sensitive; "production", an empty name and any unknown name all give
// 4.
int environmentFor(const std::string& name) {
  if (name == "test") return 3;
  if (name == "intranet" || name == "development") return 2;
  return 4;
}

// A value of another type counts as absent, so a number stored under the key gives nullopt instead
// of a conversion error.
std::optional<std::string> textOption(const char* key) {
  auto v = defaults().objectForKey(key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// An empty object stands in for a missing configuration, so lookups simply find nothing.
nlohmann::json configurationFile() { return Catalog::getConfigureInfo().value_or(nlohmann::json::object()); }

std::optional<std::string> configurationText(const char* key) {
  nlohmann::json c = configurationFile();
  auto it = c.find(key);
  if (it == c.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// For options that must be flushed as soon as they are set; the plain setters below leave that to
// a later synchronize.
void setAndFlush(const char* key, const std::string& v) {
  defaults().setString(key, v);
  defaults().synchronize();
}

}  // namespace

REZAConfigManager::REZAConfigManager() {
  // Read once, at construction. The addresses in this file do not depend on it; they follow
  // productionHost in every environment.
  apiAddressType = environmentFor(platform::DeploymentSettings::current().portalEnvironment);
  initConfig();
}

REZAConfigManager& REZAConfigManager::sharedInstance() {
  bool created = false;
  REZAConfigManager* manager;
  {
    // The lock ends with this block, before installPortalContext runs. The mutex is not recursive,
    // so a call back into sharedInstance from there would otherwise block on itself.
    std::lock_guard<std::mutex> lock(g_config_manager_mutex);
    if (!configManagerSlot()) {
      configManagerSlot() = std::make_shared<REZAConfigManager>();
      created = true;
    }
    manager = configManagerSlot().get();
  }
  // Runs once for each manager created, so also again for the first call after releaseInstance.
  if (created) shell::installPortalContext();
  return *manager;
}

void REZAConfigManager::releaseInstance() {
  // Drops the slot's ownership only. A reference taken from sharedInstance earlier must not be
  // used afterwards unless something else owns the manager.
  std::lock_guard<std::mutex> lock(g_config_manager_mutex);
  configManagerSlot().reset();
}

std::string REZAConfigManager::baseUrl() { return productionHost() + "/tormi3v"; }

std::string REZAConfigManager::portalHost() { return productionHost(); }

std::string REZAConfigManager::hasPreUrl() {
  return platform::DeploymentSettings::current().string("portal_task_form_url", productionHost() + "/Page/Form/");
}

void REZAConfigManager::initConfig() {
  // The marker makes the defaults a first-run step. Without it each new manager would switch
  // receive-push on again over the user's choice.
  if (defaults().integerForKey("IsConfiged") == 0) {
    defaults().setInteger("IsConfiged", 1);
    defaults().setInteger("IsReceiverPush", 1);
    defaults().synchronize();
  }
}

bool REZAConfigManager::isDeviceRegister() const {
  auto vid = REZAAccountManager::sharedInstance().account()->vid;
  // An empty vid counts as no registration, just like a missing one.
  return vid && !vid->empty();
}

bool REZAConfigManager::isDeviceRegisterTakeToken() const {
  // Both parts are needed: the flag lives in the defaults and the vid in the account, so an
  // account without a vid must register again even if the flag is still set.
  return defaults().boolForKey("IsDeviceRegisterTakeToken") && isDeviceRegister();
}

bool REZAConfigManager::isReceiverPush() const {
  auto v = defaults().objectForKey("IsReceiverPush");
  if (!v) return false;
  // Two stored forms are accepted because initConfig writes the number 1 and setIsReceiverPush
  // writes a boolean. Anything else reads as off.
  if (v->is_boolean()) return v->get<bool>();
  return v->is_number() && v->get<double>() != 0;
}

void REZAConfigManager::setIsReceiverPush(bool value) {
  defaults().setBool("IsReceiverPush", value);
  defaults().synchronize();
}

void REZAConfigManager::registerDeviceWithCompletion(Completion completion) {
  const std::string token = AppConfig::sharedInstance().pushToken();
  // Registered with a token already: success at once, no request.
  if (isDeviceRegisterTakeToken()) {
    if (completion) completion(true, std::nullopt);
    return;
  }
  // A request goes out if there is a token still to deliver or no vid yet. With a token and vid
  // "7" but no flag, the device registers again to pass the token on; with no token and vid "7",
  // nothing is left to do and the last line reports success.
  if (!token.empty() || !isDeviceRegister()) {
    // Stored before execute, so that an answer arriving during that call already finds it.
    deviceRegisterBlock = std::move(completion);
    auto api = PortalApi::make("ServerDeviceRegisterApi", weak_from_this());
    api->setParamList("setParamList", {});
    // Which member holds the request tells the callbacks what kind it was: they compare the api
    // pointer they receive with these two.
    if (!token.empty()) {
      deviceRegisterTakeTokenApi = api;
    } else {
      deviceRegisterApi = api;
    }
    QZRestClient::execute(api);
    return;
  }
  if (completion) completion(true, std::nullopt);
}

void REZAConfigManager::finish(bool success, const std::optional<std::string>& message) {
  // Taken out and cleared before the call, so a completion that starts another registration can
  // store its own without losing it here. With nothing stored, finish does nothing.
  Completion block = std::move(deviceRegisterBlock);
  deviceRegisterBlock = nullptr;
  if (block) block(success, message);
}

void REZAConfigManager::serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) {
  // Set only when the answered request carried a push token; from then on
  // registerDeviceWithCompletion can stop early while the account keeps its vid.
  if (api == deviceRegisterTakeTokenApi.get()) defaults().setBool("IsDeviceRegisterTakeToken", true);
  auto& account = *REZAAccountManager::sharedInstance().account();
  // The id is the one the server gave now: an answer without one leaves the
  // device unregistered, so that the next activation registers it again.
  account.vid.reset();
  // A null vid is treated like a missing one. A string is taken as it is, and any other type is
  // stored as text.
  if (result.dic && result.dic->contains("vid") && !(*result.dic)["vid"].is_null()) {
    const auto& vid = (*result.dic)["vid"];
    account.vid = vid.is_string() ? vid.get<std::string>() : platform::dumpReplacing(vid);
  }
  // Saved before finish, so the completion sees the new registration state. It gets true even when
  // the answer had no vid; isDeviceRegister tells the difference.
  REZAAccountManager::sharedInstance().saveAccountInfoToDisk();
  finish(true, std::nullopt);
}

void REZAConfigManager::serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) {
  // The pointer check lets through only the request sent without a push token.
  if (api == deviceRegisterApi.get()) finish(false, result.msg);
}

void REZAConfigManager::serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) {
  if (api == deviceRegisterApi.get()) finish(false, error.description);
}

std::optional<std::string> OptionsManage::getAppId() { return configurationText("AppId"); }
std::string OptionsManage::getBundleId() {
  return platform::DeploymentSettings::current().string("bundle_identifier", "com.tormi.quendal");
}
// Asking has a side effect: the first call stores the mark and answers true, and later calls
// answer false. The mark's presence counts, not its value.
bool OptionsManage::isFirstStart() {
  if (defaults().objectForKey("firstStart")) return false;
  defaults().setInteger("firstStart", 1);
  return true;
}
void OptionsManage::setFirstStart() { defaults().setInteger("firstStart", 1); }
std::optional<std::string> OptionsManage::getIapServer() { return textOption("iapServer"); }
void OptionsManage::setIapServer(const std::string& v) { defaults().setString("iapServer", v); }
std::optional<std::string> OptionsManage::getAppInfoServer() { return textOption("appInfoServer"); }
void OptionsManage::setAppInfoServer(const std::string& v) { defaults().setString("appInfoServer", v); }
std::optional<std::string> OptionsManage::getMallServer() { return textOption("mallServer"); }
void OptionsManage::setMallServer(const std::string& v) { defaults().setString("mallServer", v); }
std::optional<std::string> OptionsManage::getFileServer() { return textOption("fileServer"); }
void OptionsManage::setFileServer(const std::string& v) { defaults().setString("fileServer", v); }
std::optional<std::string> OptionsManage::getCPID() { return textOption("cpID"); }
void OptionsManage::setCPID(const std::string& v) { defaults().setString("cpID", v); }
int64_t OptionsManage::getLeavingInterfce() { return defaults().integerForKey("leavingInterface"); }
void OptionsManage::setLeavingInterface(int64_t v) { defaults().setInteger("leavingInterface", v); }
int64_t OptionsManage::getCategory() { return defaults().integerForKey("category"); }
void OptionsManage::setCategory(int64_t v) { defaults().setInteger("category", v); }
std::optional<std::string> OptionsManage::getSingleIssueId() { return configurationText("SingleIssueId"); }
std::optional<std::string> OptionsManage::getSingleCpid() { return configurationText("SingleCpid"); }
bool OptionsManage::isSingleIssue() {
  nlohmann::json c = configurationFile();
  auto it = c.find("SingleApp");
  // Accepts true or a nonzero number; a missing key or a string such as "1" means false.
  return it != c.end() && ((it->is_boolean() && it->get<bool>()) || (it->is_number() && it->get<double>() != 0));
}
// From here on the setters flush at once through setAndFlush.
std::optional<std::string> OptionsManage::getPushServer() { return textOption("pushServer"); }
void OptionsManage::setPushServer(const std::string& v) { setAndFlush("pushServer", v); }
std::optional<std::string> OptionsManage::getOAServer() { return textOption("oa"); }
void OptionsManage::setOAServer(const std::string& v) { setAndFlush("oa", v); }
std::optional<std::string> OptionsManage::getUserIconServer() { return textOption("userIcon"); }
void OptionsManage::setUserIconServer(const std::string& v) { setAndFlush("userIcon", v); }
std::optional<std::string> OptionsManage::getTaskServer() { return textOption("taskServer"); }
void OptionsManage::setTaskServer(const std::string& v) { setAndFlush("taskServer", v); }
std::string OptionsManage::getMeetingRoomServer() { return productionHost() + "/mobileOffice_if_v1_2/meeting/"; }
void OptionsManage::setMeetingRoomServer(const std::string& v) { setAndFlush("meetingRoomServer", v); }
std::string OptionsManage::getLoginServer() { return productionHost() + "/mobileOffice_if_v1_2/"; }
void OptionsManage::setLoginServer(const std::string& v) { setAndFlush("logInServer", v); }
std::string OptionsManage::getAddressBookServer() { return productionHost() + "/mobileOffice_if_v1_2/addressBook/"; }
void OptionsManage::setAddressBookServer(const std::string& v) { setAndFlush("addressBookServer", v); }
