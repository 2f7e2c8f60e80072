/*
 * Edits a single contact value of the account: one text field, a Save button and an error label.
 * viewDidLoad turns the query's tag into a kind number, which from then on selects the account
 * field, the keyboard, the rule and the error message. Return, a tap outside the field and save
 * itself run checkInput, which decides whether Save is enabled. save sends the edited value with
 * the unchanged ones, and the account in memory takes the new text in the success callback, before
 * the refresh notification goes out.
 */
#include "office/office_me_modify_info_view_controller.h"

#include <cstdlib>
#include <regex>

#include "NetWorks/qz_rest_client.h"
#include "Utils/string_helpers.h"
#include "office/office_time.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "Utils/controls/property_animation.h"
#include "platform/ui/bars.h"
#include "shell/hud.h"
#include "shell/rez_account.h"

namespace {
using platform::ui::Rect;

// Maps a kind number to the account member it edits. The pointer leads into the account passed in,
// so the success callback can write through it. Kind 2, -1 and other unlisted numbers give null,
// which callers take as nothing to edit.
REZAAccount::Text* fieldOf(REZAAccount& a, int type) {
  switch (type) {
    case 0: return &a.email;
    case 1: return &a.mobile;
    case 3: return &a.tel;
    case 4: return &a.fax;
    case 5: return &a.address;
    default: return nullptr;
  }
}
}  // namespace

// Stops what could still run for a page that is going away: the delayed hide, the label's
// animations and the request. The label and the request are tested first because a page whose view
// was not loaded has neither.
OfficeMeModifyInfoViewController::~OfficeMeModifyInfoViewController() {
  hideError_.cancel();
  if (errorMessageLabel) utils::removeAllAnimations(*errorMessageLabel);
  if (serverUserUpdateProfileApi) serverUserUpdateProfileApi->cancelRequest();
}

bool OfficeMeModifyInfoViewController::matchesRule(int t, const std::string& text) {
  // The library's matcher recurses once per character of a repeated class,
  // so a pasted text of tens of thousands of characters would overflow the
  // stack. Far longer than any valid value of these kinds (an e-mail address
  // has at most 254 characters), a longer text breaks the rule unread.
  if (t != 5 && text.size() > kRuleTextLimitBytes) return false;
  // The patterns are static so that each is compiled once. regex_match has to cover the whole
  // text, so the landline pattern refuses leading characters even without a ^. For example,
  // 010-12345678 fits its first half and 0755-1234567 its second, while 0755-12345678 fits
  // neither.
  static const std::regex mail("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
  static const std::regex mobile("^1\\d{10}$");
  static const std::regex line("(\\d{3}-)(\\d{8})$|(\\d{4}-)(\\d{7})$");
  switch (t) {
    case 0: return std::regex_match(text, mail);
    case 1: return std::regex_match(text, mobile);
    case 3:
    case 4: return std::regex_match(text, line);
    case 5: return !text.empty();
    default: return false;
  }
}

int OfficeMeModifyInfoViewController::kindOfTag(const std::string& tag) {
  if (tag.empty()) return -1;
  // Read as an integer the way a number text is read (leading digits, 0
  // when there are none); a value beyond the integer range names no kind
  // rather than wrapping round onto one.
  if (const std::optional<int> v = platform::leadingInteger<int>(tag)) return *v;
  // No int was read, either for lack of a leading number or because the value is too large. The
  // clamped 64-bit reading tells the two apart: "abc" falls back to 0 and so names kind 0, while
  // 99999999999 stays nonzero and gives -1.
  return platform::clampedLeadingInteger<int64_t>(tag, 0) == 0 ? 0 : -1;
}

// Kind 5 has no text here because its rule fails on empty input alone, which checkInput handles
// without a message.
std::string OfficeMeModifyInfoViewController::ruleMessage(int t) {
  switch (t) {
    case 0: return "邮箱格式输入不正确";
    case 1: return "手机号码输入不正确";
    case 3: return "座机号码输入不正确";
    case 4: return "传真号码输入不正确";
    default: return "";
  }
}

void OfficeMeModifyInfoViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  // shared_from_this needs a page already owned by a shared_ptr, so this cannot move to the
  // constructor. The weak pointer keeps the request from holding the page alive.
  std::weak_ptr<ServerApiDelegate> delegate = std::static_pointer_cast<OfficeMeModifyInfoViewController>(shared_from_this());
  serverUserUpdateProfileApi = PortalApi::make("ServerUserUpdateProfileApi", delegate);
  // The query names the field; a link that carries it in its own query
  // string (a push or web link naming the page) works the same.
  auto value = [this](const std::string& key) {
    std::string v = queryText(key);
    if (v.empty()) {
      const auto it = params().find(key);
      if (it != params().end()) v = it->second;
    }
    return v;
  };
  const std::string title = value("title");
  QZViewController::setTitle(title);
  const std::string tag = value("tag");
  type = kindOfTag(tag);
  const double w = view()->bounds().width();
  inputTextField = std::make_shared<platform::ui::TextField>(Rect(10, 20, w - 20, 40));
  inputTextField->delegate = this;
  inputTextField->clearButtonMode = platform::ui::TextFieldViewMode::WhileEditing;
  inputTextField->backgroundColor = platform::ui::Color::white();
  inputTextField->accessibilityLabel = title;
  auto& account = *REZAAccountManager::sharedInstance().account();
  // A tag that names no field leaves the input empty with its default keyboard, and checkInput
  // then refuses every text.
  if (auto* field = fieldOf(account, type)) {
    inputTextField->setText(field->value_or(""));
    inputTextField->keyboardType = type == 0   ? platform::ui::KeyboardType::EmailAddress
                                   : type == 1 ? platform::ui::KeyboardType::NumberPad
                                   : type == 5 ? platform::ui::KeyboardType::Default
                                               : platform::ui::KeyboardType::NumbersAndPunctuation;
  }
  view()->addSubview(inputTextField);
  // The error label sits small behind the field, centred on it.
  errorMessageLabel = std::make_shared<platform::ui::Label>(Rect(10, 20, w - 20, 20));
  errorMessageLabel->font = platform::ui::Font::fontWithName("Avenir-Light", 15);
  errorMessageLabel->textColor = platform::ui::Color::rgb255(255, 0, 0);
  errorMessageLabel->textAlignment = platform::ui::TextAlignment::Center;
  // The field spans y 20 to 60, so its centre is y 40; the label was created with its centre at y
  // 30 and moves there. errorRestY returns the same point, so hiding ends where showing began.
  errorMessageLabel->setCenter(inputTextField->center());
  // Scale, alpha and hidden start as hideError leaves them, so the first message animates like
  // later ones.
  errorMessageLabel->transform = platform::ui::AffineTransform::scale(kErrorHiddenScale, kErrorHiddenScale);
  errorMessageLabel->alpha = 0;
  errorMessageLabel->hidden = true;
  view()->insertSubviewBelowSubview(errorMessageLabel, inputTextField.get());
  progressHUD = std::make_shared<platform::ui::ProgressHUD>(*view());
  progressHUD->labelText = "正在提交";
  // The HUD stays in the view after hiding, so a second save can show the same object again.
  progressHUD->removeFromSuperViewOnHide = false;
  progressHUD->hidden = true;
  view()->addSubview(progressHUD);
  if (auto* nav = navigationController()) nav->navigationBar().tintColor = platform::ui::Color::white();
  saveButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 44, 30));
  // The same picture in both states; the button keeps a size of its own
  // where the bundle lacks the picture, so that it can still be pressed.
  saveButton->setImage(platform::ui::Image::pictureNamed("btn_save_white.png"));
  saveButton->setImage(platform::ui::Image::pictureNamed("btn_save_white.png"), platform::ui::kStateHighlighted);
  saveButton->accessibilityLabel = "保存";
  saveButton->addTarget([this](platform::ui::Control&) { save(); }, platform::ui::kTouchUpInside);
  // Save starts disabled even when the field is filled from the account; a successful checkInput
  // enables it.
  saveButton->setEnabled(false);
  navigationItem().rightBarButtonItems = {platform::ui::BarButtonItem::withCustomView(saveButton)};
  // A touch outside the field ends editing and checks the text.
  auto outside = std::make_shared<platform::ui::TapGestureRecognizer>([this](platform::ui::GestureRecognizer&) {
    if (inputTextField->isFirstResponder()) inputTextField->resignFirstResponder();
    checkInput();
  });
  // A tap on the field itself is the field's (it starts editing there).
  outside->shouldReceiveTouch = [this](platform::ui::GestureRecognizer&, const platform::ui::Touch& t) {
    // The touch may land on a view inside the field, so the whole chain of superviews is searched
    // for it.
    for (const platform::ui::View* v = t.view; v; v = v->superview()) {
      if (v == inputTextField.get()) return false;
    }
    return true;
  };
  view()->addGestureRecognizer(outside);
}

double OfficeMeModifyInfoViewController::errorRestY() const { return inputTextField->center().y; }

// One natural field height below the field's centre: with a centre at y 40 and a fitting height of
// 22, the label settles at y 62.
double OfficeMeModifyInfoViewController::errorShownY() const {
  return inputTextField->center().y + inputTextField->sizeThatFits({0, 0}).height;
}

// Makes the label visible, springs it to full size and down to errorShownY, then schedules
// hideError. Calling it again while a message is showing replaces the text and restarts the
// waiting time.
void OfficeMeModifyInfoViewController::showError(const std::string& message) {
  using utils::AnimatableProperty;
  using utils::PropertyAnimation;
  errorMessageLabel->text = message;
  errorMessageLabel->hidden = false;
  errorMessageLabel->alpha = 1;
  utils::addAnimationForKey(*errorMessageLabel,
                            PropertyAnimation::spring(AnimatableProperty::LayerScaleXY, 1, kErrorScaleBounciness),
                            "labelScaleAnimation");
  utils::addAnimationForKey(
      *errorMessageLabel,
      PropertyAnimation::spring(AnimatableProperty::LayerPositionY, errorShownY(), kErrorDropBounciness),
      "layerPositionAnimation");
  // Without this, the timer of an earlier message would hide the new one too soon.
  hideError_.cancel();
  std::weak_ptr<ViewController> weak = weak_from_this();
  hideError_ = platform::RunLoop::main().performAfterDelay(office::millisOf(kErrorShownSeconds), [weak] {
    if (auto self = std::static_pointer_cast<OfficeMeModifyInfoViewController>(weak.lock())) self->hideError();
  });
}

// Shrinks the label and moves it back to its resting place; the end of the move, not of the
// shrinking, makes it invisible.
void OfficeMeModifyInfoViewController::hideError() {
  using utils::AnimatableProperty;
  using utils::PropertyAnimation;
  utils::addAnimationForKey(*errorMessageLabel,
                            PropertyAnimation::basic(AnimatableProperty::LayerScaleXY, kErrorHiddenScale),
                            "layerScaleAnimation");
  auto drop = PropertyAnimation::basic(AnimatableProperty::LayerPositionY, errorRestY());
  std::weak_ptr<platform::ui::View> label = errorMessageLabel;
  // Back behind the field, the label is out of sight; a message shown
  // meanwhile replaced this animation and keeps it.
  drop->completionBlock = [label](bool finished) {
    // An animation that was replaced reports finished as false, and the label then stays visible
    // for the newer message.
    if (auto l = label.lock(); l && finished) {
      l->alpha = 0;
      l->hidden = true;
    }
  };
  utils::addAnimationForKey(*errorMessageLabel, drop, "layerPositionAnimation");
}

void OfficeMeModifyInfoViewController::saveEnded() {
  if (progressHUD) progressHUD->hide(true);
}

bool OfficeMeModifyInfoViewController::checkInput() {
  // Returns before the button is touched, so for a kind without a field Save keeps its initial
  // disabled state.
  if (!fieldOf(*REZAAccountManager::sharedInstance().account(), type)) return false;
  const std::string& text = inputTextField->text();
  bool ok = false;
  if (text.empty()) {
    ok = false;
  } else if (!matchesRule(type, text)) {
    // Text that is not empty satisfies kind 5, so the test guards against showing an empty
    // message.
    if (type != 5) showError(ruleMessage(type));
  } else {
    ok = true;
  }
  saveButton->setEnabled(ok);
  return ok;
}

bool OfficeMeModifyInfoViewController::textFieldShouldReturn(platform::ui::TextField&) {
  checkInput();
  return true;
}

void OfficeMeModifyInfoViewController::save() {
  // The text may have changed since Save was enabled, so it is checked again before anything is
  // sent.
  if (!checkInput()) return;
  const auto& a = *REZAAccountManager::sharedInstance().account();
  const std::string text = inputTextField->text();
  // Takes the typed text for the kind being edited and the account's value for the rest. With type
  // 3, the landline is the new text while e-mail, mobile, fax and address go out as stored, so the
  // request carries a full record.
  auto pick = [&](int kind, const REZAAccount::Text& current) { return kind == type ? text : current.value_or(""); };
  serverUserUpdateProfileApi->setParamList(
      "setParamListWithUserid:nick:mail:phone:telphone:fax:address:",
      {a.userid.value_or(""), a.name.value_or(""), pick(0, a.email), pick(1, a.mobile), pick(3, a.tel),
       pick(4, a.fax), pick(5, a.address)});
  progressHUD->hidden = false;
  // The HUD was added in viewDidLoad, so it is raised above anything added to the view since.
  view()->bringSubviewToFront(progressHUD.get());
  progressHUD->show(true);
  QZRestClient::execute(serverUserUpdateProfileApi);
}

void OfficeMeModifyInfoViewController::serverApi_FinishedSuccessed(ServerApi* api, const ServerResult&) {
  // Answers to requests other than this page's own are ignored, here and in both failure
  // callbacks.
  if (api != serverUserUpdateProfileApi.get()) return;
  saveEnded();
  shell::Hud::showWarningWithText("保存成功");
  if (auto* field = fieldOf(*REZAAccountManager::sharedInstance().account(), type)) *field = inputTextField->text();
  // Posted after the account has changed, because the me page's observer redraws its header from
  // the account at once.
  platform::NotificationCenter::defaultCenter().post("RefreshUserInfoData");
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The account and the typed text stay as they are and the page remains open, so the user can press
// Save again.
void OfficeMeModifyInfoViewController::serverApi_FinishedFailed(ServerApi* api, const ServerResult&) {
  if (api != serverUserUpdateProfileApi.get()) return;
  saveEnded();
  shell::Hud::showWarningWithText("保存失败");
}

void OfficeMeModifyInfoViewController::serverApi_RequestFailed(ServerApi* api, const networks::RequestError&) {
  if (api != serverUserUpdateProfileApi.get()) return;
  saveEnded();
  shell::Hud::showWarningWithText("保存失败");
}
