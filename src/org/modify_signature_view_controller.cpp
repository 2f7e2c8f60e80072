#include "org/modify_signature_view_controller.h"

#include "org/own_info_change.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

void signatureOneButton(const std::string& message) {
  AlertView::make(util::ui::appName(), message, nullptr, util::ui::localized("confirm"))->show();
}

}  // namespace

modifySignatureViewController::~modifySignatureViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void modifySignatureViewController::viewDidLoad() {
  view()->backgroundColor = Color::rgb255(235, 240, 244);
  UIAdapterUtil::processController(*this);
  input_field_ = org::addOwnFieldEditor(*this, [this] { backButtonPressed(); }, [this] { addButtonPressed(); });
  input_field_->placeholder = util::ui::localized("sign_too_long");
}

void modifySignatureViewController::viewWillAppear(bool /*animated*/) {
  input_field_->setText(old_signature_);
  org::observeOwnInfoAnswers(this, [this](org::OwnInfoAnswer answer) { handleAnswer(answer); });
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
    signatureOneButton(util::ui::localized("sign_too_long"));
    return;
  }
  if (text == old_signature_) return backButtonPressed();
  input_field_->resignFirstResponder();
  UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
  auto c = conn::getConn();
  if (!c || !c->modifyUserInfoAndNewValue(kSignatureField, text)) {
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    signatureOneButton(util::ui::localized("personinfo_request_failed"));
    return;
  }
  sent_ = text;
  waiting_ = true;
}

void modifySignatureViewController::handleAnswer(org::OwnInfoAnswer answer) {
  if (!waiting_) return;
  waiting_ = false;
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  if (answer == org::OwnInfoAnswer::Accepted) {
    auto c = conn::getConn();
    if (auto db = OrvixDAO::getDatabase(); db && c) db->updateUserSignature(sent_, c->userId.get());
    old_signature_ = sent_;
    backButtonPressed();
  } else if (answer == org::OwnInfoAnswer::Refused) {
    signatureOneButton(util::ui::localized("personinfo_modify_fail"));
  } else {
    signatureOneButton(util::ui::localized("specialChoose_Communication_timeout"));
  }
}
