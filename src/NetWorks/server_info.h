// The server configuration a request descriptor asks for its URL, cookies
// and device facts. ServerQZInfo is the portal's: environments, the path
// segment of each tag, and the login record.
//
// The login record (the portal login answer with its token) is a secret, so
// it is kept in the keychain, not in a plain file in the caches folder; a
// plain "CookieCacheFile" left by an older build is deleted on sight.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace networks {

// Hosts and base addresses of the portal per environment (deployment
// settings; tests point them at the loopback portal).
struct PortalHosts {
  std::string production;        // "http://<host>/tormi3v"
  std::string productionHttps;   // "https://<host>/tormi3v" (tag 22)
  std::string test;              // "http://<host>/pretormi3v"
  std::string intranet;          // "http://<address>/tormi3v"
  std::string newspaper;         // "http://<production host>/newspaper"
  std::string newspaperIntranet; // "http://<address>:8090/newspaper"
  std::string cookieDomain;      // the firm's second-level domain
  std::string imageHostDomain;   // host domain of "http://imgN."
  std::string macQueryAddress;   // the indoor-location service's MAC query

  static PortalHosts fromDeploymentSettings();
};

// Segment for a tag, as addressed in environments 1 to 4.
std::string pathSegmentForTag(int32_t tag);

}  // namespace networks

class ServerInfo {
 public:
  virtual ~ServerInfo() = default;
  virtual std::string webServerName(int32_t /*tag*/) { return {}; }
  virtual std::string imageServerNameWithFileName(const std::string& /*name*/) { return {}; }
  virtual nlohmann::json userCookies() { return nlohmann::json::array(); }
  virtual nlohmann::json customCookies() { return nlohmann::json::array(); }
  virtual void saveCustomCookies(const nlohmann::json& /*cookies*/) {}
  virtual void saveCookies(const nlohmann::json& /*cookies*/) {}
  virtual int32_t apiVersion() { return 0; }
  virtual std::string imei() { return {}; }
  virtual std::string cachePath() { return {}; }
  virtual void userLocalLogout() {}
};

class ServerQZInfo : public ServerInfo {
 public:
  static ServerQZInfo& sharedInstance();
  static void releaseInstance();

  std::string webServerName(int32_t tag) override;
  std::string imageServerNameWithFileName(const std::string& name) override;
  nlohmann::json userCookies() override;
  // Loads the record from the keychain when the in-memory list is empty.
  nlohmann::json userDicCookies();
  void saveUserCookies(const nlohmann::json& cookies);
  bool isCookieExpired() const { return false; }
  void updateCookieSaveTime();
  void userLocalLogout() override;
  int32_t apiVersion() override;
  std::string imei() override;
  std::string clientVersion();
  std::string cachePath() override { return {}; }

  // Whether a URL host belongs to the portal: the host of one of its base
  // addresses, or the firm's cookie domain itself or a host below it (on a
  // dot boundary: "evil-tormi.example" is not below "tormi.example").
  bool isPortalHost(const std::string& host) const;

  const networks::PortalHosts& hosts() const { return hosts_; }
  void setHosts(networks::PortalHosts hosts) { hosts_ = std::move(hosts); }

  // Keychain item of the login record.
  static constexpr const char* kLoginRecordService = "CookieCacheFile";
  static constexpr const char* kLoginRecordAccount = "portal";

 private:
  ServerQZInfo();
  std::string baseUrl(int32_t tag) const;
  void removeLegacyFile() const;

  networks::PortalHosts hosts_;
};

// Service addresses read by the meeting-room client; nothing fills them.
class ServerIf {
 public:
  static ServerIf& sharedServerIf();
  void configWithDictionary(const nlohmann::json& dictionary);

  std::string cmsServer, commentServer, disclosureServer, voteServer, uploadServer, weatherServer,
      appConfigServer, fileServer, pushServer, originalstyleServer;
};
