/*
 * Judges an address by its scheme before the navigator gets it. Both open functions return false
 * at once without a navigator or an address; a refused address is logged and shown on the screen,
 * an accepted one is passed on unchanged. openServerLink asks mayOpenServerLink, while
 * openItemLink makes its own test, because it takes web addresses of any host.
 */
#include "office/server_links.h"

#include "platform/console_log.h"
#include "shell/hud.h"
#include "shell/link_policy.h"
#include "shell/sdk_navigation_controller.h"

namespace office {

bool mayOpenServerLink(const std::string& url) {
  if (url.empty()) return false;
  const std::string scheme = shell::links::schemeOf(url);
  // The host policy alone settles a web address: the return keeps a refused host from being put to
  // the in-app and system checks below.
  if (scheme == "http" || scheme == "https") return shell::links::isAllowedWebLink(url);
  return shell::links::isInAppLink(url) || shell::links::mayOpenInSystem(url);
}

bool openServerLink(SDKNavigationController* navigator, const std::string& url, const shell::Query& query) {
  if (!navigator || url.empty()) return false;
  if (!mayOpenServerLink(url)) {
    platform::Console::log("office: refused a server link of scheme \"" + shell::links::schemeOf(url) + "\"");
    // A tap that opens nothing says why.
    shell::Hud::showWarningWithText(kRefusedLinkText);
    return false;
  }
  navigator->openStringWithQuery(url, query);
  return true;
}

bool openItemLink(SDKNavigationController* navigator, const std::string& url) {
  if (!navigator || url.empty()) return false;
  const std::string scheme = shell::links::schemeOf(url);
  // A web scheme skips the other two checks, so the host is not looked at here.
  const bool web = scheme == "http" || scheme == "https";
  if (!web && !shell::links::isInAppLink(url) && !shell::links::mayOpenInSystem(url)) {
    platform::Console::log("office: refused an item link of scheme \"" + scheme + "\"");
    shell::Hud::showWarningWithText(kRefusedLinkText);
    return false;
  }
  navigator->openStringWithQuery(url, std::nullopt);
  return true;
}

}  // namespace office
