/*
 * Puts a hidden button across the top of the chat page, shows it when the group still waits for a
 * name, and opens the rename screen on a tap. build() has to run first, since showing and hiding
 * do nothing without the button. displayModifyGroupNameButton() asks about the receipt banner and
 * then leaves the decision to showModifyGroupNameButton(). The rename screen gets its data from
 * the host and from the Screen callbacks.
 */
#include "Conv/chat/group_name_bar.h"

#include "Conv/chat/chat_host.h"
#include "Conv/modify_group_name_view_controller.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

using namespace platform::ui;

namespace conv {

namespace {

constexpr double kModifyBarHeight = 44;

}  // namespace

ChatGroupNameBar::ChatGroupNameBar(ChatHost& host, Screen screen) : host_(host), screen_(std::move(screen)) {}

ChatGroupNameBar::~ChatGroupNameBar() = default;

void ChatGroupNameBar::build() {
  if (modifyGroupNameButton_) return;
  View& root = *host_.chatPage().view();
  // A page without a width yet falls back to 320, so the bar never gets a zero width.
  const double W = root.bounds().width() > 0 ? root.bounds().width() : 320;
  modifyGroupNameButton_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, W, kModifyBarHeight));
  modifyGroupNameButton_->backgroundColor = talkSessionUtil::getBgColorOfModifyGroupNameButton();
  modifyGroupNameButton_->setTitle(StringUtil::getLocalizableString("modifyGroupName_modify_groupName"));
  modifyGroupNameButton_->titleLabel().font = Font::systemFont(14);
  modifyGroupNameButton_->setTitleColor(Color::darkGray());
  modifyGroupNameButton_->addTarget([this](Control&) { openModifyGroupNameVC(); }, kTouchUpInside, this);
  if (auto arrow = Image::bundleImageNamed("left_arrow.png")) {
    auto mark = std::make_shared<ImageView>(arrow);
    const Size s = arrow->size();
    // The arrow ends 20 points before the right edge and is centred in height: at W = 320 a 10 by
    // 16 image lands at x = 290, y = 14.
    mark->setFrame(Rect(W - 20 - s.width, (kModifyBarHeight - s.height) / 2, s.width, s.height));
    modifyGroupNameButton_->addSubview(mark);
  }
  modifyGroupNameButton_->hidden = true;
  root.addSubview(modifyGroupNameButton_);
}

void ChatGroupNameBar::showModifyGroupNameButton() {
  if (!modifyGroupNameButton_) return;
  // Hidden first, so a bar left over from an earlier check goes when the conditions no longer
  // hold.
  modifyGroupNameButton_->hidden = true;
  if (host_.chatTalkType() == 1 && UserDefaults::isGroupNameModify(host_.chatConvId())) {
    modifyGroupNameButton_->setTitle(StringUtil::getLocalizableString("modifyGroupName_modify_groupName"));
    modifyGroupNameButton_->hidden = false;
  }
}

// While the banner shows, the bar keeps the state it had; it is neither shown nor hidden here.
void ChatGroupNameBar::displayModifyGroupNameButton() {
  // The receipt banner takes the place of the group-name bar.
  if (screen_.receiptBannerShown()) return;
  showModifyGroupNameButton();
}

void ChatGroupNameBar::hideModifyGroupNameButton() {
  if (modifyGroupNameButton_ && !modifyGroupNameButton_->hidden) modifyGroupNameButton_->hidden = true;
}

void ChatGroupNameBar::openModifyGroupNameVC() {
  auto* nav = host_.chatPage().navigationController();
  // Without a navigation controller there is nothing to push onto, and the tap has no effect.
  if (!nav) return;
  auto screen = std::make_shared<modifyGroupNameViewController>();
  screen->convId = host_.chatConvId();
  screen->oldGroupName = screen_.title();
  screen->last_msg_id = screen_.lastMsgId();
  // A group renamed on the device alone gets no name-change notice: the
  // chat is told here, or it would keep showing the old name.
  screen->delegete = screen_.renamed;
  nav->pushViewController(screen, true);
}

}  // namespace conv
