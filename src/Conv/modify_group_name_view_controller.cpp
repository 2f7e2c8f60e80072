#include "Conv/modify_group_name_view_controller.h"

#include <algorithm>

#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_field.h"
#include "platform/ui/utf16.h"
#include "session/conn.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;

namespace conv {

size_t groupNameUnits(const std::string& name) {
  // The server's name field holds 48 bytes of UTF-8. An ideograph counts 3
  // either way and a Latin letter 1, but kana, full-width letters and signs
  // are 1 unit and 3 bytes: they count what they take of the field, so the
  // counter never shows room the field does not have.
  return std::max(StringUtil::lenghtWithString(name), name.size());
}

bool groupNameFits(const std::string& name) { return groupNameUnits(name) <= kGroupNameMaxUnits; }

}  // namespace conv

namespace {
constexpr const char* kRenameNotification = "MODIFYGROUPNAME_NOTIFICATION";
constexpr const char* kTimeoutNotification = "TIMEOUT_NOTIFICATION";
}  // namespace

modifyGroupNameViewController::~modifyGroupNameViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void modifyGroupNameViewController::viewDidLoad() {
  UIAdapterUtil::processController(*this);
  view()->backgroundColor = UIAdapterUtil::screenBackgroundColor();
  setTitle(StringUtil::getLocalizableString("modifyGroupName_modify_groupName"));
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { backButtonPressed(); });
  UIAdapterUtil::setRightButtonItemWithTitleAndTargetAndSelector(StringUtil::getLocalizableString("save"), *this,
                                                                 [this] { addButtonPressed(); });
  inputField_ = std::make_shared<TextField>(Rect(10, 19, 300, 40));
  inputField_->borderStyle = TextBorderStyle::RoundedRect;
  inputField_->delegate = this;
  inputField_->placeholder = StringUtil::getLocalizableString("modifyGroupName_max_GropuName_words");
  inputField_->clearButtonMode = TextFieldViewMode::WhileEditing;
  inputField_->contentVerticalAlignment = ContentVerticalAlignment::Center;
  view()->addSubview(inputField_);
  // The counter follows every change of the text, the clear button's too.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, kTextFieldTextDidChangeNotification, [this](const platform::Notification& n) { textFieldDidChange(n); });
  tipLabel_ = std::make_shared<Label>(Rect(150, 70, 160, 20));
  tipLabel_->font = Font::systemFont(13);
  tipLabel_->textColor = Color::gray();
  tipLabel_->backgroundColor = Color::clear();
  tipLabel_->textAlignment = TextAlignment::Right;
  view()->addSubview(tipLabel_);
}

void modifyGroupNameViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  inputField_->setText(oldGroupName);
  groupNameLenTip(oldGroupName);
  inputField_->becomeFirstResponder();
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {kRenameNotification, kTimeoutNotification}) {
    center.removeObserver(this, name);
    center.addObserver(this, name, [this](const platform::Notification& n) { handleCmd(n); });
  }
}

void modifyGroupNameViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, kRenameNotification);
  center.removeObserver(this, kTimeoutNotification);
  inputField_->resignFirstResponder();
  // Gone before the answer came: its indicator must not stay over the
  // screen below.
  if (waiting_) {
    waiting_ = false;
    UserTipsUtil::hideLoadingView();
  }
}

void modifyGroupNameViewController::groupNameLenTip(const std::string& text) {
  const size_t n = conv::groupNameUnits(text);
  std::string count = std::to_string(n);
  if (n > conv::kGroupNameMaxUnits) {
    count = StringUtil::getLocalizableString("modifyGroupName_GroupName_Length_too_long") + count;
  }
  tipLabel_->text = count + "/" + std::to_string(conv::kGroupNameMaxUnits);
}

bool modifyGroupNameViewController::textFieldShouldChangeCharactersInRangeReplacementString(
    TextField& field, TextRange range, const std::string& replacement) {
  std::string next;
  if (!replacement.empty()) {
    std::u16string text = toUtf16(field.text());
    const size_t at = std::min(range.location, text.size());
    text.replace(at, std::min(range.length, text.size() - at), toUtf16(replacement));
    next = toUtf8(text);
    // A whole edit that does not fit is refused: never part of a pasted
    // text, never half a character.
    if (!conv::groupNameFits(next)) return false;
  }
  return true;
}

void modifyGroupNameViewController::textFieldDidChange(const platform::Notification& note) {
  auto* const* field = std::any_cast<TextField*>(&note.object);
  if (!field || *field != inputField_.get()) return;
  groupNameLenTip(inputField_->text());
}

void modifyGroupNameViewController::alert(const std::string& title, const std::string& message) {
  AlertView::make(title, message, nullptr, StringUtil::getLocalizableString("confirm"))->show();
}

void modifyGroupNameViewController::backButtonPressed() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void modifyGroupNameViewController::renameLocally(const std::string& name) {
  auto db = OrvixDAO::getDatabase();
  db->updateConvInfoAndTypeAndNewValue(convId, 0, name);
  // The group's entry among the common groups carries the name too.
  db->updateVirGroupTitleAndTitle(convId, name);
  if (delegete) delegete(name);
}

void modifyGroupNameViewController::addButtonPressed() {
  if (waiting_) return;
  const std::string t = inputField_->text();
  if (t.empty()) {
    alert(StringUtil::getLocalizableString("modifyGroupName_can't_be_empty"), "");
    return;
  }
  // The name as it came, however long (a default name made of the members'
  // names may pass the limit), is no change: the screen just goes.
  if (t == oldGroupName) {
    backButtonPressed();
    return;
  }
  if (!conv::groupNameFits(t)) {
    alert(StringUtil::getAppName(), StringUtil::getLocalizableString("group_name_too_long"));
    return;
  }
  auto c = conn::getConn();
  if (last_msg_id == -1) {
    renameLocally(t);
    c->saveGroupNotifyMsgAndMsgAndMsgTime(
        convId, StringUtil::fillFormat(StringUtil::getLocalizableString("group_notify_you_change_group_name_to_x"), {t}),
        c->getSCurrentTime());
    backButtonPressed();
    return;
  }
  UserTipsUtil::showLoadingView(StringUtil::getLocalizableString("modifyGroupName_modifying"));
  if (!c->modifyGroupInfoAndValueAndValueType(convId, t, 0)) {
    UserTipsUtil::hideLoadingView();
    alert(StringUtil::getAppName(), StringUtil::getLocalizableString("modifyGroupName_modify_groupName_failed"));
    return;
  }
  waiting_ = true;
  asked_name_ = t;
}

void modifyGroupNameViewController::handleCmd(const platform::Notification& note) {
  auto im = session::imNotificationOf(note.object);
  // Only an answer while this screen's request waits counts; a rename
  // answer for another group is not this one's.
  if (!im || !waiting_) return;
  if (note.name == kRenameNotification && im->cmdId == 11) {
    const auto it = im->info.find("GRP_ID");
    if (it == im->info.end() || !it->is_string() || it->get<std::string>() != convId) return;
    waiting_ = false;
    UserTipsUtil::hideLoadingView();
    UserDefaults::removeModifyGroupNameFlag(convId);
    renameLocally(asked_name_);
    backButtonPressed();
  } else if (note.name == kRenameNotification && im->cmdId == 12) {
    waiting_ = false;
    UserTipsUtil::hideLoadingView();
    alert(StringUtil::getLocalizableString("hint"), StringUtil::getLocalizableString("modifyGroupName_modify_groupName_failed"));
  } else if (note.name == kTimeoutNotification && im->cmdId == 0) {
    waiting_ = false;
    UserTipsUtil::hideLoadingView();
    alert(StringUtil::getAppName(), StringUtil::getLocalizableString("modifyGroupName_modify_timeout"));
  }
}
