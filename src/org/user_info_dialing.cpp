// The profile card's calls and texts: the office phone's two numbers and
// their sheet, the mobile's sheet, and the dialing web views.
#include "org/user_info_view_controller.h"

#include "org/user_info_internal.h"
#include "platform/checked_numbers.h"
#include "platform/ui/application.h"
#include "session/session_log.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using namespace org::user_info;

namespace {

// Tell the shared click handler which of the two sheets was answered.
constexpr int kHomeTelSheetTag = 102, kMobileSheetTag = 101;

// A lone plus or minus passes isPureInt, so a number such as "010-1234" is scanned in one piece.
bool isNumberChar(char c) { return UserInfoViewController::isPureInt(std::string(1, c)); }

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

// Tests characters without converting them, so a number of any length passes without overflow. A
// sign is accepted at the start only.
bool UserInfoViewController::isPureInt(const std::string& text) {
  if (text == "+" || text == "-") return true;
  // A scanner's integer over the whole text: an optional sign, then digits.
  size_t i = text.empty() ? 0 : (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Takes at most two numbers. "010-1234;5678" becomes "010-1234 5678" and gives {"010-1234",
// "5678"}; whatever follows the second is dropped. Text that starts with some other character
// gives two empty parts.
std::pair<std::string, std::string> UserInfoViewController::splitHomeNumbers(const std::string& tel) {
  std::string text = StringUtil::trimString(tel);
  // The full-width separators take several bytes in UTF-8, so whole strings are replaced, not
  // single chars.
  for (const char* sep : {",", ";", "；", "，"}) text = replaceAll(text, sep, " ");
  session::logf("office phone: %s", text.c_str());
  size_t i = 0;
  while (i < text.size() && isNumberChar(text[i])) ++i;
  std::string first = text.substr(0, i);
  std::string rest = StringUtil::trimString(text.substr(i));
  size_t j = 0;
  while (j < rest.size() && isNumberChar(rest[j])) ++j;
  return {first, rest.substr(0, j)};
}

void UserInfoViewController::callHomeNumber(const std::string& tel) {
  auto [first, second] = splitHomeNumbers(tel);
  // The sheet later reports just a button index, so both numbers have to wait in members.
  number_str1_ = first;
  number_str2_ = second;
  // A single number is dialed at once, with no sheet to choose from.
  if (number_str2_.empty()) return callNumber(number_str1_);
  presentHomeTelSheetAnd(number_str1_, number_str2_);
}

void UserInfoViewController::presentHomeTelSheetAnd(const std::string& first, const std::string& second) {
  if (!emp_) return;
  sheet_ = ActionSheet::make(emp_->emp_name(), this, util::ui::localized("cancel"), "", {first, second});
  sheet_->tag = kHomeTelSheetTag;
  sheet_->showInView(view().get());
}

void UserInfoViewController::willPresentActionSheet(ActionSheet& sheet) {
  sheet.layerBackgroundColor = Color::rgb255(235, 240, 244);
}

// Needs emp_; a tapped row guarantees it, since rows() is empty without an employee.
void UserInfoViewController::presentSheet() {
  sheet_ = ActionSheet::make(emp_->emp_mobile(), this, util::ui::localized("cancel"), "",
                             {util::ui::localized("personinfo_call"), util::ui::localized("personinfo_message")});
  sheet_->tag = kMobileSheetTag;
  sheet_->showInView(view().get());
}

// Serves both sheets. For the office phone, 0 and 1 pick the stored numbers; for the mobile, 0
// calls and 1 opens a text. Other indexes, such as cancel, do nothing but let the sheet go.
void UserInfoViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
  session::logf("User Pressed Button %d", index);
  if (sheet.tag == kHomeTelSheetTag) {
    if (index == 0) callNumber(number_str1_);
    if (index == 1) callNumber(number_str2_);
  } else if (emp_ && index == 0) {
    callNumber(emp_->emp_mobile());
  } else if (emp_ && index == 1) {
    Application::shared().openURL("sms://" + emp_->emp_mobile());
  }
  // The answered sheet is let go.
  if (&sheet == sheet_.get()) sheet_.reset();
}

// The number is chosen by the leading digit of the title: 1 mobile, 2 office, 3 home, 4 emergency.
void UserInfoViewController::phoneActon(const std::string& buttonTitle) {
  if (!emp_) return;
  const int which = platform::leadingInteger<int>(buttonTitle, 0);
  std::string number;
  if (which == 1) number = emp_->emp_mobile();
  if (which == 2) number = emp_->emp_tel();
  if (which == 3) number = emp_->emp_hometel();
  if (which == 4) number = emp_->emp_emergencytel();
  // A new web view each time, kept until the next.
  button_dialer_ = std::make_shared<WebView>(Rect(0, 0, 0, 0));
  button_dialer_->loadRequest("tel:" + number);
}

void UserInfoViewController::boxActon() {
  if (!emp_) return;
  session::logf("-----boxActon----%s", emp_->emp_mobile().c_str());
  Application::shared().openURL("sms://" + emp_->emp_mobile());
}

void UserInfoViewController::callNumber(const std::string& number) {
  // Taken by reference, so a view made here fills the slot shared by the cards; a copy would be
  // lost on return.
  auto& view = sharedDialingWebView();
  if (!view) view = std::make_shared<WebView>(Rect(0, 0, 0, 0));
  view->loadRequest("tel:" + number);
}

// Null before the first callNumber and again after a card is destroyed, until the next call.
WebView* UserInfoViewController::dialingWebView() { return sharedDialingWebView().get(); }
