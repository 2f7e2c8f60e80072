// Facts about the client and the device (versions, device id, push token,
// language, screen, model, network) and the site configuration record.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class AppConfig {
 public:
  static AppConfig& sharedInstance();
  static void releaseInstance();

  int clientType() const { return 1; }
  int apiVersion() const { return 1; }
  std::string stringClientVersion() const;
  std::string bundleVersion() const;
  int32_t clientVersion() const;
  // "2.1" -> 20100, "1.2.3" -> 10203, "1.2.3.4" -> 1020304.
  static int32_t numericVersion(const std::string& version);
  std::string imei();
  std::string appName() const;
  std::string pushToken() const;
  void setPushToken(const std::string& token);
  std::string manufacture() const { return "Apple"; }
  std::string channelCode() const { return "channel-appstore"; }
  std::string localLanguages();
  std::string screenSize();
  std::string resolutionString();
  std::string platform();
  std::string platformString();
  static std::string platformStringFor(const std::string& machine);
  // The SIM carrier's mobile country and network codes; "WIFI" without them.
  std::string cellularProvider();
  std::string macAddress();
  bool isRetina() const;
  std::optional<std::string> serverMacAddress() const;
  void setServerMacAddress(const std::optional<std::string>& value);
  std::string systemVersion();
  std::string systemName();

 private:
  AppConfig() = default;
  std::mutex mutex_;
  std::optional<std::string> imei_, language_, screenSize_, resolution_, platform_, platformString_, mac_,
      systemVersion_, systemName_, carrier_;
};

class AppInfo {
 public:
  static AppInfo& sharedAppInfo();
  // Fills the fields from the site dictionary. Its "channelID" list is put
  // in the order of each entry's integer "order" (ascending) in the
  // dictionary itself; `channelArray` starts empty.
  void configWithDictionary(nlohmann::json& dictionary);

  int32_t customerId = 0;
  int32_t siteId = 0;
  std::string siteName, appVersion, appDownloadUrl, aboutServerAddress, uMengAppSecret, advertServerAddress,
      weatherURL, contentTemplate, newsCluePhone, newsClueBackImageUrl;
  nlohmann::json websiteLinks = nlohmann::json::array();
  nlohmann::json startPages = nlohmann::json::array();
  nlohmann::json rootViewImages = nlohmann::json::object();
  nlohmann::json channelArray = nlohmann::json::array();
};
