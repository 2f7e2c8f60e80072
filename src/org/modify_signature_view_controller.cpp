#include "org/modify_signature_view_controller.h"

#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "session/conn.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

void oneButton(const std::string& message) {
  AlertView::make(util::ui::appName(), message, nullptr, util::ui::localized("confirm"))->show();
}

}  // namespace

modifySignatureViewController::~modifySignatureViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void modifySignatureViewController::viewDidLoad() {
  view()->backgroundColor = Color::rgb255(235, 240, 244);
  UIAdapterUtil::processController(*this);
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector(util::ui::localized("cancel"), *this,
                                                                [this] { backButtonPressed(); });
  UIAdapterUtil::setRightButtonItemWithTitleAndTargetAndSelector(util::ui::localized("save"), *this,
                                                                 [this] { addButtonPressed(); });
  input_field_ = std::make_shared<TextField>(Rect(20, 19, 280, 40));
  input_field_->borderStyle = TextBorderStyle::RoundedRect;
  input_field_->placeholder = util::ui::localized("sign_too_long");
  view()->addSubview(input_field_);
}

void modifySignatureViewController::viewWillAppear(bool /*animated*/) {
  input_field_->setText(old_signature_);
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {"MODIFYUSER_NOTIFICATION", "TIMEOUT_NOTIFICATION"}) {
    std::string n = name;
    center.addObserver(this, n, [this, n](const platform::Notification& note) {
      if (auto notice = session::imNotificationOf(note.object)) handleCmd(n, notice->cmdId);
    });
  }
}

void modifySignatureViewController::viewDidAppear(bool /*animated*/) { input_field_->becomeFirstResponder(); }

void modifySignatureViewController::viewDidDisappear(bool /*animated*/) {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (waiting_) KRVLoadingView::currentIndicator().hiddenForcibly(true);
  waiting_ = false;
}

void modifySignatureViewController::backButtonPressed() {
  input_field_->resignFirstResponder();
  if (navigationController()) navigationController()->popViewControllerAnimated(true);
}

void modifySignatureViewController::addButtonPressed() {
  const std::string text = input_field_->text();
  // The request carries at most 50 bytes of the value: a longer one is
  // refused as a whole, so no character is ever cut in two.
  if (text.size() > conn::kModifyUserInfoValueBytes) {
    oneButton(util::ui::localized("sign_too_long"));
    return;
  }
  if (text == old_signature_) return backButtonPressed();
  input_field_->resignFirstResponder();
  UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
  auto c = conn::getConn();
  if (!c || !c->modifyUserInfoAndNewValue(kSignatureField, text)) {
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    oneButton(util::ui::localized("personinfo_request_failed"));
    return;
  }
  sent_ = text;
  waiting_ = true;
}

void modifySignatureViewController::handleCmd(const std::string& name, int cmdId) {
  const bool answer = (name == "MODIFYUSER_NOTIFICATION" && (cmdId == 15 || cmdId == 16)) ||
                      (name == "TIMEOUT_NOTIFICATION" && cmdId == 0);
  if (!answer || !waiting_) return;
  waiting_ = false;
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  if (cmdId == 15) {
    auto c = conn::getConn();
    if (auto db = OrvixDAO::getDatabase(); db && c) db->updateUserSignature(sent_, c->userId.get());
    old_signature_ = sent_;
    backButtonPressed();
  } else if (cmdId == 16) {
    oneButton(util::ui::localized("personinfo_modify_fail"));
  } else {
    oneButton(util::ui::localized("specialChoose_Communication_timeout"));
  }
}
