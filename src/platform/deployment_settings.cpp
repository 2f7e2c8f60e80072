/*
 * Turns a JSON file into checked settings and holds the one set in force for the process. load
 * reads and parses the text, and fromJson checks the known keys in turn and stops at the first bad
 * one, so a caller gets a complete object or nothing. current installs the bundle's settings on
 * first use unless setCurrent came before; both work on one shared pointer guarded by a mutex.
 */
#include "platform/deployment_settings.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/bundle.h"
#include "platform/checked_numbers.h"

namespace platform {

namespace {
// Guards g_current_settings and the list of retired settings in setCurrent.
std::mutex g_settings_mutex;
std::shared_ptr<const DeploymentSettings> g_current_settings;

// An absent key counts as success and leaves out at its default. A key that is present with
// another type, null among them, is an error. The error pointer may be null.
bool readString(const nlohmann::json& j, const char* key, std::string& out, std::string* error) {
  if (!j.contains(key)) return true;
  if (!j[key].is_string()) {
    if (error) *error = std::string("\"") + key + "\" must be a string";
    return false;
  }
  out = j[key].get<std::string>();
  return true;
}

bool readBool(const nlohmann::json& j, const char* key, bool& out, std::string* error) {
  if (!j.contains(key)) return true;
  if (!j[key].is_boolean()) {
    if (error) *error = std::string("\"") + key + "\" must be true or false";
    return false;
  }
  out = j[key].get<bool>();
  return true;
}
}  // namespace

// Integers are turned into text, 42 into "42"; a fraction, true, null, an array or an object gives
// the fallback.
std::string DeploymentSettings::string(const std::string& key, const std::string& fallback) const {
  auto it = raw.find(key);
  if (it == raw.end()) return fallback;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return fallback;
}

int64_t DeploymentSettings::integer(const std::string& key, int64_t fallback) const {
  auto it = raw.find(key);
  if (it == raw.end()) return fallback;
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_string()) return platform::leadingInteger<int64_t>(it->get<std::string>(), fallback);
  return fallback;
}

std::optional<DeploymentSettings> DeploymentSettings::fromJson(const nlohmann::json& j,
                                                               std::string* error) {
  if (!j.is_object()) {
    if (error) *error = "the settings must be a JSON object";
    return std::nullopt;
  }
  DeploymentSettings s;
  // The whole object is kept, so raw holds the keys and passwords as well and must not be printed.
  s.raw = j;
  if (!readString(j, "im_host", s.imHost, error) ||
      !readString(j, "im_second_host", s.imSecondHost, error) ||
      !readString(j, "database_key", s.databaseKey, error) ||
      !readString(j, "archive_password", s.archivePassword, error) ||
      !readString(j, "file_service_constant", s.fileServiceConstant, error) ||
      !readString(j, "portal_environment", s.portalEnvironment, error) ||
      !readString(j, "app_type", s.appType, error) || !readBool(j, "trace_lines", s.traceLines, error))
    return std::nullopt;
  if (j.contains("im_port")) {
    // The type is tested before get, and the range before the narrowing to int: 0 and 65536 are
    // refused, and so is 9002.0, which the parser holds as a float.
    if (!j["im_port"].is_number_integer() || j["im_port"].get<int64_t>() <= 0 ||
        j["im_port"].get<int64_t>() > 65535) {
      if (error) *error = "\"im_port\" must be a port number";
      return std::nullopt;
    }
    s.imPort = j["im_port"].get<int>();
  }
  if (j.contains("portal_base_urls")) {
    const auto& urls = j["portal_base_urls"];
    if (!urls.is_object()) {
      if (error) *error = "\"portal_base_urls\" must be an object";
      return std::nullopt;
    }
    for (auto it = urls.begin(); it != urls.end(); ++it) {
      if (!it->is_string()) {
        if (error) *error = "\"portal_base_urls\" values must be strings";
        return std::nullopt;
      }
      s.portalBaseUrls[it.key()] = it->get<std::string>();
    }
  }
  // Tested whether or not the key was present; the default "enterprise" passes.
  if (s.appType != "store" && s.appType != "enterprise") {
    if (error) *error = "\"app_type\" must be \"store\" or \"enterprise\"";
    return std::nullopt;
  }
  return s;
}

std::optional<DeploymentSettings> DeploymentSettings::load(const std::filesystem::path& file,
                                                           std::string* error) {
  auto text = readWholeFile(file);
  if (!text) {
    if (error) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  // With exceptions off, bad text gives a discarded value instead of a throw.
  auto j = nlohmann::json::parse(*text, nullptr, false, /*ignore_comments=*/true);
  if (j.is_discarded()) {
    if (error) *error = file.string() + " is not valid JSON";
    return std::nullopt;
  }
  // The reason is collected apart so that the caller's message can put the file's name in front of
  // it.
  std::string why;
  auto s = fromJson(j, &why);
  if (!s && error) *error = file.string() + ": " + why;
  return s;
}

const DeploymentSettings& DeploymentSettings::current() {
  // The lock covers the loading as well, so two first callers cannot both install settings.
  std::lock_guard<std::mutex> lock(g_settings_mutex);
  if (!g_current_settings) {
    std::optional<DeploymentSettings> s;
    auto file = Bundle::main().pathForResource("deployment", "json");
    // The reason for a failure is dropped here: a missing or refused file gives the built-in
    // defaults, which then stay until setCurrent.
    if (!file.empty()) s = load(file, nullptr);
    g_current_settings = std::make_shared<const DeploymentSettings>(s ? std::move(*s) : DeploymentSettings{});
  }
  // Settings are installed once at start-up (and by tests between cases);
  // earlier copies are kept so references handed out stay valid.
  return *g_current_settings;
}

void DeploymentSettings::setCurrent(DeploymentSettings settings) {
  static std::vector<std::shared_ptr<const DeploymentSettings>> retired;
  std::lock_guard<std::mutex> lock(g_settings_mutex);
  // The list grows by one entry with each replacement, so setCurrent suits rare calls only.
  if (g_current_settings) retired.push_back(g_current_settings);
  g_current_settings = std::make_shared<const DeploymentSettings>(std::move(settings));
}

std::string DeploymentSettings::describe() const {
  std::string out = "IM " + imHost + ":" + std::to_string(imPort) + ", portal " +
                    portalEnvironment;
  auto it = portalBaseUrls.find(portalEnvironment);
  if (it != portalBaseUrls.end()) out += " (" + it->second + ")";
  out += ", " + appType + " build";
  return out;
}

}  // namespace platform
