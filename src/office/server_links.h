// Links that come from the portal server's data (service rows, messages,
// menus, approval rows) are outside input: they open only when the link
// policy allows them, an in-app link through the router, a web address of
// an allowed host in the page host, an outgoing scheme in the system.
#pragma once

#include <string>

#include "shell/link_policy.h"
#include "shell/page_registry.h"

class SDKNavigationController;

namespace office {

inline constexpr const char* kRefusedLinkText = shell::links::kRefusedLinkText;

// True when the link may be opened at all.
bool mayOpenServerLink(const std::string& url);
// Opens the link through the navigator when the policy allows it; false
// when there is no navigator, or when it was refused (then with a log line
// and "无法打开该链接" on the screen).
bool openServerLink(SDKNavigationController* navigator, const std::string& url, const shell::Query& query);
// An item's own page (an approval's): a web address of any host opens in
// the page host (which gives its plug-ins and the login cookies only to the
// portal's hosts), an in-app or outgoing link as the policy allows. A link
// that may not be opened is refused with "无法打开该链接" on the screen;
// false then, or with no navigator or no link.
bool openItemLink(SDKNavigationController* navigator, const std::string& url);

}  // namespace office
