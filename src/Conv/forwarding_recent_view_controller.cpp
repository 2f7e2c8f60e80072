#include "Conv/forwarding_recent_view_controller.h"

#include "Conv/history/chat_history_view.h"
#include "Conv/talk_session_view_controller.h"
#include "platform/notification_center.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;

namespace {
std::string localized(const std::string& key) { return StringUtil::getLocalizableString(key); }

void showHint(const std::string& key) {
  AlertView::make(localized("hint"), localized(key), nullptr, localized("confirm"))->show();
}
}  // namespace

ForwardingRecentViewController::ForwardingRecentViewController(std::shared_ptr<ConvRecord> record)
    : forwardRecord_(std::move(record)) {}

ForwardingRecentViewController::~ForwardingRecentViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (sendAlert_) sendAlert_->delegate = nullptr;
}

void ForwardingRecentViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle(localized("forward"));
  navigationItem().leftBarButtonItems = {
      BarButtonItem::withTitle(localized("cancel"), BarButtonItemStyle::Plain, [this](BarButtonItem&) { dismiss(); })};
  personTable_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
  personTable_->setDataSource(this);
  personTable_->setDelegate(this);
  view()->addSubview(personTable_);
  refreshData();
}

void ForwardingRecentViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "CONVERSATION_NOTIFICATION", [this](const platform::Notification& note) { handleCmd(note); });
}

void ForwardingRecentViewController::viewWillDisappear(bool animated) {
  platform::NotificationCenter::defaultCenter().removeObserver(this, "CONVERSATION_NOTIFICATION");
  ViewController::viewWillDisappear(animated);
}

void ForwardingRecentViewController::refreshData() {
  itemArray_ = OrvixDAO::getDatabase()->getRecentConvForTransMsg();
  if (personTable_) personTable_->reloadData();
}

int ForwardingRecentViewController::tableViewNumberOfRowsInSection(TableView&, int) {
  return static_cast<int>(itemArray_.size());
}

std::string ForwardingRecentViewController::tableViewTitleForHeaderInSection(TableView&, int) {
  return localized("specialChoose_recent_contact");
}

TableViewCellPtr ForwardingRecentViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  auto cell = table.dequeueReusableCellWithIdentifier("groupCellID");
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "groupCellID");
  if (ip.row >= 0 && ip.row < static_cast<int>(itemArray_.size())) {
    cell->textLabel().text = itemArray_[ip.row]->conv_title.get();
  }
  return cell;
}

void ForwardingRecentViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || ip.row >= static_cast<int>(itemArray_.size())) return;
  chooseConversation(itemArray_[ip.row]);
}

void ForwardingRecentViewController::chooseConversation(const std::shared_ptr<Conversation>& conv) {
  if (!conv || creating_) return;
  if (conv->conv_type.get() == 1 && !OrvixDAO::getDatabase()->userExistInConvEmp(conv->conv_id.get())) {
    UserTipsUtil::sendMsgForbidden();
    return;
  }
  if (!sendAlert_) {
    sendAlert_ = AlertView::make(localized("group_sure_sendTo"), "", this, localized("cancel"), {localized("confirm")});
  }
  forwardConv_ = conv;
  sendAlert_->message = conv->conv_title.get();
  sendAlert_->show();
}

void ForwardingRecentViewController::alertViewClickedButtonAtIndex(AlertView&, int index) {
  if (index != 1 || !forwardConv_) return;
  if (forwardConv_->last_msg_id.get() == -1) {
    createConv();
  } else {
    transferMsg();
  }
}

void ForwardingRecentViewController::createConv() {
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(localized("please_wait"));
  indicator.showSpinner();
  indicator.show();
  const std::string id = forwardConv_->conv_id.get();
  auto members = OrvixDAO::getDatabase()->getAllConvEmpBy(id);
  std::vector<std::shared_ptr<Emp>> emps(members.begin(), members.end());
  creating_ = conn::getConn()->createConversationAndNameAndEmps(id, forwardConv_->conv_title.get(), emps);
  if (!creating_) {
    indicator.hiddenForcibly(true);
    showHint("group_creat_group_fail");
  }
}

void ForwardingRecentViewController::handleCmd(const platform::Notification& note) {
  auto im = session::imNotificationOf(note.object);
  if (!im || !creating_ || !forwardConv_) return;
  // Only the answer about this group counts: another conversation's
  // creation must not send the copy into a group the server does not have.
  const auto& info = im->info;
  const bool hasId = info.is_object() && info.contains("CONV_ID") && info["CONV_ID"].is_string();
  const bool ours = hasId && info["CONV_ID"].get<std::string>() == forwardConv_->conv_id.get();
  switch (im->cmdId) {
    case 6:
      if (!ours) return;
      creating_ = false;
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      forwardConv_->last_msg_id = 0;
      transferMsg();
      break;
    case 7:
      if (hasId && !ours) return;
      creating_ = false;
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      showHint("group_creat_group_fail");
      break;
    case 8:
      creating_ = false;
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      showHint("group_creat_group_timeout");
      break;
    default:
      break;
  }
}

void ForwardingRecentViewController::transferMsg() {
  if (!forwardRecord_ || !forwardConv_) return;
  forwardRecord_->conv_id = forwardConv_->conv_id.get();
  forwardRecord_->conv_type = forwardConv_->conv_type.get();
  if (isComeFromChatHistory) {
    auto history = ChatHistoryView::getTalkSession();
    history->forwardRecord = forwardRecord_;
    if (history->saveForwardMsg()) {
      if (forwardConv_->conv_id.get() == history->convId) history->rollToEnd = true;
      history->sendForwardMsgFlag = true;
    }
    dismiss();
    return;
  }
  auto chat = talkSessionViewController::getTalkSession();
  chat->setForwardRecord(forwardRecord_);
  if (chat->saveForwardMsg()) {
    if (forwardConv_->conv_id.get() == chat->convId()) chat->setNeedUpdateTag(true);
    chat->sendForwardMsgFlag = true;
  }
  dismiss();
}

void ForwardingRecentViewController::dismiss() { dismissViewControllerAnimated(true); }
