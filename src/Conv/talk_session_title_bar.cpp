// The chat screen's title bar: the title (a group's with its member count),
// the muted mark, the phone and details buttons, and the back button's
// count of the messages waiting in the other chats.
#include "Conv/talk_session_view_controller.h"

#include "Conv/chat/phone_emp.h"
#include "Conv/details/open_conversation_details.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/PSBackButtonUtil.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;

void talkSessionViewController::initRcvFlagView() {
  removeRcvFlagView();
  if (talkType_ == 0 || convId_.empty() || !orvix()->getRcvMsgFlagOfConvByConvId(convId_)) return;
  auto* nav = navigationController();
  ImagePtr picture = ImageUtil::getNoAlarmImage(1);
  if (!nav || !picture) return;
  const Size size = picture->size();
  rcvFlagView_ = std::make_shared<ImageView>(picture);
  rcvFlagView_->setFrame(
      Rect(view()->frame().width() - 44 - size.width - 5, (44 - size.height) / 2, size.width, size.height));
  nav->navigationBar().addSubview(rcvFlagView_);
}

void talkSessionViewController::removeRcvFlagView() {
  if (!rcvFlagView_) return;
  rcvFlagView_->removeFromSuperview();
  rcvFlagView_.reset();
}

void talkSessionViewController::getContactInformation() {
  if (talkType_ != 0 || convId_.empty()) return;
  auto peer = orvix()->getEmployeeById(convId_);
  if (!peer) return;
  PhoneUtil::showPopViewAndTargetButtonAndEmp(*this, *telButton_, conv::phoneEmpOfPeer(*peer));
}

void talkSessionViewController::setRightBtn() {
  telButton_->hidden = true;
  telButton_->setEnabled(false);
  // A peer whose card may show a phone number can be called from the bar.
  if (talkType_ == 0 && !convId_.empty()) {
    if (auto peer = orvix()->getEmployeeById(convId_); peer && PhoneUtil::needDisplayPhoneButton(conv::phoneEmpOfPeer(*peer))) {
      telButton_->hidden = false;
      telButton_->setEnabled(true);
    }
  }
  addButton_->hidden = false;
  if (convId_.find('|') != std::string::npos || talkType_ == 7 || talkType_ == 8) {
    addButton_->hidden = true;
  } else if (talkType_ == 0) {
    addButton_->setBackgroundImage(Image::pictureNamed("SingleMember.png", Size{44, 44}));
    addButton_->setEnabled(true);
  } else if (talkType_ == 1) {
    addButton_->setBackgroundImage(
        Image::pictureNamed(sendMsgEnable_ ? "GroupMember.png" : "GroupMember_disable.png", Size{44, 44}));
    addButton_->setEnabled(sendMsgEnable_);
  }
}

void talkSessionViewController::initTitle() {
  navigationItem().titleView.reset();
  if (talkType_ != 1) {
    setTitle(titleStr_);
    return;
  }
  // A group's title with its member count, cut in its middle so that the
  // count always shows.
  const std::string text = titleStr_ + "(" + std::to_string(orvix()->getAllConvEmpNumByConvId(convId_)) + ")";
  auto label = std::make_shared<Label>(Rect(-13, 0, 160, 44));
  label->text = text;
  label->textColor = Color::white();
  label->font = Font::boldSystemFont(20);
  label->textAlignment = TextAlignment::Center;
  label->backgroundColor = Color::clear();
  label->lineBreakMode = LineBreakMode::TruncateMiddle;
  auto container = std::make_shared<View>(Rect(0, 0, 120, 44));
  container->addSubview(label);
  navigationItem().titleView = container;
  setTitle(text);
}

// Shows the status bar when another screen hid it.
void talkSessionViewController::displayStatusBar() {
  auto& app = Application::shared();
  if (app.statusBarHidden) app.statusBarHidden = false;
}

void talkSessionViewController::chatMessageAction() {
  // The peer's phone menu does not stay over the details.
  auto& menu = MenuController::shared();
  if (menu.isMenuVisible()) menu.setMenuVisible(false);
  // The details end the chat through its back button (after the user left
  // the group); the opener holds the chat weakly.
  conv::openConversationDetails(std::dynamic_pointer_cast<talkSessionViewController>(shared_from_this()),
                                [this] { backButtonPressed(); });
}

void talkSessionViewController::showNoReadNum() {
  if (!convId_.empty()) {
    for (int32_t id : orvix()->getNotReadMsgId(convId_)) displayMsg(std::to_string(id));
  }
  // The back button tells how many messages wait in the other chats.
  if (backButton_) {
    PSBackButtonUtil::showNoReadNumAndButtonAndBtnTitle(
        0, *backButton_, StringUtil::getLocalizableString(fromType_ == 6 ? "back" : "main_chats"));
  }
}
