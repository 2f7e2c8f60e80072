// The gesture lock: set a pattern (draw it twice), change it (draw the
// current one first), or draw it to log in with the name and password the
// account store keeps. Wrong drawings are counted across openings of the
// page; the fifth in a row wipes the pattern and asks for the full login.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "shell/gesture_lock_view.h"
#include "shell/hud.h"
#include "shell/login_providers.h"
#include "shell/qz_view_controller.h"
#include "shell/rez_account.h"


class GestureLockViewController : public QZViewController, public shell::GestureLockViewDelegate {
 public:
  enum Mode : int32_t { kSet = 1, kChange = 2, kVerify = 3 };

  GestureLockViewController(const std::string& url, const shell::Query& query);

  void viewDidLoad() override;
  void updateGestureViewWithType(int32_t type);
  void gestureLockViewDidEndWithPasscode(shell::GestureLockView& view, const std::string& passcode) override;
  void settingGesturePasscode(const std::string& passcode);
  void modifyGesturePasscode(const std::string& passcode);
  void loginGesturePasscode(const std::string& passcode);
  void requestLogin();

  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;

  void forgotGesturePasscode();
  void useGeneralLoginBtnAction();
  void cancelBtn();
  void clearPasswordSetting();
  // Shakes the hint line sideways; it takes no touches until it rests.
  void shakeLabel();

  const std::string& hintText() const { return hintLabel->text; }
  bool hintIsRed() const { return hintRed_; }

  int32_t gestureLockSettingType = 0;
  std::shared_ptr<REZAAccount> account;
  std::shared_ptr<shell::GestureLockView> lockView;
  std::string firstPasscode;
  int32_t inputPassscodeCount = 0;
  std::shared_ptr<platform::ui::Label> hintLabel;
  std::shared_ptr<platform::ui::Label> userNameLabel;
  // Forgotten pattern (change and verify modes), log in with name and
  // password (verify mode), close (always).
  std::shared_ptr<platform::ui::Button> forgotGesturePasscodeBtn;
  std::shared_ptr<platform::ui::Button> useGeneralLoginBtn;
  std::shared_ptr<platform::ui::Button> cancelButton;
  std::string userImageName;
  std::shared_ptr<platform::ui::ImageView> userImageView;
  std::shared_ptr<platform::ui::ImageView> userIconBackGroundImageView;
  std::shared_ptr<platform::ui::ImageView> userBackgroundImageView;
  std::shared_ptr<MobileLoginDataProvider> loginDataProvider;
  std::shared_ptr<shell::ProgressOverlay> progress;

 private:
  std::string userid() const;
  bool hintRed_ = false;
  void hint(const std::string& text, bool red);
  // Moves the avatar, the lines, the pattern and the buttons for the screen's height.
  void layoutForScreenHeight();
  // Counts a wrong drawing; true when it was the last one allowed.
  bool countFailure();
  void lockOut(int32_t sourceType, const std::string& toast);
  void closePage(bool animated);
  // Asks for the login form; when it ends the page closes: animated unless
  // the login succeeded, or always animated when asked to. `blockTouches`
  // holds the application's touches while the page closes; a page whose own
  // touches were blocked before the form was asked for takes them again then.
  void askForForm(int32_t sourceType, bool deletePatternAfterLogin, bool blockTouches, bool alwaysAnimated = false,
                  bool unblockPage = false);
};

