/*
 * Puts up one-button alerts, drives the shared loading indicator, and turns an employee's phone
 * numbers into a call or a popup menu. The alert methods go through oneButton, which shows the
 * alert before returning it, so callers need the result only to hold or dismiss it. Network state,
 * user status and dialling come from util::ui::screenServices(), so the installed services decide
 * how those calls behave.
 */
#include "util/ui/UserTipsUtil.h"

#include "platform/run_loop.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using platform::ui::AlertView;
using util::ui::localized;

namespace {
std::shared_ptr<AlertView> oneButton(const std::string& title, const std::string& message, const std::string& button) {
  auto alert = AlertView::make(title, message, nullptr, button);
  alert->show();
  return alert;
}
}  // namespace

std::shared_ptr<AlertView> UserTipsUtil::showNoConnectAlert() {
  return oneButton(util::ui::appName(), "未连接", "确定");
}

std::shared_ptr<AlertView> UserTipsUtil::showAlert(const std::string& message) {
  return oneButton(util::ui::appName(), message, "确定");
}

std::shared_ptr<AlertView> UserTipsUtil::showAlertAutoDimiss(const std::string& message, bool autoDismiss) {
  auto alert = oneButton(util::ui::appName(), message, localized("confirm"));
  if (autoDismiss) {
    // The timer holds only a weak reference: it does not keep the alert alive, and if the alert is
    // gone by then, lock() gives null and nothing is dismissed.
    std::weak_ptr<AlertView> weak = alert;
    // 1.5 s becomes 1500 ms; the cast is needed because std::chrono::milliseconds cannot be built
    // from a double.
    platform::RunLoop::main().performAfterDelay(
        std::chrono::milliseconds(static_cast<int>(kAutoDismissSeconds * 1000)), [weak] {
          if (auto a = weak.lock()) dimissAlertView(*a);
        });
  }
  return alert;
}

void UserTipsUtil::dimissAlertView(AlertView& alert) { alert.dismissWithClickedButtonIndex(0, true); }

void UserTipsUtil::showLoadingView(const std::string& text) {
  auto& loading = KRVLoadingView::currentIndicator();
  loading.setCenterMessage(text);
  loading.showSpinner();
  loading.show();
}

void UserTipsUtil::hideLoadingView() { KRVLoadingView::currentIndicator().hiddenForcibly(true); }

std::shared_ptr<AlertView> UserTipsUtil::showSearchTip() { return oneButton(localized("search_tip"), "", localized("confirm")); }

void UserTipsUtil::setSearchResultsTitleAndCurrentViewController(const std::string& text, SearchDisplayScreen& screen) {
  platform::ui::TableView* table = screen.searchResultsTableView();
  if (!table) return;
  for (auto& v : table->subviews()) {
    // The cast gives null for subviews that are not labels, and those are left alone.
    if (auto* label = dynamic_cast<platform::ui::Label*>(v.get())) label->text = text;
  }
}

void UserTipsUtil::sendMsgForbidden() { showAlert(localized("chats_talksession_group_remove_notice")); }

// The network is tested first, so when both conditions fail the user sees only the network alert.
bool UserTipsUtil::checkNetworkAndUserstatus() {
  auto services = util::ui::screenServices();
  if (!services->isNetworkOK()) {
    oneButton(util::ui::appName(), localized("check_network"), localized("confirm"));
    return false;
  }
  // The default services answer 1 here, so the check fails until an implementation that reports 0
  // is installed.
  if (services->userStatus() != 0) {
    oneButton(util::ui::appName(), localized("user_is_offline"), localized("confirm"));
    return false;
  }
  return true;
}

bool PhoneUtil::needDisplayPhoneButton(const PhoneEmp& emp) {
  if (emp.isHidden || emp.isHideAllInfo || emp.isHidePartInfo) return false;
  return !emp.emp_mobile.empty() || !emp.emp_emergencytel.empty() || !emp.emp_hometel.empty() ||
         !emp.emp_tel.empty();
}

// The hide flags are not looked at here; needDisplayPhoneButton is what applies them, so ask it
// before offering the menu.
std::vector<PhoneMenuItem> PhoneUtil::menuItems(const PhoneEmp& emp) {
  std::vector<PhoneMenuItem> items;
  if (!emp.emp_tel.empty()) items.push_back({localized("chats_talksession_tel") + ": " + emp.emp_tel, emp.emp_tel});
  if (!emp.emp_mobile.empty()) {
    items.push_back({localized("chats_talksession_mobile") + ": " + emp.emp_mobile, emp.emp_mobile});
  }
  if (!emp.emp_hometel.empty()) items.push_back({"宅电: " + emp.emp_hometel, emp.emp_hometel});
  if (!emp.emp_emergencytel.empty()) items.push_back({"紧急: " + emp.emp_emergencytel, emp.emp_emergencytel});
  return items;
}

void PhoneUtil::showPopViewAndTargetButtonAndEmp(platform::ui::ViewController& screen, platform::ui::Button& button,
                                                 const PhoneEmp& emp) {
  auto items = menuItems(emp);
  if (items.empty()) return;
  if (items.size() == 1) {
    callTelNum(items.front());
    return;
  }
  auto& menu = platform::ui::MenuController::shared();
  // The menu controller is shared, so entries from an earlier use have to go first or they would
  // show up beside these.
  menu.menuItems.clear();
  // Each entry captures its own copy of the item, since the local list is gone by the time the
  // user picks one.
  for (const auto& item : items) menu.menuItems.push_back({item.title, [item] { callTelNum(item); }});
  menu.setTargetRectInView(platform::ui::Rect(button.center().x, 0, 0, 0), screen.view().get());
  menu.setMenuVisible(true);
}

void PhoneUtil::callTelNum(const PhoneMenuItem& item) { util::ui::screenServices()->callNumber(item.tel); }
