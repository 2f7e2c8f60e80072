// The IM screens' common messages (one-button alerts titled with the
// application name, the search tip, the loading indicator calls, the check
// that the server can be reached) and the phone menu of an employee.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/view_controller.h"

class SearchDisplayScreen;

class UserTipsUtil {
 public:
  static constexpr double kAutoDismissSeconds = 1.5;

  static std::shared_ptr<platform::ui::AlertView> showNoConnectAlert();
  static std::shared_ptr<platform::ui::AlertView> showAlert(const std::string& message);
  // With autoDismiss the alert closes itself after 1.5 s as if its button
  // had been pressed.
  static std::shared_ptr<platform::ui::AlertView> showAlertAutoDimiss(const std::string& message, bool autoDismiss);
  static void dimissAlertView(platform::ui::AlertView& alert);
  static void showLoadingView(const std::string& text);
  static void hideLoadingView();
  static std::shared_ptr<platform::ui::AlertView> showSearchTip();
  // Every label among the direct subviews of the screen's results table
  // gets the text.
  static void setSearchResultsTitleAndCurrentViewController(const std::string& text, SearchDisplayScreen& screen);
  static void sendMsgForbidden();
  // False, after an alert, when the network is down or the user is not
  // online.
  static bool checkNetworkAndUserstatus();
};

// What the phone menu reads of an employee.
struct PhoneEmp {
  std::string emp_tel;
  std::string emp_mobile;
  std::string emp_hometel;
  std::string emp_emergencytel;
  bool isHidden = false;
  bool isHideAllInfo = false;
  bool isHidePartInfo = false;
};

struct PhoneMenuItem {
  std::string title;
  std::string tel;
};

class PhoneUtil {
 public:
  static bool needDisplayPhoneButton(const PhoneEmp& emp);
  // The menu's items: office, mobile, home, emergency, each when present.
  static std::vector<PhoneMenuItem> menuItems(const PhoneEmp& emp);
  // One number is called at once; more show the menu over the screen,
  // pointing at the button's centre on the top edge.
  static void showPopViewAndTargetButtonAndEmp(platform::ui::ViewController& screen, platform::ui::Button& button,
                                               const PhoneEmp& emp);
  static void callTelNum(const PhoneMenuItem& item);
};
