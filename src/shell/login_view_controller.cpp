/*
 * Lays out a login form in code, then turns its taps and text changes into one login request and a
 * result for the login manager. viewDidLoad must run first, because it creates the fields, the
 * provider and the progress overlay that the other methods use without a null check. Input flows
 * from the two fields into the shared account record and the provider, and the answer comes back
 * through querySuccessed or netRequestFailed, which both hide the overlay. Success saves the
 * account, starts the IM login and dismisses the form; failure leaves the form up with an alert or
 * a short warning.
 */
#include "shell/login_view_controller.h"

#include "Utils/language_tools.h"
#include "Utils/qz_utils.h"
#include "Utils/string_helpers.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "shell/im_entry.h"
#include "shell/link_policy.h"
#include "shell/log_recorder.h"
#include "shell/login_manager.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_texts.h"
#include "shell/shell_tunables.h"

using platform::ui::Rect;

namespace shell {

// Walks the bytes and counts only those that start a UTF-8 character, so the cut never splits one.
// With "añb" (bytes 61 C3 B1 62) and a count of 2, the third start is found at index 3 and the
// first three bytes, "añ", are returned. It counts code points, so a letter with a separate
// combining accent counts as two.
std::string firstCharacters(const std::string& text, size_t count) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Continuation bytes have the bit form 10xxxxxx; masking with 0xC0 leaves 0x80 for them alone.
    if ((c & 0xC0) != 0x80) {
      // The test stands before the increment: the cut is made where character count + 1 starts,
      // after all the bytes of the character before it.
      if (chars == count) return text.substr(0, i);
      ++chars;
    }
  }
  // Reached when the text has no more than count characters, so it comes back whole.
  return text;
}

}  // namespace shell

namespace {

const platform::ui::Color kHintColor = platform::ui::Color::rgb255(0x77, 0x80, 0x8f);

// The form's background: it takes the taps that nothing in front took.
class FormBackdrop : public platform::ui::View {
 public:
  // An empty onTap is allowed: handleTap then returns false and leaves the tap unhandled.
  FormBackdrop(Rect frame, std::function<bool()> onTap) : platform::ui::View(frame), on_tap_(std::move(onTap)) {}
  bool handleTap(platform::ui::View&, platform::ui::Point) override { return on_tap_ && on_tap_(); }

 private:
  std::function<bool()> on_tap_;
};

// Falls back to the key itself when the lookup has no text, so the keys are written as readable
// English.
std::string localized(const std::string& key) {
  return YCLanguageTools::shareInstance().locatizedStringForkey(key).value_or(key);
}

// Without a delegate the alert only informs: its button is not reported to
// alertViewClickedButtonAtIndex.
void showAlert(const std::string& message, platform::ui::AlertViewDelegate* delegate = nullptr) {
  platform::ui::AlertView::make(shell::localizedText("portal_alert_title"), message, delegate, shell::localizedText("confirm"))->show();
}

platform::ui::BarButtonItemPtr barPictureButton(const std::string& picture, const std::string& label,
                                                std::function<void()> action) {
  auto button = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 44, 30));
  const platform::ui::ImagePtr image = platform::ui::Image::pictureNamed(picture);
  button->setImage(image, platform::ui::kStateNormal);
  button->setImage(image, platform::ui::kStateHighlighted);
  button->accessibilityLabel = label;
  button->addTarget([action = std::move(action)](platform::ui::Control&) { action(); }, platform::ui::kTouchUpInside);
  return platform::ui::BarButtonItem::withCustomView(button);
}

// The return key given here is more than a look: textFieldShouldReturn reads it back to decide
// between moving to the password and logging in.
std::shared_ptr<platform::ui::TextField> makeField(Rect frame, const std::string& placeholder,
                                                   platform::ui::ReturnKeyType returnKey) {
  auto field = std::make_shared<platform::ui::TextField>(frame);
  field->placeholder = placeholder;
  field->returnKeyType = returnKey;
  field->accessibilityLabel = placeholder;
  return field;
}

}  // namespace

void LoginViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  // The qualified calls run each base class's own setTitle directly, without virtual dispatch, so
  // both levels receive the title.
  QZViewController::setTitle(localized("Login"));
  SDKViewController::setTitle(localized("Login"));
  // The form may be shown without a navigation controller; cancelAction and querySuccessed allow
  // for that too.
  if (auto* nav = navigationController()) nav->navigationBar().tintColor = platform::ui::Color::white();
  // Picture buttons, the same picture for both states; the labels name them.
  navigationItem().setLeftBarButtonItem(
      barPictureButton("btn_cancel", shell::localizedText("cancel"), [this] { cancelAction(); }));
  navigationItem().setRightBarButtonItem(
      barPictureButton("bg_cooperationpartner", shell::localizedText("portal_partner"), [this] { partnerAction(); }));

  // Behind the form: a tap that no field or button takes ends the editing.
  auto backdrop = std::make_shared<FormBackdrop>(view()->bounds(), [this] { return handleBackgroundTap(); });
  backdrop->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
  // Added before the other views so that it lies behind them; added later it would cover the
  // fields and take their taps.
  view()->addSubview(backdrop);

  mobileOfficeLogo = std::make_shared<platform::ui::ImageView>(Rect(125, 8, 70, 70));
  mobileOfficeLogo->image = platform::ui::Image::pictureNamed("logo", {70, 70});
  mobileOfficeLogo->accessibilityLabel = "logo";
  promptLabel = std::make_shared<platform::ui::Label>(Rect(30, 80, 260, 30));
  promptLabel->text = localized("Use OA Account Login");
  // Both names share one label, so moving tipLabel in the short-phone table below also moves
  // promptLabel.
  tipLabel = promptLabel;

  userNameView = std::make_shared<platform::ui::View>(Rect(30, 120, 260, 90));
  userNameTextField = makeField(Rect(0, 0, 260, 40), localized("Username"), platform::ui::ReturnKeyType::Next);
  passwordTextField = makeField(Rect(0, 50, 260, 40), localized("Password"), platform::ui::ReturnKeyType::Go);
  passwordTextField->secureTextEntry = true;
  for (auto* field : {userNameTextField.get(), passwordTextField.get()}) {
    field->delegate = this;
    // The cast holds because this handler is attached to text fields alone.
    field->addTarget([this](platform::ui::Control& c) { textFieldTextDidChange(static_cast<platform::ui::TextField&>(c)); },
                     platform::ui::kEditingChanged, this);
  }
  userNameView->addSubview(userNameTextField);
  userNameView->addSubview(passwordTextField);

  // The remember choice is a check box: its picture shows the choice.
  savePasswordView = std::make_shared<platform::ui::View>(Rect(30, 220, 260, 30));
  savePasswordBtn = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 160, 30));
  savePasswordBtn->setTitle(localized("Remember Password"));
  savePasswordBtn->setTitleColor(kHintColor);
  // With one picture for each state, setSelected is enough to change what the box shows.
  savePasswordBtn->setImage(platform::ui::Image::pictureNamed("uicheckbox_unchecked", {20, 20}), platform::ui::kStateNormal);
  savePasswordBtn->setImage(platform::ui::Image::pictureNamed("uicheckbox_checked", {20, 20}), platform::ui::kStateSelected);
  savePasswordBtn->addTarget([this](platform::ui::Control&) { savePasswordBtnClick(); }, platform::ui::kTouchUpInside,
                             this);
  savePasswordView->addSubview(savePasswordBtn);

  loginView = std::make_shared<platform::ui::View>(Rect(30, 270, 260, 110));
  loginBtn = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::System, Rect(0, 0, 260, 44));
  loginBtn->setTitle(localized("Login"));
  loginBtn->addTarget([this](platform::ui::Control&) { loginBtnClick(); }, platform::ui::kTouchUpInside, this);
  loginHintLabel = std::make_shared<platform::ui::Label>(Rect(0, 52, 260, 24));
  loginHintLabel->text = shell::localizedText("portal_login_hint");
  forgotPasswordlabel = std::make_shared<platform::ui::Label>(Rect(0, 80, 260, 24));
  forgotPasswordlabel->text = shell::localizedText("portal_login_forgot");
  for (const auto& label : {loginHintLabel, forgotPasswordlabel}) {
    label->textColor = kHintColor;
    label->font = platform::ui::Font::systemFont(13);
    label->textAlignment = platform::ui::TextAlignment::Center;
  }
  loginView->addSubview(loginBtn);
  loginView->addSubview(loginHintLabel);
  loginView->addSubview(forgotPasswordlabel);

  for (auto v : std::vector<platform::ui::ViewPtr>{mobileOfficeLogo, promptLabel, userNameView, savePasswordView,
                                                   loginView}) {
    view()->addSubview(v);
  }
  // A short phone moves the form up.
  if (!platform::ui::Device::current().isTablet() &&
      platform::ui::Screen::size().height == platform::ui::Screen::kShortHeightPoints) {
    // Each number is how many points the view goes up. The name and password group goes from 120
    // to 80 and the remember row from 220 to 180, so the gap between them stays. The login group
    // goes up 50, from 270 to 220, which narrows the gap below the remember row from 20 points to
    // 10.
    const std::pair<platform::ui::View*, double> moves[] = {{tipLabel.get(), 20},
                                                            {userNameView.get(), 40},
                                                            {loginView.get(), 50},
                                                            {savePasswordView.get(), 40},
                                                            {mobileOfficeLogo.get(), 20}};
    for (const auto& [v, up] : moves) {
      Rect f = v->frame();
      f.origin.y -= up;
      v->setFrame(f);
    }
  }

  // This is the manager's shared record, not a copy; the handlers below write to the same one.
  const REZAAccount& account = *REZAAccountManager::sharedInstance().account();
  userNameTextField->setText(account.loginName.value_or(""));
  // A choice that was never stored counts as off. The password field and the check box then stay
  // as created, even if the record holds a password.
  if (account.isSavePasswordStatus.value_or(false)) {
    passwordTextField->setText(account.password.value_or(""));
    savePasswordBtn->setSelected(true);
  }

  // The provider reports back to this controller, and querySuccessed compares against this pointer
  // to recognise its answer.
  loginDataProvider = DataProvider::initWithDelegate<MobileLoginDataProvider>(this);
  progress = std::make_shared<shell::ProgressOverlay>(*view(), shell::localizedText("portal_logging_in"));
  // Added last so that it lies over the form while a request runs.
  view()->addSubview(progress);
}

// The view's resting top edge, which depends on the system version. Code that puts the form back
// must use this and not a fixed 0, or the form would rest 64 points too high from version 7 on.
double LoginViewController::restTop() const {
  return platform::ui::Device::current().systemVersionBefore(7) ? 0 : 64;
}

// Takes an absolute top, not a distance, so repeated calls do not add up. The horizontal position
// and the size stay as they are.
void LoginViewController::moveViewTop(double top) {
  Rect f = view()->frame();
  // Callers ask for the resting place without checking where the form is; this keeps such a call
  // from starting an animation.
  if (f.origin.y == top) return;
  f.origin.y = top;
  // The animation holds only a weak reference, so it neither keeps the controller alive nor
  // touches it once it is gone. The controller must be owned by a shared_ptr, or the lock fails
  // and the form does not move.
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  platform::ui::animateWithDuration(kMoveSeconds, [weak, f] {
    if (auto self = weak.lock()) self->view()->setFrame(f);
  });
}

// Returning true tells the backdrop that the tap was used.
bool LoginViewController::handleBackgroundTap() {
  endEditing();
  moveViewTop(restTop());
  return true;
}

// Asks both fields, so callers need not know which one is being edited.
void LoginViewController::endEditing() {
  userNameTextField->resignFirstResponder();
  passwordTextField->resignFirstResponder();
}

// Runs for the login button and for the Go key of the password field. The name is checked before
// the password, so with both empty only the name alert appears.
void LoginViewController::loginBtnClick() {
  moveViewTop(restTop());
  endEditing();
  // Trimming comes before the empty checks, so a name or password made of spaces alone is refused.
  // The fields keep the text as typed, which is why querySuccessed trims again.
  const std::string name = utils::trimWhiteSpace(userNameTextField->text());
  const std::string password = utils::trimWhiteSpace(passwordTextField->text());
  if (name.empty()) {
    showAlert(shell::localizedText("portal_username_empty"));
    return;
  }
  if (password.empty()) {
    showAlert(shell::localizedText("portal_password_empty"));
    return;
  }
  // The record takes the values before the server has accepted them. This method changes it in
  // memory only; querySuccessed does the saving.
  REZAAccount& account = *REZAAccountManager::sharedInstance().account();
  account.loginName = name;
  account.password = password;
  // The parameters must be set before refresh, which starts the request with them.
  loginDataProvider->setParamListWithUserNamePassword(name, password);
  loginDataProvider->refresh();
  progress->show();
}

// The choice is saved at once, not at login, so it remains even if the user then cancels.
void LoginViewController::savePasswordBtnClick() {
  savePasswordBtn->setSelected(!savePasswordBtn->selected());
  REZAAccountManager& manager = REZAAccountManager::sharedInstance();
  // Read back after the toggle, so the record and the picture agree.
  manager.account()->isSavePasswordStatus = savePasswordBtn->selected();
  manager.saveAccountInfoToDisk();
}

void LoginViewController::cancelAction() {
  endEditing();
  // Dismisses the whole navigation stack when there is one, else this controller alone. The casts
  // give both branches the common type that the conditional operator needs.
  auto* host = navigationController() ? static_cast<platform::ui::ViewController*>(navigationController())
                                      : static_cast<platform::ui::ViewController*>(this);
  // Reports false once the dismissal is done. The closure captures nothing, so it does not depend
  // on this controller still existing.
  host->dismissViewControllerAnimated(true, [] { LoginManager::sharedInstance().loginSuccesBlock(false); });
}

void LoginViewController::partnerAction() {
  moveViewTop(restTop());
  endEditing();
  // Without a navigator the tap only ends the editing and puts the form back.
  if (auto nav = navigator()) {
    nav->openStringWithQuery("vivuruza://OutServiceViewController", nlohmann::json{{"model", shell::localizedText("portal_partner")}});
  }
}

// The account and IM steps run only for the form's own login provider; the steps that close the
// form run after them.
void LoginViewController::querySuccessed(DataProvider* provider) {
  QZViewController::querySuccessed(provider);
  if (provider == loginDataProvider.get()) {
    REZAAccountManager& manager = REZAAccountManager::sharedInstance();
    REZAAccount& account = *manager.account();
    // The values are read from the controls again, so a remember choice changed while the request
    // ran is the one that is stored.
    account.isSavePasswordStatus = savePasswordBtn->selected();
    account.loginName = utils::trimWhiteSpace(userNameTextField->text());
    account.password = utils::trimWhiteSpace(passwordTextField->text());
    // Saved after all three values are set, so that the stored record holds them together.
    manager.saveAccountInfoToDisk();
    LogRecorder::sharedInstance().logUrlModelServiceAppCode("", "登录", "", "");
    // Uses the same trimmed pair as the portal login. No completion handler is passed, so the form
    // closes without waiting for the IM result.
    shell::ImEntry::current().imLoginWithNameAndPasswordCompletionHandler(account.loginName.value_or(""),
                                                                         account.password.value_or(""), nullptr);
  }
  progress->hide();
  // Set before the dismissal, so that code run from its completion already finds the flag.
  LoginManager::sharedInstance().isOfficeHomeContainerNeedRefresh = true;
  auto* host = navigationController() ? static_cast<platform::ui::ViewController*>(navigationController())
                                      : static_cast<platform::ui::ViewController*>(this);
  host->dismissViewControllerAnimated(true, [] { LoginManager::sharedInstance().loginSuccesBlock(true); });
}

// Picks one message in a fixed order: timeout, upgrade link, the server's own text, then a general
// text chosen by whether the network is reachable. An answer with both a link and a text therefore
// shows the upgrade alert, with the text as its message.
void LoginViewController::netRequestFailed(DataProvider* provider) {
  QZViewController::netRequestFailed(provider);
  // A null provider gives an empty object, and the const reference keeps that temporary alive to
  // the end of the method. The lookups below then find nothing and the general text is shown.
  const nlohmann::json& dic = provider ? provider->dic : nlohmann::json::object();
  const std::string msg = QZUtils::stringFromObject(QZUtils::member(dic, "msg")).value_or("");
  const nlohmann::json* url = QZUtils::member(dic, "url");
  // The order matters: the pointer is tested first, then the type, because get<std::string> throws
  // on a value that is not a string.
  const bool hasUrl = url && url->is_string() && !url->get<std::string>().empty();
  // Any number other than 0 forces the upgrade; a missing value counts as 0, so the upgrade is
  // optional.
  const bool forced = QZUtils::numberFromObject(QZUtils::member(dic, "ifforce")).value_or(0) != 0;
  if (provider && provider->requestError && provider->requestError->code == networks::kRequestTimedOutErrorType) {
    showAlert(shell::localizedText("portal_request_timeout"));
  } else if (hasUrl) {
    // Kept in the object because the alert hands back only itself and a button index when it is
    // answered.
    upgradeUrl_ = url->get<std::string>();
    // The forced alert offers confirm alone, while the optional one offers cancel and update.
    auto alert = forced ? platform::ui::AlertView::make(shell::localizedText("portal_alert_title"), msg, this, "", {shell::localizedText("confirm")})
                        : platform::ui::AlertView::make(shell::localizedText("portal_alert_title"), msg, this, shell::localizedText("cancel"), {shell::localizedText("portal_update")});
    // The tag is how alertViewClickedButtonAtIndex tells the two alerts apart.
    alert->tag = forced ? kForcedUpgradeAlertTag : kOptionalUpgradeAlertTag;
    alert->show();
  } else if (!msg.empty()) {
    shell::Hud::showWarningWithText(msg);
  } else {
    shell::Hud::showWarningWithText(isNetReachable() ? shell::localizedText("portal_request_failed") : shell::localizedText("portal_check_network"));
  }
  progress->hide();
}

// For the forced alert any button opens the link, so the index is ignored. For the optional one
// every button but cancel does. An alert with another tag does nothing.
void LoginViewController::alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) {
  const bool open = alert.tag == kForcedUpgradeAlertTag ||
                    (alert.tag == kOptionalUpgradeAlertTag && index != alert.cancelButtonIndex);
  if (open && platform::ui::Application::shared().canOpenURL(upgradeUrl_)) shell::links::openInSystem(upgradeUrl_);
}

// Chooses by the return key and not by the field: Next moves the focus to the password, Go submits
// as the login button does.
bool LoginViewController::textFieldShouldReturn(platform::ui::TextField& field) {
  if (field.returnKeyType == platform::ui::ReturnKeyType::Next) {
    passwordTextField->becomeFirstResponder();
  } else if (field.returnKeyType == platform::ui::ReturnKeyType::Go) {
    loginBtnClick();
  }
  if (&field == passwordTextField.get()) moveViewTop(restTop());
  return true;
}

void LoginViewController::textFieldDidBeginEditing(platform::ui::TextField& field) {
  // These are absolute tops, and the lower field needs the higher lift. In the normal layout the
  // name field lies at 120 and shows at 100, while the password field lies at 170 and shows at
  // 110, so both end up at nearly the same height.
  moveViewTop(&field == userNameTextField.get() ? -20 : -60);
}

// Keeps the shared record in step with the form, trimmed and in memory only.
void LoginViewController::textFieldDidEndEditing(platform::ui::TextField& field) {
  REZAAccount& account = *REZAAccountManager::sharedInstance().account();
  if (&field == userNameTextField.get()) account.loginName = utils::trimWhiteSpace(field.text());
  if (&field == passwordTextField.get()) account.password = utils::trimWhiteSpace(field.text());
}

// Runs after every edit, so typed and pasted text are both cut, and the start of the text is what
// remains. Spaces count towards the limit here, since trimming happens later.
void LoginViewController::textFieldTextDidChange(platform::ui::TextField& field) {
  const std::string cut = shell::firstCharacters(field.text(), shell::kLoginFieldMaxChars);
  // Sets the text only when something was cut, so ordinary typing is left undisturbed.
  if (cut != field.text()) field.setText(cut);
}
