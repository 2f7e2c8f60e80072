/*
 * Logs the user out in a fixed order: server request, local logout, message to the user, then IM
 * logout.
 */
#include "shell/portal_logout.h"

#include "NetWorks/portal_api.h"
#include "NetWorks/qz_rest_client.h"
#include "NetWorks/server_info.h"
#include "shell/call_log.h"
#include "shell/hud.h"
#include "shell/im_entry.h"
#include "shell/rez_account.h"
#include "shell/shell_texts.h"

namespace shell {

namespace {
constexpr int kImExitTypeByUser = 1;
}  // namespace

void requestPortalLogout() {
  // Copied first, because the IM logout still needs the id after the local logout has changed the
  // account.
  const std::string userid = REZAAccountManager::sharedInstance().account()->userid.value_or("");
  // Without an api object the server request is skipped, and the local logout goes ahead.
  if (auto api = PortalApi::make("ServerLogoutApi")) {
    api->setParamList("setParamListWithUserid:", {userid});
    QZRestClient::execute(api);
  }
  ServerQZInfo::sharedInstance().userLocalLogout();
  CallLog::add("portal.logout");
  // Success is said only when the login is really gone on this device.
  const bool loggedOut = !REZAAccountManager::sharedInstance().account()->isLogin();
  Hud::showWarningWithText(shell::localizedText(loggedOut ? "portal_logged_out" : "portal_logout_failed"));
  ImEntry::current().imLogoutWithNameAndExitType(userid, kImExitTypeByUser);
}

}  // namespace shell
