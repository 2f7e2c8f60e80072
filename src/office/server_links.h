// Links that come from the portal server's data (service rows, messages,
// menus, approval rows) are outside input: they open only when the link
// policy allows them, an in-app link through the router, a web address of
// an allowed host in the page host, an outgoing scheme in the system.
#pragma once

#include <string>

#include "shell/page_registry.h"

class SDKNavigationController;

namespace office {

// True when the link may be opened at all.
bool mayOpenServerLink(const std::string& url);
// Opens the link through the navigator when the policy allows it; false
// (with a log line) when it was refused or there is no navigator.
bool openServerLink(SDKNavigationController* navigator, const std::string& url, const shell::Query& query);

}  // namespace office
