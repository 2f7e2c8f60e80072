/*
 * Decides by scheme and host whether a link is followed inside the application, as a web page or
 * by the system. The checks all start from the lower-cased scheme, and a link that matches no rule
 * gets false. No result is cached: the web check reads the portal hosts and deployment settings on
 * each call.
 */
#include "shell/link_policy.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "NetWorks/server_info.h"
#include "Utils/string_helpers.h"
#include "platform/console_log.h"
#include "platform/deployment_settings.h"
#include "platform/ui/application.h"
#include "shell/redirect_url_result_parser.h"

namespace shell::links {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// With domain "example.com", "m.example.com" matches because a dot precedes the suffix, while
// "myexample.com" does not. The size test comes first so that the subtractions cannot wrap. An
// empty domain is refused, as it would otherwise match a host ending in a dot.
bool hostBelow(const std::string& host, const std::string& domain) {
  if (domain.empty()) return false;
  if (host == domain) return true;
  return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

// The host of a link whose scheme has no "//" authority rule of its own.
std::string hostOf(const std::string& url) {
  const size_t p = url.find("://");
  if (p == std::string::npos) return {};
  size_t start = p + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return lower(host);
}

constexpr std::array<const char*, 8> kSystemSchemes = {"tel", "sms", "mailto", "baidumap", "iosamap",
                                                       "comgooglemaps", "itms-apps", "itms-services"};

}  // namespace

std::string schemeOf(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  // A character outside the scheme alphabet before the colon means there is no scheme: "page/a:b"
  // stops at the slash and gives "".
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return lower(url.substr(0, colon));
}

bool isInAppLink(const std::string& url) {
  const std::string scheme = schemeOf(url);
  // These three pass on the scheme alone; their host is not looked at.
  if (scheme == "vivuruza" || scheme == "qzdo" || scheme == "tormioa") return true;
  if (scheme == "zozazez" || scheme == "launchtormiappoa") {
    // Exactly the hosts the deep-link parser knows, from its one table.
    return RedirectUrlResultParser::isDeepLinkHost(hostOf(url));
  }
  return false;
}

bool isAllowedWebLink(const std::string& url) {
  const std::string scheme = schemeOf(url);
  if (scheme != "http" && scheme != "https") return false;
  const std::string host = utils::hostOfUrl(url);
  if (host.empty()) return false;
  if (ServerQZInfo::sharedInstance().isPortalHost(host)) return true;
  const nlohmann::json& raw = platform::DeploymentSettings::current().raw;
  auto it = raw.find("allowed_web_hosts");
  if (it == raw.end() || !it->is_array()) return false;
  for (const auto& h : *it) {
    // hostBelow compares byte for byte, so the configured name is lower-cased first. Entries that
    // are not strings are skipped.
    if (h.is_string() && hostBelow(host, lower(h.get<std::string>()))) return true;
  }
  return false;
}

bool mayOpenInSystem(const std::string& url) {
  const std::string scheme = schemeOf(url);
  if (std::find(kSystemSchemes.begin(), kSystemSchemes.end(), scheme) != kSystemSchemes.end()) return true;
  return isAllowedWebLink(url);
}

bool openInSystem(const std::string& url) {
  if (!mayOpenInSystem(url)) {
    // Only the scheme is logged, which keeps the link's path and query out of the log.
    platform::Console::log("openInSystem: refused a link of scheme \"" + schemeOf(url) + "\"");
    return false;
  }
  return platform::ui::Application::shared().openURL(url);
}

}  // namespace shell::links
