/*
 * Works out portal addresses, keeps the login record and decides which hosts belong to the portal.
 * The deployment settings are read once, when the shared instance is built, but the environment is
 * asked of PortalContext on each call, so a switch shows in the next URL. The login record lives
 * in PortalContext's cookie list and in the keychain: saveUserCookies writes both, userDicCookies
 * refills an empty list from the keychain, and userLocalLogout deletes the stored copy. The mutex
 * guards only the creation and release of the instance, not its data.
 */
#include "NetWorks/server_info.h"

#include <filesystem>
#include <memory>

#include "NetWorks/portal_context.h"
#include "Utils/string_helpers.h"
#include <unicode/unistr.h>

#include "platform/clock.h"
#include "platform/deployment_settings.h"
#include "platform/json_text.h"
#include "platform/keychain.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "platform/checked_numbers.h"

namespace networks {

// Tags without a segment, such as 28, give an empty string. So do 29 and 30, but webServerName
// handles those two before it asks here.
std::string pathSegmentForTag(int32_t tag) {
  if ((tag >= 1 && tag <= 9) || (tag >= 11 && tag <= 24) || tag == 27 || tag == 44 || tag == 51) {
    return "m";
  }
  switch (tag) {
    case 10: case 26: case 32: return "h";
    case 25: return "util";
    case 31: return "web";
    case 33: return "oaapprove";
    case 34: return "oa";
    case 35: case 36: return "report";
    case 37: case 38: case 39: case 40: case 41: return "api/service";
    case 42: case 45: return "api/service/content";
    case 43: return "api/service/menu";
    case 46: case 47: return "api/internal/feedback";
    case 48: case 49: case 52: return "user";
    case 50: return "upload";
    case 53: return "api";
    default: return "";
  }
}

PortalHosts PortalHosts::fromDeploymentSettings() {
  const platform::DeploymentSettings& d = platform::DeploymentSettings::current();
  auto base = [&](const char* env, const char* fallbackEnv) {
    auto it = d.portalBaseUrls.find(env);
    // The fallback is used only when the first key is absent; a key present with an empty value is
    // taken as it is.
    if (it == d.portalBaseUrls.end() && fallbackEnv) it = d.portalBaseUrls.find(fallbackEnv);
    return it == d.portalBaseUrls.end() ? std::string() : it->second;
  };
  auto https = [](std::string url) {
    if (url.rfind("http://", 0) == 0) url.replace(0, 7, "https://");
    return url;
  };
  PortalHosts h;
  const std::string production = base("production", nullptr);
  // An unset base stays empty instead of becoming a bare "/tormi3v", because isPortalHost skips
  // empty addresses.
  h.production = production.empty() ? "" : production + "/tormi3v";
  // An explicit setting wins; otherwise the https address is derived from the production one.
  const std::string secure = d.string("portal_https_base_url", https(production));
  h.productionHttps = secure.empty() ? "" : secure + "/tormi3v";
  const std::string test = base("test", nullptr);
  h.test = test.empty() ? "" : test + "/pretormi3v";
  const std::string intranet = base("intranet", "development");
  h.intranet = intranet.empty() ? "" : intranet + "/tormi3v";
  h.newspaper = d.string("portal_newspaper_url", production.empty() ? "" : production + "/newspaper");
  h.newspaperIntranet = d.string("portal_intranet_newspaper_url", "");
  h.cookieDomain = d.string("portal_cookie_domain", "");
  h.imageHostDomain = d.string("portal_image_host_domain", "");
  h.macQueryAddress = d.string("portal_mac_query_url", "");
  return h;
}

}  // namespace networks

namespace {
constexpr const char* kCookieCacheTimeKey = "CookieCacheTime";
constexpr const char* kLegacyCookieFile = "CookieCacheFile";

std::mutex g_server_info_mutex;
// Call with g_server_info_mutex held: the slot hands out the bare pointer, which sharedInstance
// and releaseInstance both change.
std::unique_ptr<ServerQZInfo>& serverInfoSlot() {
  static std::unique_ptr<ServerQZInfo> instance;
  return instance;
}

// The cast comes before the division, so the fraction survives: 1500 ms gives 1.5.
double wallClockSeconds() { return static_cast<double>(platform::Clock::current().wallMillis()) / 1000.0; }
}  // namespace

ServerQZInfo::ServerQZInfo() : hosts_(networks::PortalHosts::fromDeploymentSettings()) {}

ServerQZInfo& ServerQZInfo::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_server_info_mutex);
  auto& slot = serverInfoSlot();
  if (!slot) slot.reset(new ServerQZInfo());
  return *slot;
}

// References from sharedInstance() dangle after this. The next sharedInstance() builds a new
// object, which reads the deployment settings again and loses hosts given through setHosts.
void ServerQZInfo::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_server_info_mutex);
  serverInfoSlot().reset();
}

// Tag 22 gets the https address in environment 4 only; in 3 and 2 it shares the base of the other
// tags. Types not listed give an empty base.
std::string ServerQZInfo::baseUrl(int32_t tag) const {
  switch (networks::PortalContext::current().apiAddressType()) {
    case 4: return tag == 22 ? hosts_.productionHttps : hosts_.production;
    case 3: return hosts_.test;
    case 2: return hosts_.intranet;
    default: return {};
  }
}

std::string ServerQZInfo::webServerName(int32_t tag) {
  // The newspaper tags have hosts of their own and skip the segment table. Environments 3 and 4
  // share one address, 1 and 2 the other.
  if (tag == 29 || tag == 30) {
    int env = networks::PortalContext::current().apiAddressType();
    if (env == 3 || env == 4) return hosts_.newspaper + "/news";
    if (env == 1 || env == 2) return hosts_.newspaperIntranet + "/news";
    return "/news";
  }
  return baseUrl(tag) + "/" + networks::pathSegmentForTag(tag);
}

// The number depends only on the name, so a given file keeps its image host. For "photo.jpg" the
// fourth unit is "t", 116; 116 % 6 is 2, so the host is img3. Names under five units use img1.
std::string ServerQZInfo::imageServerNameWithFileName(const std::string& name) {
  int n = 1;
  icu::UnicodeString units = icu::UnicodeString::fromUTF8(name);
  if (units.length() >= 5) {
    // The fourth UTF-16 unit's low byte as a signed char; C's remainder keeps
    // the dividend's sign, so non-ASCII units can give 0 or less.
    signed char low = static_cast<signed char>(units.charAt(3) & 0xFF);
    n = low % 6 + 1;
  }
  return "http://img" + std::to_string(n) + "." + hosts_.imageHostDomain;
}

// Returns the list in memory as it stands; unlike userDicCookies it doesn't look in the keychain.
nlohmann::json ServerQZInfo::userCookies() { return networks::PortalContext::current().cookies(); }

void ServerQZInfo::removeLegacyFile() const {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing.
  std::filesystem::remove(platform::Paths::cachesFolder() / kLegacyCookieFile, ec);
}

nlohmann::json ServerQZInfo::userDicCookies() {
  // A reference, so entries loaded below stay in PortalContext and later calls needn't read the
  // keychain again.
  nlohmann::json& cookies = networks::PortalContext::current().cookies();
  // push_back below needs an array; on an object or a text it would throw.
  if (!cookies.is_array()) cookies = nlohmann::json::array();
  if (cookies.empty()) {
    auto stored = platform::Keychain::shared().password(kLoginRecordService, kLoginRecordAccount);
    if (stored) {
      nlohmann::json record = platform::parseJsonText(*stored);
      if (record.is_array()) {
        for (auto& entry : record) cookies.push_back(entry);
      }
    }
  }
  return cookies;
}

void ServerQZInfo::saveUserCookies(const nlohmann::json& list) {
  // An empty or malformed list is ignored, so it can't overwrite a stored login record.
  if (!list.is_array() || list.empty()) return;
  networks::PortalContext::current().cookies() = list;
  platform::Keychain::shared().setPassword(kLoginRecordService, kLoginRecordAccount, platform::dumpReplacing(list));
  removeLegacyFile();
  platform::UserDefaults::standard().setDouble(kCookieCacheTimeKey, wallClockSeconds());
}

void ServerQZInfo::updateCookieSaveTime() {
  // The time is renewed only when a record exists. This check may itself load the record from the
  // keychain into memory.
  if (userDicCookies().empty()) return;
  platform::UserDefaults::standard().setDouble(kCookieCacheTimeKey, wallClockSeconds());
}

void ServerQZInfo::userLocalLogout() {
  // The stored record goes first: while it exists, userDicCookies would load it back into an
  // emptied list.
  platform::Keychain::shared().deletePassword(kLoginRecordService, kLoginRecordAccount);
  removeLegacyFile();
  platform::UserDefaults::standard().removeObjectForKey(kCookieCacheTimeKey);
  networks::PortalContext::current().userLogout();
  networks::PortalContext::current().didLocalLogout();
}

int32_t ServerQZInfo::apiVersion() { return networks::PortalContext::current().apiVersion(); }
std::string ServerQZInfo::imei() { return networks::PortalContext::current().imei(); }
std::string ServerQZInfo::clientVersion() {
  return networks::PortalContext::current().clientVersionBuild();
}

bool ServerQZInfo::isPortalHost(const std::string& rawHost) const {
  std::string host = rawHost;
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host.empty()) return false;
  for (const std::string* base : {&hosts_.production, &hosts_.productionHttps, &hosts_.test,
                                  &hosts_.intranet, &hosts_.newspaper, &hosts_.newspaperIntranet}) {
    if (!base->empty() && utils::hostOfUrl(*base) == host) return true;
  }
  std::string domain = hosts_.cookieDomain;
  for (char& c : domain) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!domain.empty() && domain[0] == '.') domain.erase(0, 1);
  // Without this return an empty domain would match any longer host that ends in a dot, such as
  // "ab.".
  if (domain.empty()) return false;
  if (host == domain) return true;
  // For "tormi.example" (13 characters), "m.tormi.example" has 15 and a dot at index 15 - 13 - 1 =
  // 1, so it matches. The length test comes first because it also keeps that index from going
  // below zero.
  return host.size() > domain.size() + 1 &&
         host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

ServerIf& ServerIf::sharedServerIf() {
  static ServerIf instance;
  return instance;
}

// Replaces every address: a key that is missing or not a string empties its field instead of
// keeping the old value, and a non-object clears them all.
void ServerIf::configWithDictionary(const nlohmann::json& d) {
  auto text = [&](const char* key) {
    auto it = d.is_object() ? d.find(key) : d.end();
    return it != d.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  cmsServer = text("cmsServer");
  commentServer = text("commentServer");
  disclosureServer = text("disclosureServer");
  voteServer = text("voteServer");
  uploadServer = text("uploadServer");
  weatherServer = text("weatherServer");
  appConfigServer = text("appConfigServer");
  fileServer = text("fileServer");
  pushServer = text("pushServer");
  originalstyleServer = text("originalstyleServer");
}
