/*
 * Builds and shows the permission alerts and tells whether an employee may be sent messages. The
 * alert functions check no permission themselves, so the caller decides first.
 */
#include "org/permission_util.h"

#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

std::shared_ptr<AlertView> PermissionUtil::showAlertWhenCanNotSendMsg(const Emp& /*emp*/) {
  auto alert = AlertView::make(util::ui::appName(), util::ui::localized("can_not_send_msg"), nullptr,
                               util::ui::localized("confirm"), {});
  alert->show();
  return alert;
}

std::shared_ptr<AlertView> PermissionUtil::showAlertWhenCanNotSee(const Emp& emp) {
  const std::string text = StringUtil::fillFormat(util::ui::localized("can_not_see"), {emp.emp_name()});
  auto alert = AlertView::make(util::ui::appName(), text, nullptr, util::ui::localized("confirm"), {});
  alert->show();
  return alert;
}

// Without a permission object sending is allowed; only one whose canSendMsg() is false forbids it.
bool PermissionUtil::canSendMsgTo(const Emp& emp) { return !emp.permission || emp.permission->canSendMsg(); }
