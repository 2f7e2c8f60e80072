/*
 * Holds the one shared manager and answers from stored state: preferences, the start-up advert's
 * record and picture, and the home background files. The advert is judged in two stages, first
 * whether a picture is there at all, then whether its record still lets it show. The caches folder
 * files read here are written by the manager's picture downloads, so names and record keys must
 * match on both sides. A mutex guards the creation and release of the instance, not the work done
 * on it.
 */
#include "shell/oa_global_manager.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Utils/date_helpers.h"
#include "platform/checked_numbers.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "shell/app_config.h"
#include "shell/hud.h"
#include "shell/link_policy.h"
#include "shell/login_providers.h"
#include "NetWorks/providers/home_providers.h"
#include "platform/json_text.h"

namespace fs = std::filesystem;

namespace {
std::mutex g_oa_global_manager_mutex;
// The slot is a local static, built on first use, and is reached with the mutex held.
std::unique_ptr<OAGlobalManager>& oaGlobalManagerSlot() {
  static std::unique_ptr<OAGlobalManager> instance;
  return instance;
}

constexpr const char* kHaveAdvertiseKey = "UKey_IsHaveAppStartAdvertise";
constexpr const char* kHaveHomeBgKey = "UKey_IsHaveAppHomeBgImage";
constexpr uintmax_t kSmallestAdvertImageBytes = 10;  // 9 bytes or less count as no picture

std::string preferenceText(const char* key) { return platform::UserDefaults::standard().stringForKey(key); }

nlohmann::json readRecord(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return nlohmann::json::object();
  nlohmann::json record = platform::parseJsonText(std::string(std::istreambuf_iterator<char>(in), {}));
  return record.is_object() ? record : nlohmann::json::object();
}

// Accepts the forms a server may give a flag: true, 1, "1" and "true" are set, while 0, null,
// lists and a missing key are not.
bool flag(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return platform::leadingNumber(it->get<std::string>(), 0.0) != 0 || it->get<std::string>() == "true";
  return false;
}

// Text is read by its leading number, so "12" gives 12. A missing key or any other type gives 0.
double number(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) return platform::leadingNumber(it->get<std::string>(), 0.0);
  return 0;
}

}  // namespace

OAGlobalManager& OAGlobalManager::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_oa_global_manager_mutex);
  // The constructor is private, so std::make_unique could not call it.
  if (!oaGlobalManagerSlot()) oaGlobalManagerSlot().reset(new OAGlobalManager());
  return *oaGlobalManagerSlot();
}

void OAGlobalManager::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_oa_global_manager_mutex);
  // Destroys the manager, so a reference taken from sharedInstance must not be used after this.
  // The next sharedInstance call builds a new one with empty state.
  oaGlobalManagerSlot().reset();
}

OAGlobalManager::~OAGlobalManager() {
  // The providers are shared and may outlive the manager; a late answer must not reach a destroyed
  // delegate.
  if (getUrlDataPrivider) getUrlDataPrivider->delegate = nullptr;
  if (appStartAdvertiseProvider) appStartAdvertiseProvider->delegate = nullptr;
  if (homeImageDataProvider) homeImageDataProvider->delegate = nullptr;
}

bool OAGlobalManager::isNetReachable() const { return shell::isInternetReachable(); }

void OAGlobalManager::setNSUserDefaultsValueForKey(const nlohmann::json& value, const std::string& key) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject(key, value);
  defaults.synchronize();
}

std::optional<nlohmann::json> OAGlobalManager::getNSUserDefaultsValueForKey(const std::string& key) const {
  return platform::UserDefaults::standard().objectForKey(key);
}

bool OAGlobalManager::isHaveAppStartAdvertise() const {
  const std::string stored = preferenceText(kHaveAdvertiseKey);
  if (stored.empty() || stored == "0") return false;
  std::error_code ec;
  // With the error code a missing file is reported rather than thrown, and counts as no advert.
  const uintmax_t size = fs::file_size(platform::Paths::cachesFolder() / "adimage", ec);
  return !ec && size >= kSmallestAdvertImageBytes;
}

void OAGlobalManager::setIsHaveAppStartAdvertise(bool have) {
  setNSUserDefaultsValueForKey(have ? "1" : "0", kHaveAdvertiseKey);
}

// An advert for an update is dropped once the client is newer than the version noted at download:
// noted 3, running 4 gives false. A compulsory update still due shows whatever its end time. The
// rest show until "endtime", which is in milliseconds: 5500 becomes 5.5 and still passes at second
// 5. A missing end time is 0 and has passed.
bool OAGlobalManager::shouldShowAdvertise() const {
  if (!isHaveAppStartAdvertise()) return false;
  // The record "AppStartAdvertise" is a dictionary kept as JSON.
  const nlohmann::json record = readRecord(platform::Paths::cachesFolder() / "AppStartAdvertise");
  const bool isUpdate = flag(record, "isupdate");
  if (isUpdate && AppConfig::sharedInstance().clientVersion() > number(record, "appversion")) return false;
  if (isUpdate && flag(record, "isforceupdate")) return true;
  const double endSeconds = number(record, "endtime") / 1000.0;
  return endSeconds >= static_cast<double>(platform::Clock::current().wallMillis() / 1000);
}

void OAGlobalManager::didTapAdvertiseViewControllerUrlTypeUrl(platform::ui::ViewController*, int32_t urlType,
                                                              const std::string& url) {
  if (url.empty()) return;
  const RedirectUrlResultParser parser(url);
  // Other link types do nothing here; what is opened is the parser's result, not the raw address.
  if (urlType == RedirectUrlResultParser::kOtherApp || urlType == RedirectUrlResultParser::kBrowser) {
    shell::links::openInSystem(parser.vcString);
  }
}

std::string OAGlobalManager::getBackgroundImageDir() {
  return (platform::Paths::cachesFolder() / "AppHomeBgImages").string();
}

std::string OAGlobalManager::getAppHomeBgImagePath() const {
  const bool day = utils::isDayTime(platform::Clock::current().wallMillis());
  // The file names must stay the same as those downLoadAppHomeImageWith writes.
  const fs::path file = fs::path(getBackgroundImageDir()) / (day ? "appHomeBgImageDay" : "appHomeBgImageNight");
  std::error_code ec;
  return fs::is_regular_file(file, ec) ? file.string() : std::string();
}

platform::ui::ImagePtr OAGlobalManager::getAppHomeBgImage() const {
  const std::string path = getAppHomeBgImagePath();
  return path.empty() ? nullptr : platform::ui::Image::fromFile(path);
}

void OAGlobalManager::setIsHaveAppHomeBgImage(bool have) {
  setNSUserDefaultsValueForKey(have ? "1" : "0", kHaveHomeBgKey);
}
