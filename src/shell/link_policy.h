// Which links the portal follows. Links arrive from pushes, adverts, banners
// and pages, so they are outside input: only the application's own schemes
// (with their known hosts), web addresses of allowed hosts, and a short list
// of outgoing schemes (phone, mail, maps, the app store) are followed. Any
// other URL is dropped with a log line; it is never handed to the system.
#pragma once

#include <string>

namespace shell::links {

// What a screen says when a tapped link is not followed.
inline constexpr const char* kRefusedLinkText = "无法打开该链接";

// "vivuruza" pages, "qzdo" commands, the meeting link "tormioa", and the deep
// links "zozazez" / "launchtormiappoa" with a known host.
bool isInAppLink(const std::string& url);
// "http" / "https" whose host is a portal host or listed in the deployment
// setting "allowed_web_hosts" (a JSON array of host names; a host below a
// listed one on a dot boundary counts too).
bool isAllowedWebLink(const std::string& url);
// What may go to the system: allowed web links and the outgoing schemes
// "tel", "sms", "mailto", "baidumap", "iosamap", "comgooglemaps",
// "itms-apps" and "itms-services".
bool mayOpenInSystem(const std::string& url);
// Hands the URL to the system when allowed; false (and a log line) if not.
bool openInSystem(const std::string& url);

// The scheme in lower case ("" when the text has none).
std::string schemeOf(const std::string& url);

}  // namespace shell::links
