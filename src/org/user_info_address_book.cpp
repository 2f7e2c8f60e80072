// The profile card's saving into the device's address book: access asked
// for, an existing contact overwritten on request, or a new one made.
#include "org/user_info_view_controller.h"

#include <chrono>
#include <functional>

#include "platform/run_loop.h"
#include "platform/ui/navigation_controller.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// Seconds between showing the loading view and writing the contact.
constexpr double kSavingDelaySeconds = 0.5;
// Used twice: from the write to the success message, and from the message to its removal.
constexpr double kTipDelaySeconds = 1.0;

// The card for a delayed or cross-thread step, gone if it was closed.
std::weak_ptr<ViewController> weakCard(UserInfoViewController& card) { return card.weak_from_this(); }

// Gives null once the card is gone, so callers test the result. The cast holds because weakCard
// takes its pointer from a UserInfoViewController.
std::shared_ptr<UserInfoViewController> lockCard(const std::weak_ptr<ViewController>& weak) {
  return std::static_pointer_cast<UserInfoViewController>(weak.lock());
}

void afterSeconds(double seconds, std::function<void()> fn) {
  platform::RunLoop::main().performAfterDelay(
      std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(seconds)), std::move(fn));
}

}  // namespace

// The caller decides how the name is split: addNewContact passes it as the last name,
// insertAddressBook_start as the first name. Without an employee the contact comes back blank.
platform::DeviceContact UserInfoViewController::personOf(const std::string& firstName,
                                                         const std::string& lastName) const {
  platform::DeviceContact person;
  if (!emp_) return person;
  AvatarEmp a;
  a.emp_id = emp_->emp_id();
  a.emp_logo = emp_->emp_logo();
  a.emp_sex = emp_->emp_sex;
  // When there is no portrait or it can't be encoded, imageJpeg stays empty, which
  // insertAddressBook_start reads as "keep the old picture".
  if (auto logo = ImageUtil::getOnlineEmpLogo(a)) person.imageJpeg = logo->jpegData(1.0).value_or("");
  person.firstName = firstName;
  person.lastName = lastName;
  person.jobTitle = emp_->titleName();
  person.department = emp_->deptName();
  person.organization = emp_->empCode;
  // Empty numbers and addresses are left out, so the contact gets no blank entries.
  if (!emp_->emp_mobile().empty()) person.phones.emplace_back("手机", emp_->emp_mobile());
  if (!emp_->emp_tel().empty()) person.phones.emplace_back("办公", emp_->emp_tel());
  if (!emp_->emp_mail().empty()) person.emails.emplace_back("邮箱", emp_->emp_mail());
  return person;
}

// The body of the overwrite question, one "label:value" line per field. A field without a value
// keeps its line.
std::string UserInfoViewController::repeatMessage() const {
  if (!emp_) return {};
  const std::pair<const char*, std::string> pairs[] = {
      {"personInfo_name", emp_->emp_name()},       {"personInfo_department", emp_->deptName()},
      {"personInfo_position", emp_->titleName()},    {"personInfo_employee_id", emp_->empCode},
      {"personInfo_mobile", emp_->emp_mobile()},     {"personInfo_tel", emp_->emp_tel()},
      {"personInfo_Email", emp_->emp_mail()}};
  std::string text;
  // The line break goes in front of a line, and text is empty just for the first, so the message
  // neither starts nor ends with one.
  for (const auto& [key, value] : pairs) text += (text.empty() ? "" : "\n") + util::ui::localized(key) + ":" + value;
  return text;
}

// The mobile number is the sole key for a match; an employee without one counts as new. The store
// answers with an index, so 0 is a match and a negative value means none.
bool UserInfoViewController::checkIsRepeatPerson() const {
  if (!emp_ || emp_->emp_mobile().empty()) return false;
  return platform::ContactsStore::shared().firstWithPhone(emp_->emp_mobile()) >= 0;
}

// Settles access first, then branches: an unknown mobile opens the new-contact screen, a known one
// asks whether to overwrite. When access is still undecided, the work goes on in afterGranted
// instead.
void UserInfoViewController::savePersonBtnClick() {
  if (!emp_) return;
  auto& book = platform::ContactsStore::shared();
  switch (book.authorizationStatus()) {
    case platform::ContactsAuthorization::NotDetermined: {
      if (!book.canOpen()) return;
      // The card may be closed before the user answers, so the callback must not keep or use a
      // plain pointer to it.
      std::weak_ptr<ViewController> weak = weakCard(*this);
      // The answer comes on the address book's own thread.
      book.requestAccess([weak](bool granted) {
        if (!granted) return;
        // The card and its views belong to the main thread, so the answer is carried over before
        // the card is locked.
        platform::RunLoop::main().post([weak] {
          if (auto card = lockCard(weak)) card->afterGranted();
        });
      });
      return;
    }
    case platform::ContactsAuthorization::Denied:
      showCanNotAccessContacts();
      return;
    case platform::ContactsAuthorization::Restricted:
    case platform::ContactsAuthorization::Authorized:
      break;
  }
  if (!checkIsRepeatPerson()) return addNewContact();
  // Kept as a member so that the answer can be matched to this question and the destructor can
  // detach the delegate.
  repeat_alert_ = AlertView::make(util::ui::localized("personinfo_contact_already_exists"), repeatMessage(), this,
                                  util::ui::localized("personinfo_no"), {util::ui::localized("personinfo_yes")});
  repeat_alert_->show();
}

void UserInfoViewController::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
  if (&alert != repeat_alert_.get()) return;
  // This may release the last owner of the alert, so `alert` must not be used below; index is a
  // copy.
  repeat_alert_.reset();
  // Index 0 is the "no" button, 1 the "yes" that follows it.
  if (index == 1) insertOneRecord();
}

// Needs emp_ to be set, which savePersonBtnClick has checked.
void UserInfoViewController::addNewContact() {
  auto* nav = navigationController();
  if (!nav) return;
  auto screen = std::make_shared<NewPersonViewController>(personOf("", emp_->emp_name()));
  screen->newPersonViewDelegate = this;
  nav->presentViewController(std::make_shared<NavigationController>(screen), true);
}

// The contact is ignored: saved or cancelled, the screen is just closed.
void UserInfoViewController::newPersonViewControllerDidCompleteWithNewPerson(NewPersonViewController&,
                                                                             const platform::DeviceContact*) {
  if (auto* nav = navigationController()) nav->dismissViewControllerAnimated(true);
}

void UserInfoViewController::insertOneRecord() {
  // Checked again before writing, as savePersonBtnClick also lets the Restricted state through to
  // the question.
  if (platform::ContactsStore::shared().authorizationStatus() != platform::ContactsAuthorization::Authorized) {
    showCanNotAccessContacts();
    return;
  }
  // Starts a timed chain: with the card still open, the contact is written after 0.5 s, the
  // success message comes at about 1.5 s and the indicator goes at about 2.5 s.
  UserTipsUtil::showLoadingView(util::ui::localized("personinfo_saving_user_info"));
  std::weak_ptr<ViewController> weak = weakCard(*this);
  afterSeconds(kSavingDelaySeconds, [weak] {
    if (auto card = lockCard(weak)) card->insertAddressBook_start("");
  });
}

// Does the write itself. The match is looked up anew, so no index from before the question is
// relied on.
void UserInfoViewController::insertAddressBook_start(const std::string& lastName) {
  if (!emp_) return;
  auto& book = platform::ContactsStore::shared();
  // Without a mobile number -1 leads straight to adding a contact.
  const int found = emp_->emp_mobile().empty() ? -1 : book.firstWithPhone(emp_->emp_mobile());
  platform::DeviceContact person = personOf(emp_->emp_name(), lastName);
  if (found >= 0) {
    // The found contact keeps what the card does not write (its addresses,
    // say); its phones and mails are replaced as a whole.
    const auto all = book.contacts();
    // The list is fetched separately from the search, so the index is checked against it before
    // use; out of range, the card's own data stands in.
    platform::DeviceContact kept = static_cast<size_t>(found) < all.size() ? all[static_cast<size_t>(found)] : person;
    // The old picture is replaced when there is a new one, and its PNG form is cleared so that it
    // can't sit beside the new JPEG.
    if (!person.imageJpeg.empty()) {
      kept.imageJpeg = person.imageJpeg;
      kept.imagePng.clear();
    }
    kept.firstName = person.firstName;
    kept.lastName = person.lastName;
    kept.jobTitle = person.jobTitle;
    kept.department = person.department;
    kept.organization = person.organization;
    kept.phones = person.phones;
    kept.emails = person.emails;
    book.replaceContact(static_cast<size_t>(found), std::move(kept));
  } else {
    book.addContact(std::move(person));
  }
  std::weak_ptr<ViewController> weak = weakCard(*this);
  afterSeconds(kTipDelaySeconds, [weak] {
    if (auto card = lockCard(weak)) card->showTip();
  });
}

// Follows a permission granted just now: it writes at once, with no question and no loading view,
// and with a single space as the last name.
void UserInfoViewController::afterGranted() { insertAddressBook_start(" "); }

void UserInfoViewController::showCanNotAccessContacts() {
  AlertView::make(StringUtil::getAppName(), util::ui::localized("personinfo_contact_permission"), nullptr,
                  util::ui::localized("confirm"))
      ->show();
}

void UserInfoViewController::showTip() {
  auto& loading = KRVLoadingView::currentIndicator();
  loading.setCenterMessage("保存成功");
  // After insertOneRecord the indicator is normally still up; coming from afterGranted it has to
  // be shown here.
  if (!loading.isShowing()) loading.show();
  std::weak_ptr<ViewController> weak = weakCard(*this);
  afterSeconds(kTipDelaySeconds, [weak] {
    if (auto card = lockCard(weak)) card->dissmisLabel();
  });
}

void UserInfoViewController::dissmisLabel() { KRVLoadingView::currentIndicator().hiddenForcibly(true); }
