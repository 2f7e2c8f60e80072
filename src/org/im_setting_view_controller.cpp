/*
 * Shows the general settings and carries out the changes made there. The receiver switch is
 * written straight to the user database, while the message switch is a request: updateRcvMsgFlag
 * sends it and sets waiting_, and handleAnswer ends the wait and reloads the table from the
 * connection's flag. The manual refresh of the organisation also shows a loading view, which
 * refreshOrg or handleNoConnect takes down. The observers live only from viewWillAppear to
 * viewWillDisappear, so answers reach the screen only while it is shown.
 */
#include "org/im_setting_view_controller.h"

#include "Conv/list/chat_record_view_controller.h"
#include "Conv/render/talk_session_util.h"
#include "org/chat_background_view_controller.h"
#include "org/font_size_setting_view_controller.h"
#include "org/own_info_change.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "store/records/session_records.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// Used both to measure the tip and to size its label; the two must match for the measured height
// to fit the text.
constexpr double kTipsWidth = 300;

void settingOneButton(const std::string& title, const std::string& message) {
  AlertView::make(title, message, nullptr, "确定")->show();
}

// Asked for at each use rather than kept; empty when there is no connection object.
std::string settingOwnUserId() {
  auto c = conn::getConn();
  return c ? c->userId.get() : std::string();
}

}  // namespace

// The observers capture this, so none may outlive the controller, even if it goes away without
// viewWillDisappear.
IMSettingViewController::~IMSettingViewController() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void IMSettingViewController::viewDidLoad() {
  // Measured before the table gets its data source, because the header height and the header view
  // of section 4 both read it.
  refresh_org_tips_height_ = conv::talkSessionUtil::getSizeOfTextMsgWithFontWithMaxWidth(
                                 util::ui::localized("usual_refresh_org_by_hand_tips"), Font::systemFont(14), kTipsWidth)
                                 .height;
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  const Rect b = view()->bounds();
  setting_table_ = std::make_shared<TableView>(Rect(0, 0, b.width(), b.height()), TableViewStyle::Grouped);
  setting_table_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  setting_table_->backgroundColor = Color::clear();
  setting_table_->setDataSource(this);
  setting_table_->setDelegate(this);
  view()->addSubview(setting_table_);
}

void IMSettingViewController::viewWillAppear(bool /*animated*/) {
  // Each appearance rebuilds the rows, so the switches show the values current at that moment.
  setting_table_->reloadData();
  setTitle(util::ui::localized("settings_settings"));
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector(util::ui::localized("settings_settings"), *this,
                                                                [this] { backButtonPressed(); });
  org::observeOwnInfoAnswers(this, [this](org::OwnInfoAnswer answer) { handleAnswer(answer); });
  auto& center = platform::NotificationCenter::defaultCenter();
  // Notifications whose object holds no notice are ignored.
  center.addObserver(this, "ORG_NOTIFICATION", [this](const platform::Notification& note) {
    if (auto notice = session::imNotificationOf(note.object)) refreshOrg(notice->cmdId);
  });
  center.addObserver(this, "NO_CONNECT_NOTIFICATION", [this](const platform::Notification&) { handleNoConnect(); });
}

void IMSettingViewController::viewWillDisappear(bool /*animated*/) {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // Once the observers are gone no answer could take the loading view down, so it is removed here.
  // Clearing waiting_ makes handleAnswer drop anything that still comes.
  if (waiting_) KRVLoadingView::currentIndicator().hiddenForcibly(true);
  waiting_ = false;
}

double IMSettingViewController::tableViewHeightForHeaderInSection(TableView&, int section) {
  if (section == 0) return 20;
  return section == 4 ? refresh_org_tips_height_ : 5;
}

std::shared_ptr<View> IMSettingViewController::tableViewViewForHeaderInSection(TableView&, int section) {
  if (section != 4) return nullptr;
  auto header = std::make_shared<View>(Rect(0, 0, 320, refresh_org_tips_height_));
  header->backgroundColor = view()->backgroundColor;
  auto label = std::make_shared<Label>(Rect(10, 0, kTipsWidth, refresh_org_tips_height_));
  label->numberOfLines = 0;
  label->lineBreakMode = LineBreakMode::WordWrap;
  label->backgroundColor = Color::clear();
  label->font = Font::systemFont(14);
  label->textColor = Color::gray();
  label->text = util::ui::localized("usual_refresh_org_by_hand_tips");
  header->addSubview(label);
  return header;
}

TableViewCellPtr IMSettingViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  // Indexed by section and row. Only section 1 has two texts; the others must report a single row,
  // or the null entry would be passed on as a key.
  static const char* const kTexts[5][2] = {{"usual_receiver_button", nullptr},
                                           {"usual_font_size", "usual_chat_background"},
                                           {"usual_view_history_chat_record", nullptr},
                                           {"usual_synchronous_message", nullptr},
                                           {"usual_refresh_org_by_hand", nullptr}};
  const bool switchRow = ip.section == 0 || ip.section == 3;
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, switchRow ? "switchCell" : "settingCell");
  cell->setFrame(Rect(0, 0, table.bounds().width(), 45));
  cell->textLabel().font = Font::systemFont(16);
  cell->textLabel().textAlignment = TextAlignment::Left;
  cell->textLabel().text = util::ui::localized(kTexts[ip.section][ip.row]);
  if (!switchRow) {
    cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
    return cell;
  }
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  auto sw = std::make_shared<Switch>(Rect(220, 10, Switch::kWidthPoints, Switch::kHeightPoints));
  if (ip.section == 0) {
    auto users = OrvixUser::getDatabase();
    // Read again on each reload and kept, so that switchModeAction can update the same record.
    // Without a database or a record the switch shows off.
    userinfo_ = users ? users->searchUserObjectByUserid(settingOwnUserId()) : nullptr;
    sw->setOn(userinfo_ && userinfo_->receiver_model_Flag.get() == 1);
    sw->addTarget([this](Control& sender) { switchModeAction(static_cast<Switch&>(sender)); }, kValueChanged, this);
    receiver_switch_ = sw;
  } else {
    auto c = conn::getConn();
    // Shows the connection's flag, not the value last asked for; this is what puts the switch back
    // after a refused change.
    sw->setOn(c && c->userRcvMsgFlag.load() == 1);
    sw->addTarget([this](Control& sender) { updateRcvMsgFlag(static_cast<Switch&>(sender)); }, kValueChanged, this);
    rcv_msg_switch_ = sw;
  }
  UIAdapterUtil::positionSwitchOfCell(*sw, *cell);
  cell->contentView().addSubview(sw);
  return cell;
}

void IMSettingViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  // Sections 0 and 3 match no branch below, since their rows act through their switches.
  table.deselectRowAtIndexPath(ip, true);
  if (ip.section == 1 && ip.row == 0) {
    if (navigationController()) {
      navigationController()->pushViewController(std::make_shared<FontSizeSettingViewController>(), true);
    }
  } else if (ip.section == 1 && ip.row == 1) {
    // For every chat: no conversation's file name.
    if (navigationController()) navigationController()->pushViewController(std::make_shared<chatBackgroudViewController>(), true);
  } else if (ip.section == 2) {
    if (navigationController()) navigationController()->pushViewController(std::make_shared<chatRecordViewController>(), true);
  } else if (ip.section == 4) {
    showRefreshOrgAlert();
  }
}

void IMSettingViewController::switchModeAction(Switch& sw) {
  const int state = sw.isOn() ? 1 : 0;
  if (auto users = OrvixUser::getDatabase()) users->updateReceiverModeState(state, settingOwnUserId());
  // The kept record is changed along with the database, so both hold the same state without
  // another read.
  if (userinfo_) userinfo_->receiver_model_Flag.set(state);
}

void IMSettingViewController::updateRcvMsgFlag(Switch& sw) {
  // Held until the answer comes; the connection's own flag is left alone until the server has
  // accepted.
  new_msg_rcv_flag_ = sw.isOn() ? 1 : 0;
  UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
  auto c = conn::getConn();
  // A missing connection is treated like a request that could not be sent: the loading view goes,
  // the user is told, and waiting_ is not set because no answer will follow.
  if (!c || !c->modifyUserInfoAndNewValue(kRcvMsgFlagField, std::to_string(new_msg_rcv_flag_))) {
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    settingOneButton(util::ui::appName(), "请求失败，请稍候再试");
    return;
  }
  waiting_ = true;
}

// Reloads the whole table, so the receiver switch is read from the database again as well.
void IMSettingViewController::reloadRcvMsgRow() { setting_table_->reloadData(); }

void IMSettingViewController::handleAnswer(org::OwnInfoAnswer answer) {
  // Answers about the user's own data can also belong to changes made elsewhere; only one awaited
  // here may touch the loading view and the flag.
  if (!waiting_) return;
  waiting_ = false;
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  if (answer == org::OwnInfoAnswer::Accepted) {
    // Must come before the reload, which sets the switch from this flag. With the flag at 1 and
    // the switch turned off, acceptance stores 0 and the switch stays off; a refusal or timeout
    // leaves 1 and the reload turns it on again.
    if (auto c = conn::getConn()) c->userRcvMsgFlag = new_msg_rcv_flag_;
  } else if (answer == org::OwnInfoAnswer::Refused) {
    settingOneButton("提示", "修改失败");
  } else {
    settingOneButton(util::ui::appName(), "通讯超时");
  }
  reloadRcvMsgRow();
}

void IMSettingViewController::showRefreshOrgAlert() {
  auto alert = AlertView::make(util::ui::appName(), util::ui::localized("usual_confirm_refresh_org_by_hand"), nullptr,
                               util::ui::localized("cancel"), {util::ui::localized("confirm")});
  alert->tag = kRefreshOrgAlertTag;
  alert->completion = [this](int index) {
    // Index 1 is the confirm button; cancelling changes nothing.
    if (index == 1) refreshOrgByHand();
  };
  alert->show();
}

void IMSettingViewController::refreshOrgByHand() {
  auto c = conn::getConn();
  auto db = OrvixDAO::getDatabase();
  // The refresh needs a connection, a database, a known user and a userStatus of 0; if one is
  // lacking, nothing starts and the user gets the not-logged-in message.
  if (c && db && !c->userId.get().empty() && c->userStatus.load() == 0) {
    UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
    db->refreshOrgByHand();
  } else {
    UserTipsUtil::showAlert(util::ui::localized("connResult_noLogin"));
  }
}

void IMSettingViewController::refreshOrg(int cmdId) {
  // Other commands arrive under the same notification and must not end the wait or announce a
  // finished refresh.
  if (cmdId != 30) return;
  UserTipsUtil::hideLoadingView();
  UserTipsUtil::showAlertAutoDimiss(util::ui::localized("usual_refresh_org_by_hand_finish"), true);
}

void IMSettingViewController::handleNoConnect() {
  auto c = conn::getConn();
  // A lost connection matters here only during a manual refresh; otherwise the message is left
  // out.
  if (!c || !c->isRefreshOrgByHand.load()) return;
  UserTipsUtil::hideLoadingView();
  UserTipsUtil::showAlertAutoDimiss(util::ui::localized("user_is_offline"), true);
}

void IMSettingViewController::backButtonPressed() {
  if (navigationController()) navigationController()->popViewControllerAnimated(true);
}
