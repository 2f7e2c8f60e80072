/*
 * Reads the deployment values for the outside services and keeps one process-wide object that
 * callers reach through current(). Until install() puts another in its place, that object is the
 * default, whose methods start no service and write a line to CallLog. clearWebCache is the
 * exception, since it really deletes files. The slot is read and replaced under one mutex.
 */
#include "shell/outside_services.h"

#include <filesystem>
#include <mutex>

#include "platform/deployment_settings.h"
#include "platform/paths.h"
#include "shell/call_log.h"

namespace shell {
namespace {
std::mutex g_outside_services_mutex;
// The default object is made on first use, so the slot holds an object before any install call.
std::shared_ptr<OutsideServices>& outsideServicesSlot() {
  static std::shared_ptr<OutsideServices> s = std::make_shared<OutsideServices>();
  return s;
}
}  // namespace

OutsideServiceSettings OutsideServiceSettings::fromDeploymentSettings() {
  const platform::DeploymentSettings& d = platform::DeploymentSettings::current();
  OutsideServiceSettings s;
  s.weChatAppId = d.string("share_wechat_app_id");
  s.weiboAppKey = d.string("share_weibo_app_key");
  s.weiboAppSecret = d.string("share_weibo_app_secret");
  s.weiboRedirectUrl = d.string("share_weibo_redirect_url");
  s.qqAppId = d.string("share_qq_app_id");
  s.qqRedirectUrl = d.string("share_qq_redirect_url");
  s.analyticsAppKey = d.string("analytics_app_key");
  s.mapServiceKey = d.string("map_service_key");
  s.storeBundleIdentifier = d.string("store_bundle_identifier");
  return s;
}

// A service with no deployment value still gets its entry, so the map has the same six names
// whatever the settings hold.
std::map<std::string, std::string> OutsideServiceSettings::shareKeys() const {
  return {{"APP_WEICHAT_KEY", weChatAppId}, {"APP_WEIBO_KEY", weiboAppKey},
          {"APP_WEIBO_SECRET", weiboAppSecret}, {"APP_WEIBO_REDURL", weiboRedirectUrl},
          {"APP_QQ_KEY", qqAppId}, {"APP_QQ_REDURL", qqRedirectUrl}};
}

void OutsideServices::clearWebCache() {
  // The web pages' cached answers live in the caches folder's "URLCache";
  // every one of them goes, the folder stays.
  std::error_code ec;
  const std::filesystem::path folder = platform::Paths::cachesFolder() / "URLCache";
  // With the error code overload, a folder that cannot be opened gives an empty loop, and the call
  // is still logged. Each entry has its own error, so one that cannot be removed does not stop the
  // rest.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::error_code removeError;
    std::filesystem::remove_all(entry.path(), removeError);
  }
  CallLog::add("web.clearCache");
}

void OutsideServices::initAllShareKeys(const std::map<std::string, std::string>& keys) {
  std::string names;
  // Only names reach the log, in the map's sorted order. With just the WeChat id set, the line
  // starts "APP_QQ_KEY=(none),APP_QQ_REDURL=(none)" and ends with a bare "APP_WEICHAT_KEY".
  for (const auto& [name, value] : keys) names += (names.empty() ? "" : ",") + name + (value.empty() ? "=(none)" : "");
  CallLog::add("share.initAllKeys " + names);
}

void OutsideServices::addConsoleLogger() { CallLog::add("log.addConsoleLogger"); }

void OutsideServices::startAnalytics(const std::string& appKey, int reportPolicy, const std::string& channelId) {
  CallLog::add(std::string("analytics.start ") + (appKey.empty() ? "nokey" : "key") +
               " policy=" + std::to_string(reportPolicy) + " channel=" + channelId);
}

void OutsideServices::setupCacheModel(const std::string& modelName, bool deleteStoreOnMismatch) {
  CallLog::add("cache.setup " + modelName + (deleteStoreOnMismatch ? " deleteOnMismatch" : ""));
}

bool OutsideServices::startMapManager(const std::string& key) {
  CallLog::add("map.start");
  // An empty key counts as a failed start, though the attempt is logged either way.
  return !key.empty();
}

bool OutsideServices::handleWeChatOpenURL(const std::string& /*url*/) {
  CallLog::add("share.wechat.handleOpenURL");
  return false;
}

bool OutsideServices::handleWeiboOpenURL(const std::string& /*url*/) {
  CallLog::add("share.weibo.handleOpenURL");
  return false;
}

OutsideServices& OutsideServices::current() {
  std::lock_guard<std::mutex> lock(g_outside_services_mutex);
  return *outsideServicesSlot();
}

// Passing null puts a fresh default back, so the slot is never left empty for current() to
// dereference.
void OutsideServices::install(std::shared_ptr<OutsideServices> services) {
  std::lock_guard<std::mutex> lock(g_outside_services_mutex);
  outsideServicesSlot() = services ? std::move(services) : std::make_shared<OutsideServices>();
}

}  // namespace shell
