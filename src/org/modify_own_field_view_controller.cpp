/*
 * Edits one of the user's own text values and saves it on the server before the local database.
 * The base class fills the field on appearing, passes each edit to the subclass's allowsChange,
 * and on save runs refuseOnSave before sending the request. The answer arrives later through an
 * observer that lives only while the screen is shown; waiting_ and late_ decide whether it still
 * counts. Once accepted, the value in sent_ goes to the subclass's store and the screen closes.
 * The subclasses supply the limits, the field type and the database column.
 */
#include "org/modify_own_field_view_controller.h"

#include <algorithm>

#include "org/own_info_change.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/utf16.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

void plainAlert(const std::string& title, const std::string& message) {
  AlertView::make(title, message, nullptr, "确定")->show();
}

// The request carries at most 50 bytes of the value: a longer one is
// refused as a whole, so no character is ever cut in two.
bool fitsTheRequest(const std::string& text) { return text.size() <= conn::kModifyUserInfoValueBytes; }

}  // namespace

// The observer's callback captures this, so it must be gone before the object is, even if the
// screen never got to viewDidDisappear.
modifyOwnFieldViewController::~modifyOwnFieldViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void modifyOwnFieldViewController::tooLongAlert(const std::string& key) {
  AlertView::make(util::ui::appName(), util::ui::localized(key), nullptr, util::ui::localized("confirm"))->show();
}

void modifyOwnFieldViewController::viewDidLoad() {
  if (plainBackground()) {
    UIAdapterUtil::setBackGroundColorOfController(*this);
  } else {
    view()->backgroundColor = Color::rgb255(235, 240, 244);
  }
  UIAdapterUtil::processController(*this);
  // The two callbacks are the back and save actions of the editor; both capture this.
  input_field_ = org::addOwnFieldEditor(*this, [this] { backButtonPressed(); }, [this] { addButtonPressed(); });
  input_field_->keyboardType = keyboardType();
  // Every field offers its clear button while it is edited.
  input_field_->clearButtonMode = TextFieldViewMode::WhileEditing;
  input_field_->placeholder = placeholder();
  input_field_->delegate = this;
}

void modifyOwnFieldViewController::viewWillAppear(bool /*animated*/) {
  // Each appearance starts again from the old value, so text left unsaved from an earlier one is
  // replaced.
  input_field_->setText(oldValue());
  org::observeOwnInfoAnswers(this, [this](org::OwnInfoAnswer answer) { handleAnswer(answer); });
}

void modifyOwnFieldViewController::viewDidAppear(bool /*animated*/) { input_field_->becomeFirstResponder(); }

void modifyOwnFieldViewController::viewDidDisappear(bool /*animated*/) {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // The loading view is shared by the whole app, so it is taken down only if this screen's request
  // put it up. Clearing both flags also makes an answer from this visit count for nothing if the
  // screen appears again.
  if (waiting_) KRVLoadingView::currentIndicator().hiddenForcibly(true);
  waiting_ = false;
  late_ = false;
}

bool modifyOwnFieldViewController::textFieldShouldChangeCharactersInRangeReplacementString(
    TextField& field, TextRange range, const std::string& replacement) {
  return allowsChange(field.text(), range, replacement);
}

void modifyOwnFieldViewController::backButtonPressed() {
  // The keyboard is dismissed before the screen is popped.
  input_field_->resignFirstResponder();
  if (navigationController()) navigationController()->popViewControllerAnimated(true);
}

void modifyOwnFieldViewController::addButtonPressed() {
  const std::string text = input_field_->text();
  if (text.empty()) return plainAlert("不能为空", "");
  // The subclass has already shown its own message when this is true.
  if (refuseOnSave(text)) return;
  // A screen without a field to change (a telephone screen of an unknown
  // number) saves nothing, not even an unchanged value.
  const int field = fieldType();
  if (field == 0) return;
  // An unchanged value needs no request and simply closes the screen.
  if (text == oldValue()) return backButtonPressed();
  if (endsEditingBeforeRequest()) input_field_->resignFirstResponder();
  UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
  auto c = conn::getConn();
  // No connection and a request that could not be sent end alike: the loading view goes, the user
  // is told, and the screen stays open with the text for another try.
  if (!c || !c->modifyUserInfoAndNewValue(field, text)) {
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    plainAlert(util::ui::appName(), "请求失败，请稍候再试");
    return;
  }
  // Kept apart from the field, which can still change while the request is under way; what gets
  // stored is what the server accepted.
  sent_ = text;
  waiting_ = true;
  late_ = false;
}

void modifyOwnFieldViewController::handleAnswer(org::OwnInfoAnswer answer) {
  // After a timeout the server may still take the value: its late
  // acceptance, while the screen is shown, is stored like a timely one.
  if (!waiting_ && !(late_ && answer == org::OwnInfoAnswer::Accepted)) return;
  waiting_ = false;
  late_ = answer == org::OwnInfoAnswer::TimedOut;
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  if (answer == org::OwnInfoAnswer::Accepted) {
    // The owner's id comes from the connection; without one the screen closes but nothing is
    // stored locally.
    if (auto c = conn::getConn()) store(sent_, c->userId.get());
    backButtonPressed();
  } else if (answer == org::OwnInfoAnswer::Refused) {
    plainAlert("提示", "修改失败");
  } else {
    plainAlert(util::ui::appName(), "通讯超时");
  }
}

// --- position ---

bool modifyPositionViewController::allowsChange(const std::string& current, TextRange,
                                                const std::string& replacement) const {
  // Looks at the text before the change, so at exactly 255 one more insertion passes and the next
  // is stopped. Deletions pass at any length, or an overlong text could not be shortened. The save
  // check catches the excess.
  return replacement.empty() || StringUtil::lenghtWithString(current) <= kMaxUnits;
}

bool modifyPositionViewController::refuseOnSave(const std::string& text) {
  // The byte limit is usually reached first: 16 common Chinese characters take 48 bytes in UTF-8
  // and pass, 17 take 51 and are refused.
  if (StringUtil::lenghtWithString(text) > kMaxUnits || !fitsTheRequest(text)) {
    showAlertIfPostTooLong();
    return true;
  }
  return false;
}

void modifyPositionViewController::store(const std::string& text, const std::string& ownId) const {
  if (auto db = OrvixDAO::getDatabase()) db->updateUserPosition(text, ownId);
}

// --- e-mail address ---

bool modifyMailViewController::allowsChange(const std::string& current, TextRange,
                                            const std::string& replacement) const {
  // Same rule as for the position, with 64 as the limit.
  return replacement.empty() || StringUtil::lenghtWithString(current) <= kMaxUnits;
}

bool modifyMailViewController::refuseOnSave(const std::string& text) {
  if (StringUtil::lenghtWithString(text) > kMaxUnits || !fitsTheRequest(text)) {
    showAlertIfEmailAddressTooLong();
    return true;
  }
  return false;
}

void modifyMailViewController::store(const std::string& text, const std::string& ownId) const {
  if (auto db = OrvixDAO::getDatabase()) db->updateUserMail(text, ownId);
}

// --- telephone numbers ---

void modifyTelephoneViewController::viewWillAppear(bool animated) {
  static const char* const kTitles[] = {"modifyMobile_title", "modifyTelephone_title", "modifyHome_title",
                                        "modifyEmc_title"};
  // A type outside 0 to 3 keeps the title it had.
  if (modify_type_ >= 0 && modify_type_ <= 3) setTitle(util::ui::localized(kTitles[modify_type_]));
  modifyOwnFieldViewController::viewWillAppear(animated);
}

bool modifyTelephoneViewController::allowsChange(const std::string& current, TextRange range,
                                                 const std::string& replacement) const {
  const size_t length = utf16Length(current);
  // Clamped to the text's end so the unsigned subtraction cannot wrap. With 11 units and a range
  // of 5 from unit 9, only 2 are replaced; inserting 3 gives 11 - 2 + 3 = 12, too long for a
  // mobile number.
  const size_t replaced = std::min(range.length, length - std::min(range.location, length));
  return length - replaced + utf16Length(replacement) <= maxUnits();
}

bool modifyTelephoneViewController::refuseOnSave(const std::string& text) {
  // The mobile number's 11 units are checked again here; the other types only have to fit the
  // request.
  if ((modify_type_ == 0 && utf16Length(text) > 11) || !fitsTheRequest(text)) {
    plainAlert("长度超出范围", "");
    return true;
  }
  return false;
}

int modifyTelephoneViewController::fieldType() const {
  // Indexed by modify_type_ like the titles. The 0 for an unknown type makes addButtonPressed stop
  // before anything is sent.
  static const int kFields[] = {5, 4, 10, 11};
  return modify_type_ >= 0 && modify_type_ <= 3 ? kFields[modify_type_] : 0;
}

void modifyTelephoneViewController::store(const std::string& text, const std::string& ownId) const {
  auto db = OrvixDAO::getDatabase();
  if (!db) return;
  // The cases must follow the same order as kFields, or an accepted number would land in another
  // number's column.
  switch (modify_type_) {
    case 0: db->updateUserMobile(text, ownId); break;
    case 1: db->updateUserTelephone(text, ownId); break;
    case 2: db->updateUserHomeTel(text, ownId); break;
    case 3: db->updateUserEmergencyTel(text, ownId); break;
    default: break;
  }
}
