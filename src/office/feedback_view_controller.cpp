/*
 * Builds a feedback form, checks what was typed and sends it, with two pages that differ in
 * request and extras. submitFeedback runs checkInput, sets isSending and calls the page's own
 * sendRequest; the serverApi callbacks then clear the flag and end in succeeded or failed. The
 * text survives a failure and is emptied on success. On short phones the container holding the
 * fields slides up while a covered field is edited, and tempRect keeps the frame it returns to.
 * One page adds device facts and a filled-in address, the other closes itself after success.
 */
#include "office/feedback_view_controller.h"

#include <algorithm>

#include "NetWorks/qz_rest_client.h"
#include "Utils/string_helpers.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/animation.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "shell/app_config.h"
#include "shell/hud.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_texts.h"

namespace {
using platform::ui::Rect;
const platform::ui::Color kFeedbackTextColor = platform::ui::Color::rgb255(0x54, 0x5c, 0x69);

// Also true for an empty text, where the search finds nothing either. Spaces and tabs are the
// characters that count as blank.
bool onlyBlanks(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }
}  // namespace

FeedbackFormViewController::~FeedbackFormViewController() {
  // Stops a request still under way, since the form that would take its answer is going.
  if (feedbackApi) feedbackApi->cancelRequest();
}

void FeedbackFormViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  QZViewController::setTitle(shell::localizedText("Feedback"));
  const double w = view()->bounds().width();
  // The fields and buttons all sit in this container, so sliding it moves them together and keeps
  // their distances.
  contentView = std::make_shared<platform::ui::View>(Rect(0, 0, w, 360));
  view()->addSubview(contentView);
  feedbackTextView = std::make_shared<platform::ui::TextView>(Rect(10, 10, w - 20, 150));
  feedbackTextView->delegate = this;
  feedbackTextView->backgroundColor = platform::ui::Color::white();
  feedbackTextView->accessibilityLabel = "反馈内容";
  placeHolderLabel = std::make_shared<platform::ui::Label>(Rect(16, 16, w - 40, 20));
  placeHolderLabel->text = "请输入您的意见和建议";
  placeHolderLabel->textColor = platform::ui::Color::rgb255(0xb3, 0xb3, 0xb3);
  placeHolderLabel->font = platform::ui::Font::systemFont(14);
  wordNumLabel = std::make_shared<platform::ui::Label>(Rect(w - 110, 162, 100, 18));
  wordNumLabel->textAlignment = platform::ui::TextAlignment::Right;
  wordNumLabel->font = platform::ui::Font::systemFont(12);
  wordNumLabel->textColor = platform::ui::Color::rgb255(0xb3, 0xb3, 0xb3);
  wordNumLabel->text = counterText(0);
  // Under the text, across from the counter: empties what was written.
  clearButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(10, 160, 60, 22));
  clearButton->setTitle(shell::localizedText("feedback_clear"));
  clearButton->setTitleColor(platform::ui::Color::rgb255(0x1e, 0x3f, 0x7e));
  clearButton->addTarget([this](platform::ui::Control&) { clearFeedBack(); }, platform::ui::kTouchUpInside);
  contactTextField = std::make_shared<platform::ui::TextField>(Rect(10, 186, w - 20, 36));
  contactTextField->placeholder = "请输入您的邮箱";
  contactTextField->delegate = this;
  contactTextField->clearButtonMode = platform::ui::TextFieldViewMode::WhileEditing;
  contactTextField->backgroundColor = platform::ui::Color::white();
  contactTextField->accessibilityLabel = "邮箱";
  submitButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(10, 236, w - 20, 42));
  submitButton->setBackgroundImage(platform::ui::Image::pictureNamed("btn_login_default"));
  submitButton->setTitle(shell::localizedText("Submit"));
  submitButton->addTarget([this](platform::ui::Control&) { submitFeedback(); }, platform::ui::kTouchUpInside);
  // Order matters: the placeholder is added after the text view it overlaps, so it is drawn above
  // it.
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::ui::View>>{
           feedbackTextView, placeHolderLabel, wordNumLabel, clearButton, contactTextField, submitButton}) {
    contentView->addSubview(v);
  }
  tempRect = contentView->frame();
  // A tap on the form outside its fields and buttons puts the keyboard away.
  auto tap = std::make_shared<platform::ui::TapGestureRecognizer>(
      [this](platform::ui::GestureRecognizer&) { HiddenKeyBoard(); });
  // Touches that land on a child view are left to that child, so the buttons and fields keep their
  // own taps.
  tap->shouldReceiveTouch = [](platform::ui::GestureRecognizer& g, const platform::ui::Touch& t) {
    return t.view == g.view();
  };
  contentView->addGestureRecognizer(tap);
  progressHUD = std::make_shared<platform::ui::ProgressHUD>(*view());
  progressHUD->labelText = "正在提交";
  // The one HUD is shown again for later submissions, so hiding must not take it out of the view.
  // It is added to the page's view rather than to the container and does not slide with the form.
  progressHUD->removeFromSuperViewOnHide = false;
  progressHUD->hidden = true;
  view()->addSubview(progressHUD);
}

// The height is compared for equality, so the form slides on phones of exactly this height and
// stays put on tablets and other phones.
bool FeedbackFormViewController::isShortPhone() {
  return !platform::ui::Device::current().isTablet() &&
         platform::ui::Screen::height() == platform::ui::Screen::kShortHeightPoints;
}

// There is no separate flag: a negative y is what marks the container as raised, as it rests at y
// 0.
bool FeedbackFormViewController::isRaised() const { return contentView->frame().origin.y < 0; }

// Moves the container so that the edited view lies no lower than `top`. With a top of 100, the
// contact field at y 186 needs a container y of 100 - 186 = -86, which puts the field at 100. A
// view already at or above `top` needs no shift, so a raised container goes back down.
void FeedbackFormViewController::raiseForView(const platform::ui::View& edited, double top) {
  if (!isShortPhone()) return;
  // The view's place in the container decides; the container then moves so
  // that the view lies `top` points from the page's top.
  const double within = edited.frame().origin.y;
  if (within > top) {
    // The frame is saved only while at rest. Saving it when already raised would make bringBack
    // return to the raised place.
    if (!isRaised()) tempRect = contentView->frame();
    const Rect f = contentView->frame();
    const Rect raised(f.origin.x, top - within, f.width(), f.height());
    // The animation holds the container weakly and the frame by value, so it neither keeps the
    // view alive nor reaches into the page.
    std::weak_ptr<platform::ui::View> weak = contentView;
    platform::ui::animateWithDuration(kSlideSeconds, [weak, raised] {
      if (auto v = weak.lock()) v->setFrame(raised);
    });
  } else if (isRaised()) {
    bringBack();
  }
}

// Does nothing when the form is at rest, so callers need not check first.
void FeedbackFormViewController::bringBack() {
  if (!isRaised()) return;
  const Rect back = tempRect;
  std::weak_ptr<platform::ui::View> weak = contentView;
  platform::ui::animateWithDuration(kSlideSeconds, [weak, back] {
    if (auto v = weak.lock()) v->setFrame(back);
  });
}

// For example, 12 units with a limit of 200 give "12/200".
std::string FeedbackFormViewController::counterText(size_t length) const {
  return std::to_string(length) + "/" + std::to_string(limit());
}

// "^[A-Za-z0-9.@_]+$", checked in one pass: the library's regular
// expressions recurse once per character and a long paste overflowed the
// stack.
bool FeedbackFormViewController::letterFromString(const std::string& text) {
  // An empty text fails, as the pattern asks for at least one character. A caller that wants to
  // allow deletions has to test for empty text itself.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '@' ||
           c == '_';
  });
}

bool FeedbackFormViewController::isValidateEmail(const std::string& text) { return utils::isValidEMail(text); }

// Returns the message to show, or an empty string when the input may be sent. The text is judged
// before the address. An empty address passes if the page does not require one, but a non-empty
// one must be well formed: a good text with the address "abc" is refused for its format.
std::string FeedbackFormViewController::checkInput(const std::string& text, const std::string& email) const {
  if (onlyBlanks(text)) return "输入内容不可为空或全为空格";
  if (email.empty()) return contactRequired() ? "邮箱不能为空" : "";
  if (!isValidateEmail(email)) return "邮箱格式不正确";
  return "";
}

void FeedbackFormViewController::submitFeedback() {
  if (isSending) return;  // one feedback at a time
  const std::string text = feedbackTextView->text();
  const std::string email = contactTextField->text();
  const std::string refused = checkInput(text, email);
  if (!refused.empty()) {
    shell::Hud::showWarningWithText(refused);
    return;
  }
  HiddenKeyBoard();
  // Set before the request goes out, so that another tap is turned away at the top until an answer
  // callback clears it.
  isSending = true;
  sendRequest(text, email);
  progressHUD->hidden = false;
  progressHUD->show(true);
  if (isShortPhone()) {
    std::weak_ptr<platform::ui::View> weak = contentView;
    platform::ui::animateWithDuration(kSlideSeconds, [weak] {
      // Puts the container at the page's origin with its size unchanged, whatever frame was saved
      // before.
      if (auto v = weak.lock()) v->setFrame(Rect(0, 0, v->frame().width(), v->frame().height()));
    });
  }
}

// Text, counter and placeholder are reset together, without relying on textViewDidChange for the
// last two. The contact address is kept.
void FeedbackFormViewController::resetText() {
  feedbackTextView->setText("");
  wordNumLabel->text = counterText(0);
  placeHolderLabel->hidden = false;
}

void FeedbackFormViewController::clearFeedBack() {
  resetText();
  feedbackTextView->resignFirstResponder();
}

// Lowers the form and takes the focus from whichever field has it. Used by the tap on the form, by
// submitting and before leaving for another page.
void FeedbackFormViewController::HiddenKeyBoard() {
  bringBack();
  if (feedbackTextView->isFirstResponder()) feedbackTextView->resignFirstResponder();
  if (contactTextField->isFirstResponder()) contactTextField->resignFirstResponder();
}

void FeedbackFormViewController::textViewDidBeginEditing(platform::ui::TextView& tv) {
  placeHolderLabel->hidden = true;
  // A page can choose to raise the form for the text view as well. If it does not, coming here
  // from the raised contact field has to lower the form, or the text view would stay pushed up.
  if (raisesForTextView()) {
    raiseForView(tv, kTextViewTopPoints);
  } else if (isShortPhone()) {
    bringBack();
  }
}

void FeedbackFormViewController::textFieldDidBeginEditing(platform::ui::TextField& field) {
  if (&field == contactTextField.get()) raiseForView(field, kContactFieldTopPoints);
}

void FeedbackFormViewController::textViewDidEndEditing(platform::ui::TextView& tv) {
  // The placeholder was hidden when editing began, so it returns only if nothing was written.
  if (tv.text().empty()) placeHolderLabel->hidden = false;
}

void FeedbackFormViewController::textViewDidChange(platform::ui::TextView& tv) {
  // The length is in UTF-16 units, the same measure the limit check uses: "你好" counts 2, and so
  // does a single emoji outside the basic plane.
  wordNumLabel->text = counterText(utils::utf16Length(tv.text()));
  // Deleting everything while still editing keeps the placeholder hidden; it comes back when
  // editing ends.
  placeHolderLabel->hidden = !tv.text().empty() || tv.isFirstResponder();
}

bool FeedbackFormViewController::textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& tv,
                                                                                platform::ui::TextRange range,
                                                                                const std::string& text) {
  // Return on its own moves on to the contact field instead of adding a line break.
  if (text == "\n") {
    tv.resignFirstResponder();
    contactTextField->becomeFirstResponder();
    return false;
  }
  const size_t now = utils::utf16Length(tv.text());
  // Capped at the current length, because the subtraction below is unsigned and would wrap round
  // if the range were longer than the text.
  const size_t removed = std::min(range.length, now);
  // Length after the edit. With 198 units, 3 of them selected and 6 pasted, it is 198 - 3 + 6 =
  // 201, which a limit of 200 refuses. An empty replacement is let through whatever the length, so
  // deleting stays possible.
  const size_t after = now - removed + utils::utf16Length(text);
  // A paste that would pass the limit is refused whole, never cut.
  return after <= limit() || text.empty();
}

bool FeedbackFormViewController::textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField&,
                                                                                         platform::ui::TextRange,
                                                                                         const std::string& text) {
  // A deletion arrives as empty text, which letterFromString would reject, so it is allowed first.
  return text.empty() || letterFromString(text);
}

bool FeedbackFormViewController::textFieldShouldReturn(platform::ui::TextField& field) {
  bringBack();
  field.resignFirstResponder();
  // Return in the contact field also submits. The focus is given up beforehand, so the keyboard is
  // away even if the input is refused.
  if (&field == contactTextField.get()) submitFeedback();
  return true;
}

void FeedbackFormViewController::succeeded() {
  if (progressHUD) progressHUD->hide(true);
  // Taken by the server: now the form is emptied for the next one.
  resetText();
  shell::Hud::showWarningWithText("反馈成功");
}

// Shared end for a refusal by the server and for a request that did not get through. Clearing
// isSending lets the user submit again.
void FeedbackFormViewController::failed(const std::string& message) {
  isSending = false;
  if (progressHUD) progressHUD->hide(true);
  // The text stays in the form, to send again.
  shell::Hud::showWarningWithText(message.empty() ? "反馈失败" : message);
}

void FeedbackFormViewController::serverApi_FinishedSuccessed(ServerApi* api, const ServerResult&) {
  // Only the current request counts; an answer from one that has since been replaced must not
  // unlock or empty the form.
  if (!feedbackApi || api != feedbackApi.get()) return;
  // Cleared here and not in succeeded, so a page that overrides succeeded need not take care of
  // the flag.
  isSending = false;
  succeeded();
}

void FeedbackFormViewController::serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) {
  if (!feedbackApi || api != feedbackApi.get()) return;
  std::string msg;
  // The message is used only if the answer is an object with a textual "msg". Anything else leaves
  // it empty, and failed then shows its general text.
  if (result.dic && result.dic->is_object() && result.dic->contains("msg") && (*result.dic)["msg"].is_string()) {
    msg = (*result.dic)["msg"].get<std::string>();
  }
  failed(msg);
}

void FeedbackFormViewController::serverApi_RequestFailed(ServerApi* api, const networks::RequestError&) {
  if (!feedbackApi || api != feedbackApi.get()) return;
  // No server message exists in this case, so the empty text selects the general one.
  failed("");
}

void ServiceFeedbackViewController::viewDidLoad() {
  // Must come first, as it creates the container and the fields that are used below.
  FeedbackFormViewController::viewDidLoad();
  const double w = view()->bounds().width();
  auto button = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 44, 30));
  button->setImage(platform::ui::Image::pictureNamed("barbuttonitem_myfeedback_default"));
  button->setImage(platform::ui::Image::pictureNamed("barbuttonitem_myfeedback_select"), platform::ui::kStateHighlighted);
  button->accessibilityLabel = shell::localizedText("My Feedback");
  button->addTarget([this](platform::ui::Control&) { myFeedback(); }, platform::ui::kTouchUpInside);
  navigationItem().rightBarButtonItems = {platform::ui::BarButtonItem::withCustomView(button)};
  // Fills in the account's address, or leaves the field empty if there is none; the user can still
  // change it.
  contactTextField->setText(REZAAccountManager::sharedInstance().account()->email.value_or(""));
  feedbackTextView->textColor = kFeedbackTextColor;
  contactTextField->textColor = kFeedbackTextColor;
  auto fact = [&](double y) {
    auto l = std::make_shared<platform::ui::Label>(Rect(12, y, w - 24, 18));
    l->font = platform::ui::Font::systemFont(12);
    l->textColor = platform::ui::Color::rgb255(0x3e, 0x41, 0x43);
    contentView->addSubview(l);
    return l;
  };
  // The three lines fit between the submit button, which ends at 236 + 42 = 278, and the
  // container's lower edge at 360; the last one ends at 330 + 18 = 348.
  deviceLabel = fact(290);
  systemLabel = fact(310);
  versionLabel = fact(330);
  deviceInfo();
}

void ServiceFeedbackViewController::deviceInfo() {
  auto& facts = AppConfig::sharedInstance();
  deviceLabel->text = "设备:" + facts.platformString();
  systemLabel->text = "系统:" + facts.systemVersion();
  versionLabel->text = "客户端版本:" + facts.stringClientVersion() + " Beta";
}

void ServiceFeedbackViewController::myFeedback() {
  HiddenKeyBoard();
  if (auto nav = navigator()) nav->openURLWithQuery("vivuruza://MyFeedbackViewController", nlohmann::json{{"title", ""}});
}

void ServiceFeedbackViewController::sendRequest(const std::string& text, const std::string& email) {
  // The request gets only a weak pointer to the page. shared_from_this needs the page to be owned
  // by a shared_ptr already.
  std::weak_ptr<ServerApiDelegate> delegate = std::static_pointer_cast<FeedbackFormViewController>(shared_from_this());
  // Stored before the request is executed, because the callbacks compare the answering request
  // with this pointer.
  feedbackApi = PortalApi::make("ServerServiceFeedbackApi", delegate);
  auto& facts = AppConfig::sharedInstance();
  // The values go by position and must follow the names in the first argument: user id, email,
  // content, client type, system, version.
  feedbackApi->setParamList("setParamListWithUserid:email:content:clienttype:clientsystem:clientversion:",
                            {REZAAccountManager::sharedInstance().account()->userid.value_or(""), email, text, "0",
                             facts.systemVersion(), facts.stringClientVersion()});
  QZRestClient::execute(feedbackApi);
}

void FeedbackViewController::sendRequest(const std::string& text, const std::string& email) {
  std::weak_ptr<ServerApiDelegate> delegate = std::static_pointer_cast<FeedbackFormViewController>(shared_from_this());
  feedbackApi = PortalApi::make("ServerFeedBackApi", delegate);
  const auto& account = *REZAAccountManager::sharedInstance().account();
  // Signed out, no user is named.
  const networks::Arg user = account.isLogin() ? networks::Arg(account.userid) : networks::Arg(std::nullopt);
  // Three names here, so three values in the same order; the device facts are not part of this
  // request.
  feedbackApi->setParamList("setParamListWithUserid:email:content:", {user, email, text});
  QZRestClient::execute(feedbackApi);
}

void FeedbackViewController::succeeded() {
  FeedbackFormViewController::succeeded();
  // Comes last, after the base class has used the form's views, because popping may release the
  // page.
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
