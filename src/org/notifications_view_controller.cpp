/*
 * Builds a two-section settings table: a status row read from the system's notification
 * permissions, and two switch rows backed by the user's voice and vibrate flags. The user's record
 * is fetched before the table first loads, because the switches take their starting positions from
 * it. A flipped switch reaches one of the two switch actions, which write the database and then
 * the record in memory, so a cell built later shows the new state. Footer measuring and footer
 * drawing share one text lookup and must agree on font and width.
 */
#include "org/notifications_view_controller.h"

#include "Conv/render/talk_session_util.h"
#include "platform/debug_log.h"
#include "platform/local_notifications.h"
#include "platform/ui/navigation_controller.h"
#include "session/conn.h"
#include "store/orvix_user.h"
#include "store/records/session_records.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// An empty id stands for no connection. The id is read afresh at each use instead of being kept.
std::string noticeOwnUserId() {
  auto c = conn::getConn();
  return c ? c->userId.get() : std::string();
}

}  // namespace

notificationCell::notificationCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier) {
  selectionStyle = TableViewCellSelectionStyle::Gray;
  name_lable_ = std::make_shared<Label>(Rect(15, 5, 120, 40));
  name_lable_->backgroundColor = Color::clear();
  name_lable_->textColor = Color::black();
  name_lable_->font = Font::systemFont(17);
  in_open_lable_ = std::make_shared<Label>(Rect(220, 5, 80, 40));
  in_open_lable_->backgroundColor = Color::clear();
  in_open_lable_->textColor = Color::gray();
  in_open_lable_->font = Font::systemFont(16);
  contentView().addSubview(name_lable_);
  contentView().addSubview(in_open_lable_);
}

bool NotificationsViewController::needAlertWhenRcvMsg() {
  const auto& system = platform::LocalNotifications::shared();
  // Any kind the system allows: an alert, a sound or the icon's badge.
  return system.alertsAllowed() || system.soundsAllowed() || system.badgesAllowed();
}

bool NotificationsViewController::isNotificationNeedSound() {
  return platform::LocalNotifications::shared().soundsAllowed();
}

void NotificationsViewController::viewDidLoad() {
  // When the database opens, the lookup's result replaces a record handed in through setUserinfo;
  // otherwise that record stays.
  if (auto users = OrvixUser::getDatabase()) userinfo_ = users->searchUserObjectByUserid(noticeOwnUserId());
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  setTitle(util::ui::localized("notification_notification"));
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector(util::ui::localized("settings_settings"), *this,
                                                                [this] { backButtonPressed(); });
  const Rect b = view()->bounds();
  table_ = std::make_shared<TableView>(Rect(0, 0, b.width(), b.height()), TableViewStyle::Grouped);
  table_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  table_->backgroundColor = Color::clear();
  table_->setDataSource(this);
  table_->setDelegate(this);
  view()->addSubview(table_);
  table_->reloadData();
  platform::debugLog("NotificationsViewController viewDidLoad");
}

// Makes a new cell on every call instead of reusing one, so a switch and its handler stay tied to
// a single row.
TableViewCellPtr NotificationsViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  if (ip.section == 0) {
    auto cell = std::make_shared<notificationCell>(TableViewCellStyle::Default, "notificationCell");
    cell->setFrame(Rect(0, 0, table.bounds().width(), 45));
    cell->selectionStyle = TableViewCellSelectionStyle::None;
    cell->nameLable().text = util::ui::localized("notification_notification");
    // Evaluated while the cell is built, so the row shows the permission as it was at that moment.
    cell->inOpenLable().text =
        util::ui::localized(needAlertWhenRcvMsg() ? "notification_enabled" : "notification_disabled");
    return cell;
  }
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "switchCell");
  cell->setFrame(Rect(0, 0, table.bounds().width(), 45));
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  cell->textLabel().font = Font::systemFont(17);
  cell->textLabel().textColor = Color::black();
  auto sw = std::make_shared<Switch>(Rect(220, 10, Switch::kWidthPoints, Switch::kHeightPoints));
  const bool sound = ip.row == 0;
  cell->textLabel().text = util::ui::localized(sound ? "notification_alert_sound" : "notification_alert_vibrate");
  // Without a record the flag counts as 0 and the switch shows off. With voiceFlag 1 and
  // vibrateFlag 0, row 0 is on and row 1 is off.
  const int flag = !userinfo_ ? 0 : sound ? userinfo_->voiceFlag.get() : userinfo_->vibrateFlag.get();
  sw->setOn(flag == 1);
  // Attached after setOn, so setting the starting position cannot reach the switch actions. The
  // row's kind is captured by value because the local is gone when the handler runs.
  sw->addTarget(
      [this, sound](Control& sender) {
        auto& changed = static_cast<Switch&>(sender);
        if (sound) {
          switchSoundAction(changed);
        } else {
          switchVirateAction(changed);
        }
      },
      kValueChanged, this);
  UIAdapterUtil::positionSwitchOfCell(*sw, *cell);
  cell->contentView().addSubview(sw);
  (sound ? sound_switch_ : vibrate_switch_) = sw;
  // The matching member now holds this switch too, so soundSwitch() and vibrateSwitch() give the
  // one built last, and null before the first build.
  return cell;
}

std::string NotificationsViewController::footerText(int section) {
  return util::ui::localized(section == 0 ? "notification_notification_tip"
                                          : "notification_notification_tip_sound_and_vibrator");
}

// The 15 points pay for the label's 5-point top offset and the slack around the text. A text 34
// high gives a footer of 49 and a label of 39, which ends at 44 and leaves 5 below.
double NotificationsViewController::tableViewHeightForFooterInSection(TableView&, int section) {
  return conv::talkSessionUtil::getSizeOfTextMsgWithFontWithMaxWidth(footerText(section), Font::systemFont(14), 290)
             .height +
         15;
}

std::shared_ptr<View> NotificationsViewController::tableViewViewForFooterInSection(TableView& table, int section) {
  const double height = tableViewHeightForFooterInSection(table, section);
  auto footer = std::make_shared<View>(Rect(0, 0, table.bounds().width(), height));
  // The width of 290 and the font size of 14 must match the measuring call, or the text may wrap
  // into more lines than the height allows.
  auto label = std::make_shared<Label>(Rect(15, 5, 290, height - 10));
  label->text = footerText(section);
  label->font = Font::systemFont(14);
  label->textColor = Color::gray();
  label->backgroundColor = Color::clear();
  label->numberOfLines = 0;
  label->lineBreakMode = LineBreakMode::WordWrap;
  footer->addSubview(label);
  return footer;
}

// The record in memory is updated as well, since rebuilt cells read their position from it and not
// from the database.
void NotificationsViewController::switchSoundAction(Switch& sw) {
  const int state = sw.isOn() ? 1 : 0;
  if (auto users = OrvixUser::getDatabase()) users->updateVoiceRemindState(state, noticeOwnUserId());
  if (userinfo_) userinfo_->voiceFlag.set(state);
}

void NotificationsViewController::switchVirateAction(Switch& sw) {
  const int state = sw.isOn() ? 1 : 0;
  if (auto users = OrvixUser::getDatabase()) users->updateVibrateRemindState(state, noticeOwnUserId());
  if (userinfo_) userinfo_->vibrateFlag.set(state);
}

// Nothing needs saving on the way out: each flip was handled when it happened.
void NotificationsViewController::backButtonPressed() {
  if (navigationController()) navigationController()->popViewControllerAnimated(true);
}
