/*
 * Answers page commands for a set of small native features. Each execute() matches the command's
 * method name exactly, runs the handler and returns true, or returns false for a name it does not
 * know. The handlers that report back send a PluginResult under the command's callbackId, so the
 * page can match answer to request. The navigation and shake handlers act on the hosting page's
 * navigation controller and do nothing when there is none.
 */
#include "hybrid/plugins/simple_plugins.h"

#include "hybrid/bridge/hybrid_container_view_controller.h"
#include "hybrid/hybrid_root_view_controller.h"
#include "hybrid/plugins/motion_view_controller.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "shell/app_config.h"
#include "shell/page_registry.h"
#include "shell/rez_account.h"

using hybrid::InvokedUrlCommand;
using hybrid::PluginResult;
using hybrid::kCommandStatusError;
using hybrid::kCommandStatusOk;

namespace {
// An absent or empty value leaves its key out, so page code finds a missing key and not null or
// "".
void putText(nlohmann::json& d, const char* key, const std::optional<std::string>& v) {
  if (v && !v->empty()) d[key] = *v;
}
// Null both when there is no account and when there is one that is not logged in, so callers need
// a single test.
std::shared_ptr<REZAAccount> loggedInAccount() {
  auto account = REZAAccountManager::sharedInstance().account();
  return account && account->isLogin() ? account : nullptr;
}
}  // namespace

bool EchoPlugin::execute(const InvokedUrlCommand& command) {
  if (command.methodName != "echo") return false;
  echo(command);
  return true;
}

void EchoPlugin::echo(const InvokedUrlCommand& command) {
  sendPluginResult(PluginResult::resultWithStatusMessageAsString(kCommandStatusOk, "this is a echo message"),
                   command.callbackId);
}

bool AppInfoPlugin::execute(const InvokedUrlCommand& command) {
  if (command.methodName != "getAppInfo") return false;
  getAppInfo(command);
  return true;
}

// Works without a login: only "vid" and "userid" need an account, and without one those keys are
// missing while the status stays OK.
void AppInfoPlugin::getAppInfo(const InvokedUrlCommand& command) {
  AppConfig& config = AppConfig::sharedInstance();
  auto account = REZAAccountManager::sharedInstance().account();
  nlohmann::json d = nlohmann::json::object();
  if (account) putText(d, "vid", account->vid);
  putText(d, "devicetoken", config.pushToken());
  putText(d, "devid", config.imei());
  putText(d, "appversion", config.stringClientVersion());
  d["devicetype"] = "0";
  d["devtype"] = "0";
  putText(d, "sysversion", config.systemVersion());
  putText(d, "systype", config.systemName());
  putText(d, "phonemodel", config.platformString());
  putText(d, "resolution", config.resolutionString());
  // uid stands in only when userid is absent.
  if (account) putText(d, "userid", account->userid ? account->userid : account->uid);
  sendPluginResult(PluginResult::resultWithStatusMessageAsDictionary(kCommandStatusOk, d), command.callbackId);
}

bool LoginPlugin::execute(const InvokedUrlCommand& command) {
  if (command.methodName != "ssoAccount") return false;
  ssoAccount(command);
  return true;
}

void LoginPlugin::ssoAccount(const InvokedUrlCommand& command) {
  auto a = loggedInAccount();
  if (!a) {
    sendPluginResult(PluginResult::resultWithStatusMessageAsString(kCommandStatusError, "您还没有登录"),
                     command.callbackId);
    return;
  }
  nlohmann::json d = nlohmann::json::object();
  putText(d, "Employeeid", a->userid ? a->userid : a->uid);
  putText(d, "Vid", a->vid);
  putText(d, "Name", a->name ? a->name : a->employeeName);
  putText(d, "Imageurl", a->imageurl);
  putText(d, "Aportment", a->apartment);
  putText(d, "Position", a->position);
  putText(d, "Email", a->email);
  putText(d, "Mobile", a->mobile);
  putText(d, "Tel", a->tel);
  putText(d, "Fax", a->fax);
  putText(d, "Address", a->address);
  sendPluginResult(PluginResult::resultWithStatusMessageAsDictionary(kCommandStatusOk, d), command.callbackId);
}

namespace hybrid {
// Checks characters only, not length or order: "+86-555" passes, while "555 01" fails on the
// space. Empty text fails, which is how callPhones() turns away an argument without a usable
// "phone".
bool isDialableNumber(const std::string& number) {
  if (number.empty()) return false;
  for (char c : number) {
    if (!(c >= '0' && c <= '9') && c != '+' && c != '-') return false;
  }
  return true;
}
}  // namespace hybrid

bool MakeCallPlugin::execute(const InvokedUrlCommand& command) {
  if (command.methodName != "callPhones") return false;
  callPhones(command);
  return true;
}

// An argument that is not a filled object gets an error result. After that the user is answered
// through alerts, and the call is placed only from the confirming alert's completion.
void MakeCallPlugin::callPhones(const InvokedUrlCommand& command) {
  auto arg = command.argumentAtIndex(0);
  if (!arg || !arg->is_object() || arg->empty()) {
    sendPluginResult(PluginResult::resultWithStatusMessageAsString(kCommandStatusError, "没有有效的电话号码"),
                     command.callbackId);
    return;
  }
  std::string number;
  if (arg->contains("phone")) {
    const auto& p = (*arg)["phone"];
    // The number may come as text or as a JSON number: 5550100 is dumped to "5550100". Other types
    // give an empty number, and 1.5 becomes "1.5", which the "." makes undialable.
    number = p.is_string() ? p.get<std::string>() : (p.is_number() ? p.dump() : "");
  }
  phoneUrl = "tel://" + number;
  auto& app = platform::ui::Application::shared();
  // The character check comes first, so canOpenURL() is asked only about addresses built from an
  // accepted number.
  if (!hybrid::isDialableNumber(number) || !app.canOpenURL(phoneUrl)) {
    platform::ui::AlertView::make("呼叫失败", "", nullptr, "确定")->show();
    return;
  }
  auto alert = platform::ui::AlertView::make("是否呼叫此号码？", number, nullptr, "取消", {"呼叫"});
  // The user may answer after the page has gone. The completion therefore holds its own copy of
  // this check and calls it before reading phoneUrl through the plug-in.
  auto alive = pageAlive();
  alert->completion = [this, alive](int index) {
    // Index 1 is the call button, the first after cancel.
    if (index == 1 && alive()) platform::ui::Application::shared().openURL(phoneUrl);
  };
  alert->show();
}

bool NaviPlugin::execute(const InvokedUrlCommand& command) {
  const std::string& a = command.methodName;
  if (a == "backAction") backAction(command);
  else if (a == "toRootAction") toRootAction(command);
  else if (a == "hiddenNavi") hiddenNavi(command);
  else if (a == "previouAction") previouAction(command);
  else return false;
  return true;
}

void NaviPlugin::backAction(const InvokedUrlCommand& command) {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(hybrid::booleanReading(command.argumentAtIndex(0)));
}

void NaviPlugin::toRootAction(const InvokedUrlCommand& command) {
  if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(hybrid::booleanReading(command.argumentAtIndex(0)));
}

// The argument is the hidden state itself, so true hides the bar; the change is not animated.
void NaviPlugin::hiddenNavi(const InvokedUrlCommand& command) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(hybrid::booleanReading(command.argumentAtIndex(0)), false);
}

// Uses the hosting page's own goBack() and leaves the navigation stack to backAction(). Only a
// HybridRootViewController offers it, so other hosts get an error result.
void NaviPlugin::previouAction(const InvokedUrlCommand& command) {
  auto* host = dynamic_cast<HybridRootViewController*>(viewController);
  if (!host) {
    sendPluginResult(PluginResult::resultWithStatusMessageAsString(kCommandStatusError, "指定页面暂时不支持该功能"),
                     command.callbackId);
    return;
  }
  host->goBack();
}

bool MotionPlugin::execute(const InvokedUrlCommand& command) {
  if (command.methodName != "motioning") return false;
  motioning(command);
  return true;
}

// Kind 1 opens the meeting page, kind 0 the shake page; other numbers open nothing.
void MotionPlugin::motioning(const InvokedUrlCommand& command) {
  auto* nav = navigationController();
  if (!nav) return;
  const long long kind = hybrid::integerReading(command.argumentAtIndex(0));
  if (kind == 1) {
    // The page is looked up by its registered name, and if it is not registered, or has no maker,
    // nothing is pushed.
    const shell::PageClass* cls = shell::pageClassNamed("QZMeetingViewController");
    if (cls && cls->make) nav->pushViewController(cls->make("tormioa://QZMeetingViewController", std::nullopt), true);
  } else if (kind == 0) {
    nav->pushViewController(std::make_shared<MotionViewController>(), true);
  }
}
