// Login cookies for a URL, built from the login record. They are made only
// for the portal's own hosts: any other URL gets none, so a link that leads
// elsewhere never carries the login token.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace networks {
struct Cookie {
  std::string domain;
  std::string path;
  std::string name;
  std::string value;
};
// "a=1; b=2" for a Cookie header.
std::string cookieHeader(const std::vector<Cookie>& cookies);
}  // namespace networks

class CookieWrapper {
 public:
  static CookieWrapper& sharedInstance();

  // "." + the firm's domain for a host that is the domain or lies below it
  // (on a dot boundary); otherwise the host itself.
  std::string getDeminWithHost(const std::string& host) const;
  // May fill an empty "AuthUser_LoginId" of the record with the account's
  // login name; a token longer than 1024 characters becomes three cookies.
  std::vector<networks::Cookie> cookiesForUrl(nlohmann::json& record, const std::string& url) const;
};
