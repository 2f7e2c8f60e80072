// The login cookies of a web page and the server's signature cookies.
// Both stay with the portal's own hosts: the login record becomes cookies
// only for a portal host's page (other hosts' cookies in the shared store
// are left as they are), and "signature" / "requestTs" are taken back into
// the login record only from cookies of portal hosts.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace hybrid {

// The record the page turns into cookies: the stored login record's first
// entry, or the anonymous record ("appversion", "vid", "devicetype").
nlohmann::json pageCookieRecord();
// Replaces the portal hosts' cookies in the shared store with the record's
// cookies for the page address. Answers the record used.
nlohmann::json installPageCookies(const std::string& pageUrl);
// Copies the portal's "signature" and "requestTs" cookies (percent-decoded,
// double quotes removed; a later one of a name wins) into the stored login
// record and saves it. Nothing without a stored record or any cookie.
void capturePageCookies();

}  // namespace hybrid
