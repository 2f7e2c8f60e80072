// The outside services the application starts at launch: sharing and
// sign-in with WeChat, Sina Weibo and QQ, the console logger, the analytics
// service, the portal cache model, the map service, and the web cache. The
// headless build has none of their SDKs, so the default records each call in
// shell::CallLog (names and settings only, never a key or secret) and
// answers as an SDK that started and handles no call-back. The hybrid layer
// installs the real share helpers here when it comes.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace shell {

// The deployment values of the outside services (resources/deployment.json).
struct OutsideServiceSettings {
  std::string weChatAppId;       // "share_wechat_app_id"
  std::string weiboAppKey;       // "share_weibo_app_key"
  std::string weiboAppSecret;    // "share_weibo_app_secret"
  std::string weiboRedirectUrl;  // "share_weibo_redirect_url"
  std::string qqAppId;           // "share_qq_app_id"
  std::string qqRedirectUrl;     // "share_qq_redirect_url"
  std::string analyticsAppKey;   // "analytics_app_key"
  std::string mapServiceKey;     // "map_service_key"
  std::string storeBundleIdentifier;  // "store_bundle_identifier"

  static OutsideServiceSettings fromDeploymentSettings();
  // The dictionary of share keys ("APP_WEICHAT_KEY" ...).
  std::map<std::string, std::string> shareKeys() const;
};

class OutsideServices {
 public:
  virtual ~OutsideServices() = default;

  virtual void clearWebCache();
  virtual void initAllShareKeys(const std::map<std::string, std::string>& keys);
  virtual void addConsoleLogger();
  virtual void startAnalytics(const std::string& appKey, int reportPolicy, const std::string& channelId);
  virtual void setupCacheModel(const std::string& modelName, bool deleteStoreOnMismatch);
  // False when the map service does not start.
  virtual bool startMapManager(const std::string& key);
  virtual bool handleWeChatOpenURL(const std::string& url);
  virtual bool handleWeiboOpenURL(const std::string& url);

  static OutsideServices& current();
  static void install(std::shared_ptr<OutsideServices> services);
};

}  // namespace shell
