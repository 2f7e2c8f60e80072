// What the network client needs to know of the signed-in account and of the
// device. The account store and the configuration live above this library
// (in the shell), so they install themselves here at start-up; until then a
// plain in-memory context answers (no login, no device facts), which is also
// what the network tests run against.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace networks {

class PortalContext {
 public:
  virtual ~PortalContext() = default;

  // The portal account: device registration id (absent before one), login
  // name, and the in-memory login record (a JSON array of dictionaries).
  virtual std::optional<std::string> vid() { return std::nullopt; }
  virtual std::optional<std::string> loginName() { return std::nullopt; }
  virtual nlohmann::json& cookies() { return cookies_; }
  // Empties the account's in-memory login record.
  virtual void userLogout() { cookies_ = nlohmann::json::array(); }

  // The server environment: 4 production, 3 test, 2 intranet.
  virtual int apiAddressType() { return 4; }

  // Device and client facts of the base parameters.
  virtual std::string pushToken() { return {}; }
  virtual std::string imei() { return {}; }
  virtual std::string stringClientVersion() { return {}; }
  virtual std::string clientVersionBuild() { return {}; }
  virtual std::string systemVersion() { return {}; }
  virtual std::string systemName() { return {}; }
  virtual std::string platformString() { return {}; }
  virtual std::string resolutionString() { return {}; }
  virtual int apiVersion() { return 1; }

  // Runs after the local logout has forgotten the login (the office caches
  // clear themselves here).
  virtual void didLocalLogout() {}

  static PortalContext& current();
  // Installs a context; nullptr restores the plain one.
  static void install(std::shared_ptr<PortalContext> context);

 private:
  nlohmann::json cookies_ = nlohmann::json::array();
};

}  // namespace networks
