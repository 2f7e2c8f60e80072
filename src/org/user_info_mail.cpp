// The profile card's mail composer to the employee's address.
#include "org/user_info_view_controller.h"

#include "platform/ui/navigation_controller.h"
#include "session/session_log.h"
#include "store/records/emp.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;

// The checks run from address to mail support to mail account, and the last two tell the user why
// nothing opens. The composer is made after they have passed.
void UserInfoViewController::displayMailPicker() {
  if (!emp_ || emp_->emp_mail().empty()) return;
  if (!MailComposeViewController::isAvailable()) {
    UserTipsUtil::showAlert("当前系统版本不支持应用内发送邮件功能");
    return;
  }
  if (!MailComposeViewController::canSendMail()) {
    UserTipsUtil::showAlert("用户没有设置邮箱账户");
    return;
  }
  auto* nav = navigationController();
  if (!nav) return;
  auto composer = std::make_shared<MailComposeViewController>();
  // The composer does not close itself; the delegate method below dismisses it.
  composer->mailComposeDelegate = this;
  composer->setToRecipients({emp_->emp_mail()});
  nav->presentViewController(std::make_shared<NavigationController>(composer), true);
}

void UserInfoViewController::mailComposeControllerDidFinishWithResult(MailComposeViewController&,
                                                                      MailComposeResult result,
                                                                      const std::optional<std::string>& error) {
  // Dismissed first, whatever the result. An error text is logged and takes precedence, so the
  // alert comes up for a failure that carries no error.
  if (auto* nav = navigationController()) nav->dismissViewControllerAnimated(true);
  if (error) {
    session::logf("-------%s", error->c_str());
  } else if (result == MailComposeResult::Failed) {
    UserTipsUtil::showAlert("发送失败,请检查邮箱");
  }
}
