// The portal login form: login name and password (trimmed, at most 20
// characters each), the remember-password choice, cancel, the partner
// services page, and the upgrade alerts a login answer may carry. A
// successful portal login also logs the same user into the IM.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "shell/hud.h"
#include "shell/login_providers.h"
#include "shell/qz_view_controller.h"

class LoginViewController : public QZViewController,
                            public platform::ui::TextFieldDelegate,
                            public platform::ui::AlertViewDelegate {
 public:
  static constexpr int kForcedUpgradeAlertTag = 100001;
  static constexpr int kOptionalUpgradeAlertTag = 100003;

  using QZViewController::QZViewController;

  void viewDidLoad() override;
  bool needAddLog() const override { return false; }

  void loginBtnClick();
  void savePasswordBtnClick();
  void cancelAction();
  void partnerAction();

  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  void textFieldDidBeginEditing(platform::ui::TextField& field) override;
  void textFieldDidEndEditing(platform::ui::TextField& field) override;
  void textFieldTextDidChange(platform::ui::TextField& field);
  // A tap on the form's background ends the editing and puts the form back.
  bool handleBackgroundTap();

  // Every move of the form takes this long.
  static constexpr double kMoveSeconds = 0.3;

  std::shared_ptr<platform::ui::TextField> userNameTextField;
  std::shared_ptr<platform::ui::TextField> passwordTextField;
  std::shared_ptr<platform::ui::Button> savePasswordBtn;
  std::shared_ptr<platform::ui::Button> loginBtn;
  std::shared_ptr<platform::ui::Label> promptLabel;
  std::shared_ptr<platform::ui::Label> tipLabel;  // the prompt line
  std::shared_ptr<platform::ui::Label> forgotPasswordlabel;
  std::shared_ptr<platform::ui::Label> loginHintLabel;
  std::shared_ptr<platform::ui::ImageView> mobileOfficeLogo;
  // The groups of the form that move together on a short phone.
  std::shared_ptr<platform::ui::View> userNameView;
  std::shared_ptr<platform::ui::View> loginView;
  std::shared_ptr<platform::ui::View> savePasswordView;
  std::shared_ptr<MobileLoginDataProvider> loginDataProvider;
  std::shared_ptr<shell::ProgressOverlay> progress;

 private:
  void moveViewTop(double top);
  double restTop() const;
  void endEditing();
  std::string upgradeUrl_;
};

namespace shell {
// The first `count` characters of a UTF-8 text.
std::string firstCharacters(const std::string& text, size_t count);
}  // namespace shell
