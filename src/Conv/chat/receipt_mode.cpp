/*
 * Keeps a conversation's receipt flag in step with its stored status and with a banner whose tap
 * ends the mode. The banner is made hidden by build, and the methods that depend on it return at
 * once before that. Loading takes the stored status into flag and banner; the two ways of ending
 * the mode take the visible banner as the sign that there is one to end.
 */
#include "Conv/chat/receipt_mode.h"

#include "Conv/chat/chat_host.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"
#include "store/conv/receipt_dao.h"
#include "util/StringUtil.h"

using namespace platform::ui;

namespace conv {

namespace {

constexpr double kReceiptBannerHeight = 40;

}  // namespace

ChatReceiptMode::ChatReceiptMode(ChatHost& host) : host_(host) {}

ChatReceiptMode::~ChatReceiptMode() = default;

void ChatReceiptMode::build() {
  banner_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 320, kReceiptBannerHeight));
  banner_->hidden = true;
  banner_->backgroundColor = talkSessionUtil::getBgColorOfReceiptModelColor();
  banner_->setTitle(StringUtil::getLocalizableString("change_conv_status_to_normal"));
  banner_->titleLabel().font = Font::systemFont(14);
  for (auto state : {kStateNormal, kStateHighlighted, kStateSelected}) {
    banner_->setTitleColor(Color::white(), state);
  }
  banner_->addTarget([this](Control&) { changeConvStatusAction(); }, kTouchUpInside, this);
  host_.chatPage().view()->addSubview(banner_);
}

void ChatReceiptMode::initYhby() {
  if (!banner_) return;
  if (host_.chatIsMass()) {
    flag_ = 0;
    banner_->hidden = true;
    return;
  }
  const std::string& convId = host_.chatConvId();
  // Only a stored 1 turns the mode on; any other status, or an empty conversation id, ends as 0
  // with the banner hidden.
  flag_ = convId.empty() ? 0 : ReceiptDAO::getDataBase()->getConvStatus(convId);
  if (flag_ == 1) {
    banner_->setTitle(StringUtil::getLocalizableString("change_conv_status_to_normal"));
    banner_->hidden = false;
    if (onBanner) onBanner(true);
  } else {
    flag_ = 0;
    banner_->hidden = true;
    if (onBanner) onBanner(false);
  }
}

void ChatReceiptMode::changeConvStatusAction() {
  if (!banner_ || banner_->hidden) return;
  banner_->hidden = true;
  if (onBanner) onBanner(false);
  flag_ = 0;
  if (!host_.chatConvId().empty()) ReceiptDAO::getDataBase()->setConvStatusAndStatus(host_.chatConvId(), 0);
  host_.putInputBarDown();
}

// Unlike a tap, this leaves the banner as it is and does not call onBanner; a later initYhby reads
// the stored 0 and hides it.
void ChatReceiptMode::leave() {
  if (!banner_ || banner_->hidden) return;
  flag_ = 0;
  if (!host_.chatConvId().empty()) ReceiptDAO::getDataBase()->setConvStatusAndStatus(host_.chatConvId(), 0);
}

}  // namespace conv
