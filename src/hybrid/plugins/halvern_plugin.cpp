/*
 * Opens IM screens for a web page. An action reads its arguments, and for a profile or a chat asks
 * the session manager for a screen, which arrives later in a completion handler and is pushed on
 * the page's navigation controller. The page gets an answer only on failure; on success the new
 * screen is the result.
 */
#include "hybrid/plugins/halvern_plugin.h"

#include "hybrid/bridge/hybrid_container_view_controller.h"
#include "org/new_org_view_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "session/manager/net_manger.h"
#include "shell/rez_account.h"

using hybrid::InvokedUrlCommand;
using hybrid::PluginResult;

namespace {
constexpr const char* kCreateFailed = "创建会话失败";

// Codes without a text of their own share the general one. That includes 0, which gets here when
// the manager reports success but hands over no screen.
std::string convErrorText(int code) {
  switch (code) {
    case -2: return "创建会话超时";
    case -3: return "您还没有登录";
    case -4: return "指定的用户找不到";
    default: return kCreateFailed;
  }
}
}  // namespace

bool HalvernPlugin::execute(const InvokedUrlCommand& command) {
  const std::string& a = command.methodName;
  if (a == "openUserContact") openUserContact(command);
  else if (a == "openContact") openContact(command);
  else if (a == "createAndOpenConv") createAndOpenConv(command);
  else return false;
  return true;
}

// Without a navigation controller or a screen nothing happens, so callers need not check for
// either.
void HalvernPlugin::push(std::shared_ptr<platform::ui::ViewController> screen) {
  if (auto* nav = navigationController(); nav && screen) nav->pushViewController(std::move(screen), true);
}

void HalvernPlugin::openUserContact(const InvokedUrlCommand& command) {
  std::string account;
  auto arg = command.argumentAtIndex(0);
  if (arg && arg->is_object() && arg->contains("empCode") && (*arg)["empCode"].is_string()) {
    account = (*arg)["empCode"].get<std::string>();
  }
  // An "empCode" that is missing, empty or not a string ends up here alike.
  if (account.empty()) {
    // No one named: the user's own profile.
    auto a = REZAAccountManager::sharedInstance().account();
    if (a && a->loginName) account = *a->loginName;
  }
  auto alive = pageAlive();
  const std::string callbackId = command.callbackId;
  // The handler keeps its own copy of the callback id, since the command is only a reference, and
  // asks alive() before it touches the plug-in: the page may have closed in the meantime.
  NetManger::getManger()->viewUserInfoWithEmpCodeAndCompletionHandler(
      account, [this, alive, callbackId](int code, NetManger::Screen screen) {
        if (!alive()) return;
        if (code == 0 && screen) {
          push(std::move(screen));
          return;
        }
        sendPluginResult(PluginResult::resultWithStatusMessageAsString(hybrid::kCommandStatusError, kCreateFailed),
                         callbackId);
      });
}

void HalvernPlugin::openContact(const InvokedUrlCommand&) { push(std::make_shared<NewOrgViewController>()); }

void HalvernPlugin::createAndOpenConv(const InvokedUrlCommand& command) {
  std::vector<std::string> accounts;
  auto arg = command.argumentAtIndex(0);
  if (arg && arg->is_object() && arg->contains("userList") && (*arg)["userList"].is_array()) {
    for (const auto& v : (*arg)["userList"]) {
      // Entries that are not strings or are empty are skipped, so ["a", "", 7] asks for a chat
      // with "a" alone.
      if (v.is_string() && !v.get<std::string>().empty()) accounts.push_back(v.get<std::string>());
    }
  }
  if (accounts.empty()) {
    sendPluginResult(PluginResult::resultWithStatusMessageAsString(hybrid::kCommandStatusError, kCreateFailed),
                     command.callbackId);
    return;
  }
  // The progress display goes up before the request, so that it is already there to be taken down
  // whenever the handler runs.
  if (viewController && viewController->view()) {
    hud_ = platform::ui::ProgressHUD::showHUDAddedTo(*viewController->view(), true);
    if (hud_) hud_->labelText = "会话创建中...";
  }
  auto alive = pageAlive();
  const std::string callbackId = command.callbackId;
  NetManger::getManger()->createAndOpenConvWithEmpCodesAndConvTitleAndCompletionHandler(
      accounts, "", [this, alive, callbackId](int code, NetManger::Screen screen) {
        if (!alive()) return;
        if (code == 0 && screen) {
          push(std::move(screen));
        } else {
          sendPluginResult(
              PluginResult::resultWithStatusMessageAsString(hybrid::kCommandStatusError, convErrorText(code)),
              callbackId);
        }
        // Reached after success and failure alike; otherwise the display would stay over the page.
        if (viewController && viewController->view()) {
          platform::ui::ProgressHUD::hideHUDForView(*viewController->view(), true);
        }
        hud_.reset();
      });
}
