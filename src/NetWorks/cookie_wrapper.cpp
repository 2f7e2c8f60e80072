/*
 * Turns the login record into cookies for one URL and joins cookies into a request header.
 * cookiesForUrl() first checks the host, then walks the record: keys that are no cookie name and
 * values without a text form are skipped, and the rest are percent-encoded under one domain. The
 * record is taken by reference because a missing login name is written back into it.
 */
#include "NetWorks/cookie_wrapper.h"

#include <unicode/unistr.h>

#include <cstring>

#include "NetWorks/networks_tunables.h"
#include "NetWorks/portal_context.h"
#include "NetWorks/server_info.h"
#include "Utils/string_helpers.h"

namespace networks {
std::string cookieHeader(const std::vector<Cookie>& cookies) {
  std::string out;
  for (const Cookie& c : cookies) {
    if (!out.empty()) out += "; ";
    out += c.name + "=" + c.value;
  }
  return out;
}
}  // namespace networks

namespace {

std::optional<std::string> textForm(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_number()) return v.dump();
  // Booleans travel as 1 and 0; null, arrays and objects have no text form, so the caller makes no
  // cookie of them.
  if (v.is_boolean()) return std::string(v.get<bool>() ? "1" : "0");
  return std::nullopt;
}

// A cookie name is a token: printable ASCII without separators. A key of the
// record that is none (a ";", a blank, a line break) would break the Cookie
// header apart, or add lines to the request, so it makes no cookie.
bool isCookieName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    // The range test comes first and also catches a zero byte, which strchr would otherwise find
    // as the end of its list.
    if (c <= 0x20 || c >= 0x7f || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
  }
  return true;
}

std::string utf16Slice(const icu::UnicodeString& u, int32_t start, int32_t length) {
  std::string out;
  u.tempSubString(start, length).toUTF8String(out);
  return out;
}

}  // namespace

CookieWrapper& CookieWrapper::sharedInstance() {
  static CookieWrapper instance;
  return instance;
}

std::string CookieWrapper::getDeminWithHost(const std::string& host) const {
  std::string domain = ServerQZInfo::sharedInstance().hosts().cookieDomain;
  if (!domain.empty() && domain[0] == '.') domain.erase(0, 1);
  if (domain.empty()) return host;
  // With the domain example.com, a.example.com is inside, while badexample.com ends the same way
  // but has no dot before the match and gets its own host back.
  bool inside = host == domain ||
                (host.size() > domain.size() &&
                 host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
                 host[host.size() - domain.size() - 1] == '.');
  return inside ? "." + domain : host;
}

std::vector<networks::Cookie> CookieWrapper::cookiesForUrl(nlohmann::json& record,
                                                           const std::string& url) const {
  std::vector<networks::Cookie> cookies;
  if (!record.is_object() || url.empty()) return cookies;
  const std::string host = utils::hostOfUrl(url);
  if (!ServerQZInfo::sharedInstance().isPortalHost(host)) return cookies;
  const std::string domain = getDeminWithHost(host);
  auto add = [&](const std::string& name, const std::string& value) {
    cookies.push_back({domain, "/", name, utils::percentEncodeUnreserved(value)});
  };
  for (auto it = record.begin(); it != record.end(); ++it) {
    const std::string& key = it.key();
    if (!isCookieName(key)) continue;
    if (key == "AuthUser_LoginId") {
      std::optional<std::string> v = textForm(it.value());
      if (!v || v->empty()) {
        // Stored in the record itself, so the caller's copy holds the name too; without a login
        // name it becomes an empty string and an empty cookie is still made.
        std::optional<std::string> name = networks::PortalContext::current().loginName();
        it.value() = name.value_or("");
      }
    }
    std::optional<std::string> value = textForm(it.value());
    if (!value) continue;
    if (key == "AuthUser_AuthToken") {
      icu::UnicodeString u = icu::UnicodeString::fromUTF8(*value);
      if (u.length() > networks::kTokenSplitThresholdChars) {
        // Lengths are counted in UTF-16 units, not UTF-8 bytes. The last part takes the remainder:
        // 1025 units give 341, 341 and 343.
        const int32_t n = u.length() / 3;
        add(key, utf16Slice(u, 0, n));
        add(key + "2", utf16Slice(u, n, n));
        add(key + "3", utf16Slice(u, 2 * n, u.length() - 2 * n));
        continue;
      }
    }
    add(key, *value);
  }
  return cookies;
}
