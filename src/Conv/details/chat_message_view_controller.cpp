/*
 * Runs the settings screen of one conversation, single or group, as a table of switches and action
 * rows. It listens for notifications from viewWillAppear to viewWillDisappear and reads the switch
 * states from the local store whenever cells are built. Index paths go through rowAt, which picks
 * a row kind from talkType and isSystemGroup_, so both must be set before the table loads. Server
 * requests show a loading view and end in processSetRcvMsgFlag, processTimeout or handleCmd, which
 * bring store and switches back in step. Changes that concern the opener go back through
 * predelegete.
 */
#include "Conv/details/chat_message_view_controller.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "Conv/history/chat_history_search_view.h"
#include "Conv/modify_group_name_view_controller.h"
#include "platform/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "session/roaming/user_data_conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "store/side/user_data_dao.h"
#include "util/NotificationUtil.h"
#include "util/StringUtil.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"
#include "platform/checked_numbers.h"

using namespace platform::ui;

namespace {

// These names share one handler, handleCmd, which picks a case by command number and then checks
// the name again, because a number alone does not say which notification brought it.
constexpr const char* kObserved[] = {"UPDATE_USER_DATA_NOTIFICATION", "QUIT_GROUP_NOTIFICATION", "TIMEOUT_NOTIFICATION",
                                     "MODIFYMEBER_NOTIFICATION", "CONVERSATION_NOTIFICATION"};
constexpr const char* kRcvFlagNotification = "SET_CONV_RCV_MSG_FLAG_NOTIFICATION";
constexpr const char* kStatusNotification = "EMP_STATUS_CHANGE_NOTIFICATION";
// A downloaded avatar is announced with command 16 {"emp_id", "emp_logo"}.
constexpr const char* kNewAvatarNotification = "NEW_CONVERSATION_NOTIFICATION";
constexpr int kNewAvatarCmd = 16;
// The tag tells alertViewClickedButtonAtIndex which of the two confirmation alerts was answered,
// so the two values must differ.
constexpr int kExitAlertTag = 2;
constexpr int kEmptyRecordsAlertTag = 0;
constexpr int kRemindSwitchTag = 100;

// Goes through a double duration so that a fraction of a second survives; the cast then drops what
// is finer than one clock tick.
platform::Clock::Duration seconds(double s) {
  return std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(s));
}

std::string text(const char* key) { return StringUtil::getLocalizableString(key); }

std::shared_ptr<Label> rowLabel(Rect frame, const std::string& value, Color color) {
  auto label = std::make_shared<Label>(frame);
  label->text = value;
  label->font = Font::systemFont(17);
  label->textColor = color;
  label->backgroundColor = Color::clear();
  return label;
}

}  // namespace

chatMessageViewController::chatMessageViewController() = default;

// The observers and the delayed timeout capture a bare this, so both must be gone before the
// object is.
chatMessageViewController::~chatMessageViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  platform::RunLoop::main().cancelPerformRequests(this);
}

// Gives null for a row outside the list and for a slot that was never filled, so callers must test
// the result. If row 1 is built first, the list grows to two slots and row 0 stays null.
platform::ui::Switch* chatMessageViewController::switchAt(int row) const {
  if (row < 0 || row >= static_cast<int>(switches_.size())) return nullptr;
  return switches_[static_cast<size_t>(row)].get();
}

// The session keeps the user id as text, so the numeric id is compared in its decimal form: 7
// matches "7" but not "07".
bool chatMessageViewController::isCurrentUser(const Emp& member) const {
  return std::to_string(member.emp_id()) == conn::getConn()->userId.get();
}

// --- life cycle ---

void chatMessageViewController::viewDidLoad() {
  // Set when an avatar or the member list changes here; backButtonPressed then asks the opener to
  // update.
  isFresh_ = false;
  start_Delete = false;
  view()->backgroundColor = Color::rgb255(237, 237, 237);
  if (talkType == 0) {
    setTitle(text("chatmessage_chat_messages"));
    // In a single chat the first entry stands for the other person, and the common contact row
    // works on it. With an empty list emp is left as it was, which is why its users test it for
    // null.
    if (!dataArray.empty()) emp = dataArray.front();
  } else {
    setTitleWithMemberCount(dataArray.size());
    isSystemGroup_ = UserDataDAO::getDatabase()->isSystemGroup(convId);
  }
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { backButtonPressed(); });
  actionTable_ = std::make_shared<TableView>(Rect(0, 0, 320, std::floor(view()->bounds().height())),
                                             TableViewStyle::Grouped);
  actionTable_->backgroundColor = Color::clear();
  actionTable_->setDataSource(this);
  actionTable_->setDelegate(this);
  view()->addSubview(actionTable_);
  addGroupMemberView();
  // The exit button lives in the table footer, so it scrolls with the rows. viewWillAppear takes
  // it away again for a system group.
  if (talkType == 1) {
    auto footer = std::make_shared<View>(Rect(0, 0, 320, 116));
    exitButton_ = UIAdapterUtil::setNewButtonAndBackgroundImage(text("chatmessage_delete_exit"),
                                                                Image::pictureNamed("exit_button.png"));
    exitButton_->setFrame(Rect(10, 5, 300, 45));
    exitButton_->addTarget([this](Control&) { deleteAndExitGroup(); }, kTouchUpInside, this);
    footer->addSubview(exitButton_);
    actionTable_->setTableFooterView(footer);
  }
}

// Describes whose status this screen wants: the members other than the current user, with null
// entries skipped.
StatusView chatMessageViewController::statusView() const {
  StatusView view;
  view.kind = StatusView::Kind::ChatMessage;
  view.convId = convId;
  view.talkType = talkType;
  for (const auto& member : dataArray) {
    if (member && !isCurrentUser(*member)) view.convEmps.push_back(member->emp_id());
  }
  return view;
}

void chatMessageViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (auto sc = StatusConn::getConn()) {
    // shared_from_this needs this controller to be owned by a shared_ptr already, so it must not
    // be created on the stack.
    sc->setCurViewController(std::dynamic_pointer_cast<StatusViewSource>(shared_from_this()));
    sc->getStatus();
  }
  // Read again on each appearance, and before the reload below, because row counts and row kinds
  // depend on it. A system group loses the exit button, and a plain 50 point footer replaces the
  // one that held it.
  if (talkType == 1) {
    isSystemGroup_ = UserDataDAO::getDatabase()->isSystemGroup(convId);
    if (isSystemGroup_) {
      exitButton_.reset();
      actionTable_->setTableFooterView(std::make_shared<View>(Rect(0, 0, view()->bounds().width(), 50)));
    }
  }
  if (auto* nav = navigationController()) {
    auto image = ImageUtil::getNoAlarmImage(1);
    const Size size = image ? image->size() : Size{16, 16};
    // The icon sits 10 points from the right edge, centred in a bar 44 high. With a 320 wide view
    // and the 16 by 16 fallback size, x is 320 - 16 - 10 = 294 and y is (44 - 16) / 2 = 14.
    rcvFlagView_ = std::make_shared<ImageView>(
        Rect(view()->bounds().width() - size.width - 10, (44 - size.height) / 2, size.width, size.height));
    rcvFlagView_->image = image;
    rcvFlagView_->accessibilityLabel = text("chatmessage_new_message_remind");
    // A set flag means new message reminders are off, so the icon shows when the flag is set,
    // while the remind switch is on when it is clear.
    rcvFlagView_->hidden = !OrvixDAO::getDatabase()->getRcvMsgFlagOfConvByConvId(convId);
    // The icon belongs to the navigation bar, which other screens share, so viewWillDisappear has
    // to take it out again.
    nav->navigationBar().addSubview(rcvFlagView_);
  }
  if (actionTable_) {
    actionTable_->reloadData();
    // The rename screen writes the new name into titleStr, and the opener gets it here once this
    // screen appears again.
    if (talkType != 0 && predelegete) predelegete->setTitleStr(titleStr);
  }
  auto& center = platform::NotificationCenter::defaultCenter();
  // Clearing first keeps a second appearance from registering the handlers twice, which would run
  // them twice for one notification.
  center.removeObserver(this);
  center.addObserver(this, kStatusNotification, [this](const platform::Notification& n) { empStatusChange(n); });
  center.addObserver(this, kRcvFlagNotification, [this](const platform::Notification& n) { processSetRcvMsgFlag(n); });
  for (const char* name : kObserved) {
    center.addObserver(this, name, [this](const platform::Notification& n) { handleCmd(n); });
  }
  center.addObserver(this, kNewAvatarNotification, [this](const platform::Notification& n) { avatarDownloaded(n); });
}

void chatMessageViewController::avatarDownloaded(const platform::Notification& note) {
  auto im = session::imNotificationOf(note.object);
  if (!im || im->cmdId != kNewAvatarCmd || !im->info.is_object()) return;
  const auto id = im->info.find("emp_id");
  if (id == im->info.end()) return;
  // The id may arrive as a string or as a number; both become text so that one comparison serves.
  const std::string empId = id->is_string() ? id->get<std::string>() : platform::dumpReplacing(*id);
  for (const auto& member : dataArray) {
    if (member && std::to_string(member->emp_id()) == empId) {
      // The opener shows the avatar too: it reloads when this screen closes.
      isFresh_ = true;
      showMemberScrollow();
      return;
    }
  }
}

void chatMessageViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  // Hands back the status slot taken in viewWillAppear, so that status requests no longer refer to
  // this screen.
  if (auto sc = StatusConn::getConn()) sc->setCurViewController({});
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (rcvFlagView_) rcvFlagView_->removeFromSuperview();
}

// The count appears from three members up: 2 gives the bare title, 3 gives the title followed by
// "(3)".
void chatMessageViewController::setTitleWithMemberCount(size_t n) {
  const std::string base = text("chatmessage_chat_messages");
  setTitle(n > 2 ? base + "(" + std::to_string(n) + ")" : base);
}

// --- table ---

chatMessageViewController::Row chatMessageViewController::rowAt(IndexPath ip) const {
  const bool group = talkType != 0;
  switch (ip.section) {
    case 0: return group && !isSystemGroup_ && ip.row == 0 ? Row::GroupName : Row::None;
    case 1:
      // The top switch is row 0 for both kinds of conversation. Row 1 differs: common contact in a
      // single chat, reminder in a group, which is why the reminder code asks for switch 1.
      if (ip.row == 0) return Row::Top;
      if (!group) return ip.row == 1 ? Row::CommonContact : Row::None;
      if (isSystemGroup_) return Row::None;
      if (ip.row == 1) return Row::Remind;
      if (ip.row == 2) return Row::CommonGroup;
      return Row::None;
    case 2:
      if (ip.row == 0) return Row::Background;
      if (ip.row == 1) return Row::ViewRecords;
      if (ip.row == 2) return Row::EmptyRecords;
      return Row::None;
    default: return Row::None;
  }
}

int chatMessageViewController::tableViewNumberOfRowsInSection(TableView&, int section) {
  const bool group = talkType != 0;
  switch (section) {
    case 0: return group && !isSystemGroup_ ? 1 : 0;
    // Single chat: top and common contact. System group: top alone. Other groups: top, reminder
    // and common group.
    case 1: return !group ? 2 : (isSystemGroup_ ? 1 : 3);
    case 2: return 3;
    default: return 0;
  }
}

double chatMessageViewController::tableViewHeightForHeaderInSection(TableView& table, int section) {
  // An empty first section gets no header, so a single chat or a system group starts without an 18
  // point gap.
  if (section == 0) return tableViewNumberOfRowsInSection(table, 0) > 0 ? 18 : 0;
  return 9;
}

TableViewCellPtr chatMessageViewController::tableViewCellForRowAtIndexPath(TableView&, IndexPath ip) {
  // A new cell each time: the cells carry added views.
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
  cell->setFrame(Rect(0, 0, actionTable_->bounds().width(), 45));
  cell->selectionStyle = TableViewCellSelectionStyle::Gray;
  cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
  const Row row = rowAt(ip);
  auto db = OrvixDAO::getDatabase();
  auto userData = UserDataDAO::getDatabase();
  // Turns the cell into a switch row: no highlight and no arrow, since the switch itself takes the
  // input. The lambda captures by reference and must run before this method returns; the action is
  // copied into the target because it outlives the call.
  auto addSwitch = [&](const char* key, bool on, std::function<void(Switch&)> action) {
    cell->selectionStyle = TableViewCellSelectionStyle::None;
    cell->accessoryType = TableViewCellAccessoryType::None;
    cell->contentView().addSubview(rowLabel(Rect(15, 0, 200, 45), text(key), Color::black()));
    auto sw = std::make_shared<Switch>();
    sw->setOn(on);
    sw->accessibilityLabel = text(key);
    UIAdapterUtil::positionSwitchOfCell(*sw, *cell);
    sw->addTarget([action](Control& c) { action(static_cast<Switch&>(c)); }, kValueChanged, this);
    cell->addSubview(sw);
    // The row number alone serves as index, which works because switches occur in section 1 only.
    // A rebuilt cell replaces the entry, so switchAt finds the latest switch built for that row.
    if (switches_.size() <= static_cast<size_t>(ip.row)) switches_.resize(static_cast<size_t>(ip.row) + 1);
    switches_[static_cast<size_t>(ip.row)] = sw;
    return sw;
  };
  switch (row) {
    case Row::GroupName: {
      cell->contentView().addSubview(rowLabel(Rect(15, 7.5, 200, 30), text("chatmessage_groupname"), Color::black()));
      auto name = rowLabel(Rect(130, 7.5, 150, 30), titleStr, Color::gray());
      name->textAlignment = TextAlignment::Right;
      cell->contentView().addSubview(name);
      break;
    }
    case Row::Top: addSwitch("chatmessage_chat_set_top", db->isSetTopWithConvId(convId), [this](Switch&) { setConvTop(); }); break;
    case Row::CommonContact:
      addSwitch("chatmessage_set_common_emp", emp && userData->isCommonEmp(emp->emp_id()), [this](Switch& sw) {
        if (!emp) return;
        auto userData = UserDataDAO::getDatabase();
        // A default contact cannot be removed: the switch goes back on and no request is sent.
        if (!sw.isOn() && userData->isDefaultCommonEmp(emp->emp_id())) {
          UserTipsUtil::showAlertAutoDimiss("缺省联系人，不允许删除", true);
          sw.setOn(true);
          return;
        }
        // Sends 1 to add and 2 to remove. The store is left alone until command 200 confirms, and
        // handleCmd relies on that to tell an addition from a removal.
        const bool sent = UserDataConn::getConn()->sendModiRequestWithDataTypeAndUpdateTypeAndData(
            1, sw.isOn() ? 1 : 2, nlohmann::json::array({emp->emp_id()}));
        // Nothing was sent, so no answer will come; rebuilding the cells puts the switch back to
        // the stored state.
        if (!sent) {
          actionTable_->reloadData();
          return;
        }
        UserTipsUtil::showLoadingView(text("please_wait"));
      });
      break;
    case Row::Remind: {
      // Inverted on purpose: the stored flag means no reminder, while the switch on means remind.
      auto sw = addSwitch("chatmessage_new_message_remind", !db->getRcvMsgFlagOfConvByConvId(convId),
                          [this](Switch& s) { setConvRcvFlag(s); });
      sw->tag = kRemindSwitchTag;
      break;
    }
    case Row::CommonGroup:
      addSwitch("chatmessage_set_common_group", userData->isCommonGroup(convId), [this](Switch& s) { setCommonGroupFlag(s); });
      break;
    case Row::Background:
      cell->contentView().addSubview(
          rowLabel(Rect(15, 7.5, 200, 30), text("chatmessage_set_current_background"), Color::black()));
      break;
    case Row::ViewRecords:
      cell->contentView().addSubview(rowLabel(Rect(15, 7.5, 200, 30), text("chatmessage_view_chat_record"), Color::black()));
      break;
    case Row::EmptyRecords:
      cell->contentView().addSubview(rowLabel(Rect(15, 7.5, 200, 30), text("chatmessage_empty_chat_record"), Color::black()));
      break;
    case Row::None: break;
  }
  return cell;
}

void chatMessageViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  auto* nav = navigationController();
  switch (rowAt(ip)) {
    case Row::GroupName: {
      if (!nav) return;
      auto rename = std::make_shared<modifyGroupNameViewController>();
      rename->convId = convId;
      rename->oldGroupName = titleStr;
      rename->last_msg_id = last_msg_id;
      // The new name lands in titleStr, which viewWillAppear then shows in the name row and passes
      // to the opener.
      rename->delegete = [this](const std::string& name) { titleStr = name; };
      nav->pushViewController(rename, true);
      return;
    }
    case Row::ViewRecords: {
      if (!nav) return;
      auto search = std::make_shared<ChatHistorySearchView>();
      search->convId = convId;
      search->convName = titleStr;
      search->talkType = talkType;
      nav->pushViewController(search, false);
      return;
    }
    case Row::EmptyRecords: deleteAction(); return;
    case Row::Background:
      // The picture chosen there becomes this conversation's own background.
      util::ui::screenServices()->openChatBackground(convId + ".jpg", *this);
      return;
    default: return;
  }
}

// --- switches ---

void chatMessageViewController::setConvTop() {
  auto db = OrvixDAO::getDatabase();
  db->SetTopFlagAndConv(db->isSetTopWithConvId(convId) ? 0 : 1, convId);
}

// Unlike the common contact row, this writes to the store at once and waits for no answer.
void chatMessageViewController::setCommonGroupFlag(Switch& sw) {
  auto userData = UserDataDAO::getDatabase();
  if (sw.isOn()) {
    userData->addOneCommonGroup(convId);
  } else {
    userData->removeOneCommonGroup(convId);
  }
  userData->getALlCommonGroup();
}

void chatMessageViewController::setConvRcvFlag(Switch& sw) {
  if (!UserTipsUtil::checkNetworkAndUserstatus()) {
    // The control has already moved when this handler runs, so a refused change must be turned
    // back by hand.
    sw.setOn(!sw.isOn());
    return;
  }
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(text("please_wait"));
  indicator.showSpinner();
  indicator.show();
  // The flag is the opposite of the switch: on sends 0, off sends 1.
  const int flag = sw.isOn() ? 0 : 1;
  if (!conn::getConn()->setRcvFlagOfConvAndRcvMsgFlag(convId, flag)) {
    indicator.hiddenForcibly(true);
    sw.setOn(!sw.isOn());
    return;
  }
  // An earlier timer is dropped first, so one timeout at most is waiting. The pending timer is
  // also the mark by which processSetRcvMsgFlag knows that a request is open.
  timeoutTimer_.cancel();
  timeoutTimer_ = platform::RunLoop::main().performAfterDelay(seconds(conv::kRcvFlagTimeoutSeconds), this,
                                                              [this] { processTimeout(); });
}

void chatMessageViewController::processSetRcvMsgFlag(const platform::Notification& note) {
  // Only an answer for this conversation while its request waits counts.
  if (!timeoutTimer_.isPending()) return;
  // An answer without a conv_id falls back to this conversation's id and is accepted.
  if (note.userInfo.is_object() && note.userInfo.value("conv_id", convId) != convId) return;
  timeoutTimer_.cancel();
  timeoutTimer_ = {};
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  Switch* sw = switchAt(1);
  std::string code;
  if (note.userInfo.is_object() && note.userInfo.contains("result_code")) {
    const auto& v = note.userInfo["result_code"];
    // A numeric 0 and the string "0" both count as success. A missing result_code leaves the text
    // empty and is treated as a failure.
    code = v.is_string() ? v.get<std::string>() : platform::dumpReplacing(v);
  }
  if (!sw) return;
  if (code == "0") {
    // The switch still shows what the user chose, so the flag is worked out from it again and
    // stored now that the server has agreed. Switched off gives 1 and the icon appears; switched
    // on gives 0 and it hides.
    const int flag = sw->isOn() ? 0 : 1;
    OrvixDAO::getDatabase()->updateRcvMsgFlagOfConvByConvIdAndRcvMsgFlag(convId, flag);
    if (rcvFlagView_) rcvFlagView_->hidden = flag == 0;
  } else {
    sw->setOn(!sw->isOn());
    showError(text("set_conv_rcv_flag_error"));
  }
}

void chatMessageViewController::processTimeout() {
  timeoutTimer_ = {};
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  // Takes the stored state instead of flipping the switch, so the result is right even if the cell
  // was rebuilt during the wait.
  if (Switch* sw = switchAt(1)) sw->setOn(!OrvixDAO::getDatabase()->getRcvMsgFlagOfConvByConvId(convId));
  showError(text("request_timeout"));
}

// --- actions ---

void chatMessageViewController::deleteAction() {
  const std::string message =
      talkType == 0 ? StringUtil::fillFormat(text("chatmessage_sure_to_delete_x_chatRecord"), {titleStr})
                    : text("chatmessage_sure_to_delete_group_chatRecord");
  // Confirm is the button that arrives as index 0 in alertViewClickedButtonAtIndex; the controller
  // is the delegate, so nothing is deleted before that call.
  auto panel = AlertView::make(text("talk_session"), message, this, text("confirm"), {text("cancel")});
  panel->tag = kEmptyRecordsAlertTag;
  panel->show();
}

void chatMessageViewController::deleteAndExitGroup() {
  auto panel = AlertView::make(text("hint"), text("chatmessage_long_prompt"), this, text("confirm"), {text("cancel")});
  panel->tag = kExitAlertTag;
  panel->show();
}

void chatMessageViewController::alertViewClickedButtonAtIndex(AlertView& panel, int index) {
  if (index != 0) return;
  auto db = OrvixDAO::getDatabase();
  if (panel.tag == kEmptyRecordsAlertTag) {
    // The records go with their files and their part of the message index.
    db->deleteConvRecordBy(convId);
    // The opener still shows the old records, so it is told to update before this screen closes.
    if (predelegete) predelegete->setNeedUpdateTag(true);
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  if (panel.tag != kExitAlertTag) return;
  if (last_msg_id == -1) {
    // Never reached the server: nothing to ask.
    closeAfterLeaving();
    return;
  }
  showIndicator();
  if (!conn::getConn()->quitGroup(convId)) {
    hideIndicator();
    alert(StringUtil::getAppName(), text("chatmessage_exit_fail"));
    return;
  }
  // Set only once the request has gone out. The group is deleted locally when command 32 arrives
  // with this flag set, so a failed request leaves the conversation in place.
  quit_pending_ = true;
}

void chatMessageViewController::closeAfterLeaving() {
  auto db = OrvixDAO::getDatabase();
  db->deleteConvAndConvRecordsBy(convId);
  db->deleteOffenGroupFromVirGroup(convId);
  if (predelegete) predelegete->setNeedUpdateTag(true);
  // Copied before the pop, as the opener must still be reachable afterwards to close itself. The
  // pop is not animated because a second screen closes right behind it.
  auto opener = predelegete;
  auto self = shared_from_this();  // alive through its own pop
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(false);
  if (opener) opener->closeConversation();
}

void chatMessageViewController::backButtonPressed() {
  sendRefreshGroupLogoNotification();
  if (predelegete) {
    // The opener receives the current member list on each way back, but is asked to update only if
    // something changed here.
    predelegete->setConvEmps(dataArray);
    if (isFresh_) predelegete->setNeedUpdateTag(true);
  }
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void chatMessageViewController::sendRefreshGroupLogoNotification() {
  // Without a conversation id there is no logo to build and no one to notify.
  if (convId.empty()) return;
  OrvixDAO::getDatabase()->asynCreateMergedLogoWithConvIdAndConvTitle(convId, titleStr);
  session::postImNotification("CONVERSATION_NOTIFICATION", 35, {{"conv_id", convId}});
}

void chatMessageViewController::handleCmd(const platform::Notification& note) {
  auto im = session::imNotificationOf(note.object);
  if (!im) return;
  auto db = OrvixDAO::getDatabase();
  switch (im->cmdId) {
    case 0:
      // A timeout matters here only while a member removal is waiting. Clearing the flag also
      // makes a late answer to that removal fall through the checks in cases 9 and 10.
      if (note.name != "TIMEOUT_NOTIFICATION" || !removal_pending_) return;
      removal_pending_ = false;
      removingMember.reset();
      hideIndicator();
      alert(StringUtil::getAppName(), text("chatmessage_delete_member_timeout"));
      return;
    case 5:
      if (note.name != "CONVERSATION_NOTIFICATION" || talkType != 1) return;
      // Another group's information changes nothing here.
      if (im->info.is_object() && im->info.value("conv_id", convId) != convId) return;
      reloadMembers();
      showMemberScrollow();
      // The group's new count, in the notice's own title text, stays after
      // the rebuild.
      setTitle(StringUtil::fillFormat(text("chatmessage_chat_messages_d"), {std::to_string(dataArray.size())}));
      if (predelegete) predelegete->setConvEmps(dataArray);
      return;
    case 9: {
      if (note.name != "MODIFYMEBER_NOTIFICATION" || !removal_pending_) return;
      // The answer names its group: another group's answer is not ours.
      if (im->info.is_object() && im->info.value("GRP_ID", convId) != convId) return;
      removal_pending_ = false;
      // The exchange empties removingMember while the local pointer keeps the member alive for the
      // two calls below. The store is changed before reloadMembers, so that the rebuilt list no
      // longer holds the member.
      if (auto member = std::exchange(removingMember, nullptr)) {
        db->deleteGroupMemberEmpid(convId, member->emp_id());
        saveRemovalNotice(*member);
      }
      deleteIndex = -1;
      reloadMembers();
      isFresh_ = true;
      showMemberScrollow();
      hideIndicator();
      return;
    }
    case 10:
      if (note.name != "MODIFYMEBER_NOTIFICATION" || !removal_pending_) return;
      removal_pending_ = false;
      deleteIndex = -1;
      // The server refused, so the waiting state is dropped and the stored member list stays as it
      // is.
      removingMember.reset();
      hideIndicator();
      alert(text("hint"), text("chatmessage_delete_member_fail"));
      return;
    case 32:
      if (note.name != "QUIT_GROUP_NOTIFICATION") return;
      hideIndicator();
      // The loading view goes first in either case, but the group is deleted only if this screen
      // asked to leave.
      if (talkType != 1 || !quit_pending_) return;
      quit_pending_ = false;
      closeAfterLeaving();
      return;
    case 33:
    case 34:
      if (note.name != "QUIT_GROUP_NOTIFICATION") return;
      quit_pending_ = false;
      hideIndicator();
      alert(StringUtil::getAppName(), text(im->cmdId == 33 ? "chatmessage_exit_fail" : "chatmessage_exit_timeout"));
      return;
    case 200:
    case 201:
    case 202: {
      if (note.name != "UPDATE_USER_DATA_NOTIFICATION") return;
      UserTipsUtil::hideLoadingView();
      if (!emp) return;
      auto userData = UserDataDAO::getDatabase();
      if (im->cmdId == 200) {
        // Success looks the same for adding and removing. The store still holds the state from
        // before the request, so a contact found there was to be removed and one not found was to
        // be added.
        if (userData->isCommonEmp(emp->emp_id())) {
          userData->removeCommonEmp(emp->emp_id());
          UserTipsUtil::showAlert(StringUtil::fillFormat(text("personinfo_remove_someone_from_common_emp"), {emp->getEmpName()}));
        } else {
          userData->addCommonEmpAndIsDefault(nlohmann::json::array({emp->emp_id()}), false);
          UserTipsUtil::showAlert(
              StringUtil::fillFormat(text("personinfo_get_add_someone_as_common_emp_success"), {emp->getEmpName()}));
        }
      } else {
        UserTipsUtil::showAlert(text(im->cmdId == 201 ? "personinfo_get_add_someone_as_common_emp_fail"
                                                       : "personinfo_get_add_someone_as_common_emp_timeout"));
      }
      // Runs after failure and timeout too: the rebuilt switch takes the stored state, which
      // undoes a tap that did not go through.
      if (actionTable_) actionTable_->reloadData();
      return;
    }
    default: return;
  }
}

void chatMessageViewController::showIndicator() {
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(text("please_wait"));
  indicator.showSpinner();
  indicator.show();
}

void chatMessageViewController::hideIndicator() { KRVLoadingView::currentIndicator().hiddenForcibly(true); }

void chatMessageViewController::showError(const std::string& message) { alert(StringUtil::getAppName(), message); }

// With no delegate, the button of such a notice does not reach alertViewClickedButtonAtIndex,
// where index 0 with tag 0 would delete the records.
void chatMessageViewController::alert(const std::string& title, const std::string& message) {
  AlertView::make(title, message, nullptr, text("confirm"))->show();
}
