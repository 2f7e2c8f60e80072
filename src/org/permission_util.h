// The two alerts the directory, the member pickers and the chat screens
// raise when an employee's permission forbids an action.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/alert_view.h"

class Emp;

class PermissionUtil {
 public:
  PermissionUtil() = delete;

  // "can_not_send_msg", titled with the application name.
  static std::shared_ptr<platform::ui::AlertView> showAlertWhenCanNotSendMsg(const Emp& emp);
  // "can_not_see" filled with the employee's name.
  static std::shared_ptr<platform::ui::AlertView> showAlertWhenCanNotSee(const Emp& emp);
  static std::string getHideInfoStr() { return ""; }

  // Whether the user may send the employee messages; the user himself
  // always may.
  static bool canSendMsgTo(const Emp& emp);
};
