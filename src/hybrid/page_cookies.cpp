#include "hybrid/page_cookies.h"

#include <sstream>
#include <vector>

#include "NetWorks/cookie_wrapper.h"
#include "NetWorks/http/http_queue.h"
#include "NetWorks/portal_context.h"
#include "NetWorks/server_info.h"
#include "platform/checked_numbers.h"
#include "platform/utf8.h"
#include "shell/app_config.h"
#include "shell/rez_account.h"

namespace hybrid {

namespace {

struct CookieLine {
  std::string domain;  // without a leading dot
  std::string name;
  std::string value;
};

// libcurl lists cookies in the Netscape form: domain, subdomains flag,
// path, secure, expiry, name, value, separated by tabs.
std::optional<CookieLine> parseLine(const std::string& line) {
  std::vector<std::string> f;
  std::stringstream s(line);
  for (std::string part; std::getline(s, part, '\t');) f.push_back(part);
  if (f.size() < 6) return std::nullopt;
  CookieLine c;
  c.domain = f[0];
  const std::string httpOnly = "#HttpOnly_";
  if (c.domain.rfind(httpOnly, 0) == 0) c.domain.erase(0, httpOnly.size());
  if (!c.domain.empty() && c.domain[0] == '.') c.domain.erase(0, 1);
  c.name = f[5];
  c.value = f.size() > 6 ? f[6] : "";
  return c;
}

bool isPortal(const std::string& host) {
  const std::string bare = host.substr(0, host.find(':'));
  return ServerQZInfo::sharedInstance().isPortalHost(host) || ServerQZInfo::sharedInstance().isPortalHost(bare);
}

std::string percentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(platform::hexIntegerInText<uint8_t>(std::string_view(s).substr(i + 1, 2)).value_or(0)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

nlohmann::json pageCookieRecord() {
  nlohmann::json stored = ServerQZInfo::sharedInstance().userDicCookies();
  if (stored.is_array() && !stored.empty() && stored[0].is_object()) return stored[0];
  nlohmann::json record = nlohmann::json::object();
  record["appversion"] = AppConfig::sharedInstance().stringClientVersion();
  auto account = REZAAccountManager::sharedInstance().account();
  record["vid"] = account && account->vid ? *account->vid : "";
  record["devicetype"] = "0";
  return record;
}

nlohmann::json installPageCookies(const std::string& pageUrl) {
  networks::HttpQueue& store = networks::HttpQueue::shared();
  const std::vector<std::string> lines = store.cookieList();
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    auto c = parseLine(line);
    if (c && !isPortal(c->domain)) kept.push_back(line);
  }
  // The store offers no removal of single cookies: it is emptied and the
  // other hosts' cookies are put back whole, so that a secure or host-only
  // cookie stays so and a lasting one keeps its expiry.
  store.clearCookies();
  for (const std::string& line : kept) store.addCookieLine(line);
  nlohmann::json record = pageCookieRecord();
  for (const networks::Cookie& c : CookieWrapper::sharedInstance().cookiesForUrl(record, pageUrl)) {
    store.setCookie(c.domain, c.path, c.name, c.value);
  }
  // A login name the wrapper filled in stays in the login record held in
  // memory, as it does for the portal's own requests.
  nlohmann::json& live = networks::PortalContext::current().cookies();
  if (live.is_array() && !live.empty() && live[0].is_object()) live[0] = record;
  return record;
}

void capturePageCookies() {
  const std::vector<std::string> lines = networks::HttpQueue::shared().cookieList();
  if (lines.empty()) return;
  nlohmann::json stored = ServerQZInfo::sharedInstance().userDicCookies();
  if (!stored.is_array() || stored.empty() || !stored[0].is_object()) return;
  nlohmann::json copy = stored[0];
  for (const std::string& line : lines) {
    auto c = parseLine(line);
    if (!c || (c->name != "signature" && c->name != "requestTs") || !isPortal(c->domain)) continue;
    std::string value = percentDecoded(c->value);
    // A value that does not decode to text keeps the one stored before.
    if (!platform::isValidUtf8(value)) continue;
    std::erase(value, '"');
    copy[c->name] = value;
  }
  stored[0] = copy;
  ServerQZInfo::sharedInstance().saveUserCookies(stored);
}

}  // namespace hybrid
