// The chat's receipt mode: a conversation in receipt mode sends its next
// message as a receipt message (its receivers are asked for read receipts).
// A banner over the message list shows the mode; a tap on it, or the first
// message handed to the session layer, ends it.
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_view_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "store/conv/receipt_dao.h"
#include "util/StringUtil.h"

using namespace platform::ui;

namespace {

constexpr double kReceiptBannerHeight = 40;

}  // namespace

void talkSessionViewController::initReceiptButton() {
  receiptMsgFlagButton_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 320, kReceiptBannerHeight));
  receiptMsgFlagButton_->hidden = true;
  receiptMsgFlagButton_->backgroundColor = conv::talkSessionUtil::getBgColorOfReceiptModelColor();
  receiptMsgFlagButton_->setTitle(StringUtil::getLocalizableString("change_conv_status_to_normal"));
  receiptMsgFlagButton_->titleLabel().font = Font::systemFont(14);
  for (auto state : {kStateNormal, kStateHighlighted, kStateSelected}) {
    receiptMsgFlagButton_->setTitleColor(Color::white(), state);
  }
  receiptMsgFlagButton_->addTarget([this](Control&) { changeConvStatusAction(); }, kTouchUpInside, this);
  view()->addSubview(receiptMsgFlagButton_);
}

void talkSessionViewController::initYhby() {
  if (!receiptMsgFlagButton_) return;
  if (isMass()) {
    receiptMsgFlag_ = 0;
    receiptMsgFlagButton_->hidden = true;
    return;
  }
  receiptMsgFlag_ = convId_.empty() ? 0 : ReceiptDAO::getDataBase()->getConvStatus(convId_);
  if (receiptMsgFlag_ == 1) {
    receiptMsgFlagButton_->setTitle(StringUtil::getLocalizableString("change_conv_status_to_normal"));
    receiptMsgFlagButton_->hidden = false;
    hideModifyGroupNameButton();
  } else {
    receiptMsgFlag_ = 0;
    receiptMsgFlagButton_->hidden = true;
    showModifyGroupNameButton();
  }
}

void talkSessionViewController::changeConvStatusAction() {
  if (!receiptMsgFlagButton_ || receiptMsgFlagButton_->hidden) return;
  receiptMsgFlagButton_->hidden = true;
  showModifyGroupNameButton();
  receiptMsgFlag_ = 0;
  if (!convId_.empty()) ReceiptDAO::getDataBase()->setConvStatusAndStatus(convId_, 0);
  picButton_->tag = 1;
  tableBackGroudButton_->hidden = true;
  if (messageTextField_->isFirstResponder()) {
    messageTextField_->resignFirstResponder();
  } else {
    autoMovekeyBoard(0);
  }
}
