/*
 * Answers questions about the client, the device and the site. AppConfig is one shared instance
 * behind a global mutex; facts such as the device id, language, screen and model are worked out on
 * first use and then kept in optional members, through one helper that holds the instance's own
 * mutex. Versions, app name, push token and the server MAC value are read afresh at each call from
 * deployment settings, user defaults or a named pasteboard. AppInfo is a separate shared record
 * without a lock: its fields hold defaults until configWithDictionary fills them from the site
 * dictionary, a call that also reorders a list inside the caller's dictionary.
 */
#include "shell/app_config.h"

#include "platform/ui/pasteboard.h"

#include <sys/utsname.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Utils/device_info.h"
#include "Utils/string_helpers.h"
#include "platform/bundle.h"
#include "platform/deployment_settings.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/screen.h"
#include "platform/user_defaults.h"

namespace {

// Guards the slot below, not the values inside the instance; those have their own mutex_.
std::mutex g_app_config_mutex;
std::unique_ptr<AppConfig>& appConfigSlot() {
  static std::unique_ptr<AppConfig> instance;
  return instance;
}

constexpr const char* kPushTokenKey = "UKey_CommonPushToken";
// The persistent named pasteboard of the server's MAC address and its type.
constexpr const char* kServerMacKey = "kServerMacAddressPasteboardName";
constexpr const char* kServerMacTypeKey = "kServerMacAddressPasteboardKey";
constexpr const char* kDeviceIdKey = "UKey_DeviceIdentifier";

// Runs make once and keeps its result, an empty text included, so a failed lookup is not tried
// again while the instance lives. The lock is held while make runs and std::mutex is not
// recursive: a make that called another cached getter of the same object would deadlock.
std::string cached(std::mutex& m, std::optional<std::string>& slot, const std::function<std::string()>& make) {
  std::lock_guard<std::mutex> lock(m);
  if (!slot) slot = make();
  return *slot;
}

// A file that cannot be opened gives the empty text, which the callers take as "no value".
std::string readFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// A double cut to 32 bits, saturating instead of overflowing.
int32_t toInt32(double v) {
  // NaN is the one value unequal to itself. It would pass both range checks below, and casting it
  // to an integer is undefined.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A value of another type reads as empty; unlike integer() below, nothing is converted.
std::string text(const nlohmann::json& d, const char* key) {
  auto it = d.find(key);
  return it != d.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Takes a number or a text holding one; 3.9 is cut to 3. A missing key, a boolean or a null gives
// 0.
int32_t integer(const nlohmann::json& d, const char* key) {
  auto it = d.find(key);
  if (it == d.end()) return 0;
  if (it->is_number()) return toInt32(it->get<double>());
  if (it->is_string()) return utils::longValue(it->get<std::string>());
  return 0;
}

}  // namespace

AppConfig& AppConfig::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_app_config_mutex);
  // The constructor is private, so std::make_unique could not reach it; the member function calls
  // new itself.
  if (!appConfigSlot()) appConfigSlot().reset(new AppConfig());
  return *appConfigSlot();
}

// Destroys the instance with all its cached values; the next sharedInstance() starts afresh.
// References handed out earlier dangle after this call.
void AppConfig::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_app_config_mutex);
  appConfigSlot().reset();
}

std::string AppConfig::stringClientVersion() const {
  return platform::DeploymentSettings::current().string("client_version", "1.0.0");
}

// Falls back in two steps: without "client_build" it gives "client_version", and without that
// "1.0.0".
std::string AppConfig::bundleVersion() const {
  return platform::DeploymentSettings::current().string("client_build", stringClientVersion());
}

int32_t AppConfig::clientVersion() const { return numericVersion(stringClientVersion()); }

// Reads the dotted parts as digits in base 100, padded to at least three parts. "3.4.5" gives
// 3*10000 + 4*100 + 5 = 30405. A part of 100 or more runs into its neighbour: "1.0.100" and
// "1.1.0" both give 10100.
int32_t AppConfig::numericVersion(const std::string& version) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : version) {
    if (c == '.') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last part has no dot after it, so the loop leaves it in cur. An empty version still yields
  // one part here.
  parts.push_back(cur);
  while (parts.size() < 3) parts.push_back("00");
  double sum = 0;
  const size_t n = parts.size();
  for (size_t i = 0; i < n; ++i) {
    sum += static_cast<double>(utils::longValue(parts[i])) * std::pow(100.0, static_cast<double>(n - 1 - i));
    // Clamped after every part, so a long version stops at the 32-bit limit: "30.0.0.0.0" would be
    // 3000000000 and becomes 2147483647.
    sum = static_cast<double>(toInt32(sum));
  }
  return toInt32(sum);
}

std::string AppConfig::imei() {
  return cached(mutex_, imei_, [] {
    // One stable identifier per machine, shared by applications: derived
    // from the machine id (never the machine id itself), else kept once.
    std::string machine = readFirstLine("/etc/machine-id");
    if (!machine.empty()) {
      std::string digest = utils::md5("tormi-device:" + machine);
      std::transform(digest.begin(), digest.end(), digest.begin(), ::toupper);
      return digest;
    }
    platform::UserDefaults& d = platform::UserDefaults::standard();
    std::string stored = d.stringForKey(kDeviceIdKey);
    // The UUID is made only when no earlier run stored one; writing it back is what keeps the
    // identifier the same across starts.
    if (stored.empty()) {
      stored = utils::createUuid();
      d.setString(kDeviceIdKey, stored);
    }
    return stored;
  });
}

std::string AppConfig::appName() const {
  return platform::DeploymentSettings::current().string("app_display_name", "Quendal");
}

// Not cached, so a token set by setPushToken is seen by the next call.
std::string AppConfig::pushToken() const { return platform::UserDefaults::standard().stringForKey(kPushTokenKey); }

void AppConfig::setPushToken(const std::string& token) {
  platform::UserDefaults::standard().setString(kPushTokenKey, token);
  platform::UserDefaults::standard().synchronize();
}

// The first entry of the "AppleLanguages" default wins, else the bundle's preferred language. A
// later change of that default is not seen until releaseInstance().
std::string AppConfig::localLanguages() {
  return cached(mutex_, language_, [] {
    nlohmann::json languages = platform::UserDefaults::standard().arrayForKey("AppleLanguages");
    if (languages.is_array() && !languages.empty() && languages[0].is_string()) return languages[0].get<std::string>();
    return platform::Bundle::main().preferredLanguage();
  });
}

// Width, height and scale, each rounded to a whole number: 375 by 667 at scale 2 gives
// "375*667*2".
std::string AppConfig::screenSize() {
  return cached(mutex_, screenSize_, [] {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f*%.0f*%.0f", platform::ui::Screen::width(), platform::ui::Screen::height(),
                  platform::ui::Screen::scale());
    return std::string(buf);
  });
}

// Pixels rather than points, and the height comes first: 375 by 667 at scale 2 gives "1334*750".
std::string AppConfig::resolutionString() {
  return cached(mutex_, resolution_, [] {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f*%.0f", platform::ui::Screen::height() * platform::ui::Screen::scale(),
                  platform::ui::Screen::width() * platform::ui::Screen::scale());
    return std::string(buf);
  });
}

std::string AppConfig::platform() {
  return cached(mutex_, platform_, [] {
    struct utsname u {};
    return uname(&u) == 0 ? std::string(u.machine) : std::string();
  });
}

// Matches the whole machine name exactly; one that is not in the table is returned unchanged.
std::string AppConfig::platformStringFor(const std::string& machine) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"iPhone1,1", "iPhone 1G"},
      {"iPhone1,2", "iPhone 3G"},
      {"iPhone2,1", "iPhone 3GS"},
      {"iPhone3,1", "iPhone 4"},
      {"iPhone4,1", "iPhone 4S"},
      {"iPhone5,1", "iPhone 5 (model A1428, AT&T/Canada)"},
      {"iPhone5,2", "iPhone 5 (model A1429, everything else)"},
      {"iPod1,1", "iPod Touch 1G"},
      {"iPod2,1", "iPod Touch 2G"},
      {"iPod3,1", "iPod Touch 3G"},
      {"iPod4,1", "iPod Touch 4G"},
      {"iPad1,1", "iPad"},
      {"i386", "iPhone Simulator"},
      {"x86_64", "iPhone Simulator"},
  };
  for (const auto& [m, name] : kNames) {
    if (machine == m) return name;
  }
  return machine;
}

std::string AppConfig::platformString() {
  // Fetched before cached() is entered, because platform() takes the same mutex_ and would
  // deadlock inside the lambda.
  const std::string machine = platform();
  return cached(mutex_, platformString_, [&] { return platformStringFor(machine); });
}

std::string AppConfig::macAddress() {
  return cached(mutex_, mac_, [] {
    std::error_code ec;
    std::vector<std::filesystem::path> interfaces;
    // With the error code passed in, a missing directory gives an empty range instead of an
    // exception, and the result is then the empty text.
    for (const auto& e : std::filesystem::directory_iterator("/sys/class/net", ec)) interfaces.push_back(e.path());
    // Directory order is unspecified; sorting makes the choice among several interfaces
    // repeatable.
    std::sort(interfaces.begin(), interfaces.end());
    for (const auto& path : interfaces) {
      if (path.filename() == "lo") continue;
      std::string mac = readFirstLine((path / "address").string());
      mac.erase(std::remove(mac.begin(), mac.end(), ':'), mac.end());
      // An address is twelve hex digits once its five colons are gone. Other lengths and the
      // all-zero address are passed over, and the next interface is tried.
      if (mac.size() != 12 || mac == "000000000000") continue;
      std::transform(mac.begin(), mac.end(), mac.begin(), ::toupper);
      return mac;
    }
    return std::string();
  });
}

bool AppConfig::isRetina() const { return platform::ui::Screen::scale() == 2; }

std::string AppConfig::cellularProvider() {
  return cached(mutex_, carrier_, [] { return DeviceInfo::cellularProvider(); });
}

std::optional<std::string> AppConfig::serverMacAddress() const {
  auto* board = platform::ui::NamedPasteboard::pasteboardWithName(kServerMacKey, true);
  const std::optional<std::string> v = board ? board->dataForPasteboardType(kServerMacTypeKey) : std::nullopt;
  // Values of nine bytes or fewer count as absent. The setter does not check the length, so a
  // short value can be stored and still read back as nothing.
  if (!v || v->size() <= 9) return std::nullopt;
  return v;
}

void AppConfig::setServerMacAddress(const std::optional<std::string>& value) {
  // No value means "leave it as it is"; the stored address is not erased.
  if (!value) return;
  if (auto* board = platform::ui::NamedPasteboard::pasteboardWithName(kServerMacKey, true)) {
    board->setDataForPasteboardType(*value, kServerMacTypeKey);
  }
}

std::string AppConfig::systemVersion() {
  return cached(mutex_, systemVersion_, [] {
    struct utsname u {};
    return uname(&u) == 0 ? std::string(u.release) : std::string();
  });
}

std::string AppConfig::systemName() {
  return cached(mutex_, systemName_, [] {
    struct utsname u {};
    return uname(&u) == 0 ? std::string(u.sysname) : std::string();
  });
}

AppInfo& AppInfo::sharedAppInfo() {
  static AppInfo instance;
  return instance;
}

// Anything but an object leaves the record untouched. With an object, a missing key resets its
// field to 0 or empty, so nothing of an earlier dictionary survives in the fields set here;
// websiteLinks is not among them.
void AppInfo::configWithDictionary(nlohmann::json& d) {
  if (!d.is_object()) return;
  customerId = integer(d, "customerId");
  siteId = integer(d, "siteId");
  siteName = text(d, "siteName");
  appVersion = text(d, "appVersion");
  appDownloadUrl = text(d, "appDownloadUrl");
  aboutServerAddress = text(d, "aboutServerAddress");
  uMengAppSecret = text(d, "uMengAppSecret");
  advertServerAddress = text(d, "advertServerAddress");
  weatherURL = text(d, "weatherURL");
  contentTemplate = text(d, "contentTemplate");
  newsCluePhone = text(d, "NewsCluePhone");
  newsClueBackImageUrl = text(d, "NewsClueBackImage");
  // The contains() test comes first because operator[] on a mutable object would insert a null
  // under a missing key.
  startPages = d.contains("startPages") ? d["startPages"] : nlohmann::json::array();
  rootViewImages = d.contains("rootViewImages") ? d["rootViewImages"] : nlohmann::json::object();
  // The channel list is only ordered in the dictionary, never copied here.
  channelArray = nlohmann::json::array();
  auto channels = d.find("channelID");
  if (channels != d.end() && channels->is_array()) {
    auto order = [](const nlohmann::json& entry) { return entry.is_object() ? integer(entry, "order") : 0; };
    // The sort is stable, so entries of equal order keep their sequence. An entry without an order
    // counts as 0: orders 2, none, 1 become none, 1, 2.
    std::stable_sort(channels->begin(), channels->end(),
                     [&](const nlohmann::json& a, const nlohmann::json& b) { return order(a) < order(b); });
  }
}
