// The settings of one deployment: where the IM access server is, the keys
// and passwords that client and servers share, the portal's base URLs and
// the build type. They are read once at start-up from
// resources/deployment.json (or a file named on the command line). Secrets
// among them are never logged or printed: describe() leaves them out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

struct DeploymentSettings {
  std::string imHost = "127.0.0.1";
  int imPort = 9002;
  std::string imSecondHost = "127.0.0.1";
  std::string databaseKey;          // page-codec key of the IM databases
  std::string archivePassword;      // password of the zipped databases
  std::string fileServiceConstant;  // shared constant of the file-service digest
  std::map<std::string, std::string> portalBaseUrls;  // environment -> base URL
  std::string portalEnvironment = "production";
  std::string appType = "enterprise";  // "store" or "enterprise"
  bool traceLines = true;              // "trace_lines": false turns every trace line off
  nlohmann::json raw = nlohmann::json::object();

  // Any key of the file, for settings that have no field of their own.
  std::string string(const std::string& key, const std::string& fallback = "") const;
  int64_t integer(const std::string& key, int64_t fallback = 0) const;

  // Reads and checks a settings file; nothing (and *error) when it cannot.
  static std::optional<DeploymentSettings> load(const std::filesystem::path& file,
                                                std::string* error);
  static std::optional<DeploymentSettings> fromJson(const nlohmann::json& j, std::string* error);

  // The settings in force: those installed by setCurrent, else the bundle's
  // deployment.json, else the built-in defaults.
  static const DeploymentSettings& current();
  static void setCurrent(DeploymentSettings settings);

  // A one-line description without any secret, for start-up logs.
  std::string describe() const;
};

}  // namespace platform
