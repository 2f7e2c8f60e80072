// The member picker's confirm button in each mode: the chat it opens, the
// group it makes or fills on the server, the answers, and leaving.
#include "org/new_choose_member_view_controller.h"

#include <algorithm>

#include "Conv/chat_opener.h"
#include "Conv/lauch_chat_util.h"
#include "org/directory_screen_steps.h"
#include "org/member_picker_internal.h"
#include "platform/ui/navigation_controller.h"
#include "session/conn.h"
#include "session/manager/portal_screens.h"
#include "session/session_log.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using namespace org::member_picker;

namespace {

constexpr int kCmdTimeout = 0, kCmdGroupCreated = 6, kCmdGroupRefused = 7, kCmdGroupTimedOut = 8;
constexpr int kCmdMembersAdded = 9, kCmdMembersRefused = 10;
constexpr int32_t kNewChooserFromPortal = 11;

}  // namespace

void NewChooseMemberViewController::backButtonPressed() { dismissPicker(true); }

void NewChooseMemberViewController::dismissPicker(bool animated) {
  NavigationController* nav = navigationController();
  // For the portal the picker is pushed onto the portal screen's own stack:
  // it leaves that stack alone rather than closing what presents it.
  if (type_tag_ == kModeLaunch && nav && nav->viewControllers().size() > 1) {
    nav->popViewControllerAnimated(animated);
    return;
  }
  ViewController* presented = nav ? static_cast<ViewController*>(nav) : this;
  if (presented->presentingViewController()) {
    presented->dismissViewControllerAnimated(animated);
  } else if (nav && nav->viewControllers().size() > 1) {
    nav->popViewControllerAnimated(animated);
  }
}

void NewChooseMemberViewController::hideAndNotifyOpenTalkSession(const std::shared_ptr<ViewController>& chat) {
  // Keep the picker alive while it leaves.
  auto self = shared_from_this();
  dismissPicker(false);
  if (auto* opened = conv::asChat(chat.get())) conv::handOverChat(*opened);
}

void NewChooseMemberViewController::openSingleChat() {
  const auto& other = now_selected_[1];
  auto chat = conv::chatOpener();
  chat->setTitleStr(other->emp_name());
  chat->setTalkType(0);
  std::vector<std::shared_ptr<Emp>> members = now_selected_;
  members.insert(members.end(), old_emps_.begin(), old_emps_.end());
  chat->setConvEmps(members);
  chat->setConvId(std::to_string(other->emp_id()));
  chat->setNeedUpdateTag(true);
  hideAndNotifyOpenTalkSession(chat->page());
}

void NewChooseMemberViewController::openGroup(const std::shared_ptr<Conversation>& conv) {
  auto chat = org::groupChatOf(conv);
  hideAndNotifyOpenTalkSession(chat->page());
}

void NewChooseMemberViewController::addButtonPressed() {
  const size_t n = now_selected_.size();
  switch (type_tag_) {
    case kModeLaunch:
      if (lanch_chat_parm_ && lanch_chat_parm_->hasMessage) return launchWithMessage();
      return chooseMemberAndOpenConversation();
    case kModeNewChat:
      if (n <= 1) return;
      if (n == 2) return openSingleChat();
      if (needShowAlert()) return;
      if (n > roomLeft()) return showGroupNumExceedAlert();
      return createConv();
    case kModeForward:
      return createConvWhenTransferMsg();
    case kModeAddMembers: {
      if (n == 0) return;
      auto d = delegete_.lock();
      conv_id_ = d ? d->convId() : "";
      auto db = OrvixDAO::getDatabase();
      const bool groupOnServer = d && d->talkType() != 0 && !conv_id_.empty() && db && db->isGroupCreate(conv_id_);
      if (needShowAlert()) return;
      if (n > roomLeft()) return showGroupNumExceedAlert();
      if (!groupOnServer) return createConv();
      if (!UserTipsUtil::checkNetworkAndUserstatus()) return;
      UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
      auto c = conn::getConn();
      if (!c || !c->modifyGroupMemberAndEmpsAndOperType(conv_id_, now_selected_, 0)) {
        KRVLoadingView::currentIndicator().hiddenForcibly(true);
        newChooserOneButtonAlert(util::ui::appName(), util::ui::localized("specialChoose_request_failed"));
        return;
      }
      pending_ = Pending::AddMembers;
      return;
    }
    default:
      return;
  }
}

void NewChooseMemberViewController::chooseMemberAndOpenConversation() {
  const size_t n = now_selected_.size();
  if (n <= 1) return;
  auto chat = conv::chatOpener();
  std::vector<std::shared_ptr<Emp>> members = now_selected_;
  members.insert(members.end(), old_emps_.begin(), old_emps_.end());
  if (n == 2) {
    chat->setTitleStr(now_selected_[1]->emp_name());
    chat->setTalkType(0);
    chat->setConvId(std::to_string(now_selected_[1]->emp_id()));
  } else {
    if (needShowAlert()) return;
    if (n > roomLeft()) return showGroupNumExceedAlert();
    chat->setTitleStr(util::ui::localized("specialChoose_multi_session"));
    chat->setTalkType(1);
    chat->setConvId("");
  }
  chat->setConvEmps(members);
  chat->setNeedUpdateTag(true);
  if (type_tag_ == kModeLaunch) {
    LogUtil::debug("来自Tormi移动app");
    // Its back button then returns to the portal screen that asked.
    conv::portalChat()->setLauchChatParm(lanch_chat_parm_);
    chat->setFromType(kNewChooserFromPortal);
  }
  hideAndNotifyOpenTalkSession(chat->page());
}

void NewChooseMemberViewController::launchWithMessage() {
  // The portal's message goes to the people chosen here through the same
  // launch as people the portal names itself: the launcher finds or makes
  // their chat, stores the message as the portal's own record (never a
  // record left from an earlier forward) and sends or shows it as the
  // portal's open type asks.
  const size_t n = now_selected_.size();
  if (n <= 1 || !lanch_chat_parm_) return;
  if (n > 2) {
    if (needShowAlert()) return;
    if (n > roomLeft()) return showGroupNumExceedAlert();
  }
  std::vector<std::shared_ptr<Emp>> others;
  for (const auto& e : now_selected_) {
    if (!isMe(*e)) others.push_back(e);
  }
  auto parm = lanch_chat_parm_;
  parm->empArray = others;
  parm->convRecord.reset();
  // The picker leaves the portal's stack first, so the chat goes where the
  // picker was.
  auto self = shared_from_this();
  dismissPicker(false);
  if (!conv::LauchChatUtil::getLauchChatUtil().openTalksession(parm)) {
    newChooserOneButtonAlert(util::ui::localized("hint"), util::ui::localized("specialChoose_request_failed"));
  }
}

void NewChooseMemberViewController::createConv() {
  // The existing members join the chosen people: from here on that is the
  // whole member list, the user included. It is kept apart from the chosen
  // list, so that a request that cannot go out leaves the choice (and the
  // existing members, who may not be taken off) as they were for a retry.
  group_members_ = now_selected_;
  for (const auto& e : old_emps_) {
    const int32_t id = e->emp_id();
    if (std::none_of(group_members_.begin(), group_members_.end(), [id](auto& s) { return s->emp_id() == id; })) {
      group_members_.push_back(e);
    }
  }
  auto screens = session::portalScreens();
  // A group name holds at most 48 bytes of UTF-8: the default title of
  // people with long names is cut on a character boundary, so the server
  // can take it (a longer one would be refused as a whole).
  const std::string title = screens->getDefaultTitleAndConvEmpArray(1, group_members_);
  new_conv_title_ = StringUtil::getNewGrpName(title).value_or(title);
  new_conv_id_.clear();
  auto db = OrvixDAO::getDatabase();
  if (auto existing = db ? db->searchConvsationByConvEmps(group_members_) : nullptr) {
    new_conv_id_ = existing->conv_id.get();
    new_conv_title_ = existing->conv_title.get();
    if (existing->last_msg_id.get() != -1) {
      if (type_tag_ == kModeForward) return showTransferToGroupTips();
      if (type_tag_ == kModeAddMembers) return switchToGroup(existing->last_msg_id.get());
      if (type_tag_ != kModeNewChat) return;
      auto chat = conv::chatOpener();
      chat->setTitleStr(new_conv_title_);
      chat->setTalkType(1);
      chat->setConvId(new_conv_id_);
      chat->setConvEmps(group_members_);
      chat->setNeedUpdateTag(true);
      chat->setLast_msg_id(existing->last_msg_id.get());
      return hideAndNotifyOpenTalkSession(chat->page());
    }
  }
  if (!UserTipsUtil::checkNetworkAndUserstatus()) return;
  UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
  auto c = conn::getConn();
  if (new_conv_id_.empty()) new_conv_id_ = screens->getNewConvIdByNowTime(c ? c->getSCurrentTime() : "0");
  if (!c || !c->createConversationAndNameAndEmps(new_conv_id_, new_conv_title_, group_members_)) {
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    newChooserOneButtonAlert(util::ui::localized("hint"), util::ui::localized("group_creat_group_fail"));
    return;
  }
  pending_ = Pending::CreateGroup;
}

void NewChooseMemberViewController::handleCmd(const std::string& name, int cmdId) {
  // Whatever the answer, a loading overlay on show goes away.
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  const bool timeout = name == "TIMEOUT_NOTIFICATION" && cmdId == kCmdTimeout;
  const bool groupAnswer = name == "CONVERSATION_NOTIFICATION" &&
                           (cmdId == kCmdGroupCreated || cmdId == kCmdGroupRefused || cmdId == kCmdGroupTimedOut);
  const bool membersAnswer =
      name == "MODIFYMEBER_NOTIFICATION" && (cmdId == kCmdMembersAdded || cmdId == kCmdMembersRefused);
  if (timeout) {
    // A request without a notification of its own timed out: the alert shows
    // whoever sent it, and ends the wait for the picker's add-members request.
    if (pending_ == Pending::AddMembers) pending_ = Pending::None;
    newChooserOneButtonAlert(util::ui::appName(), util::ui::localized("specialChoose_Communication_timeout"));
    return;
  }
  // Only the answer to the request this picker sent acts here: a group
  // answer while members are being added (or the reverse), or another
  // screen's answer, leaves the picker as it is.
  if (groupAnswer && pending_ != Pending::CreateGroup) return;
  if (membersAnswer && pending_ != Pending::AddMembers) return;
  if (!groupAnswer && !membersAnswer) return;
  pending_ = Pending::None;
  switch (cmdId) {
    case kCmdGroupCreated: groupCreated(); break;
    case kCmdGroupRefused: newChooserOneButtonAlert(util::ui::localized("hint"), util::ui::localized("group_creat_group_fail")); break;
    case kCmdGroupTimedOut:
      newChooserOneButtonAlert(util::ui::localized("hint"), util::ui::localized("group_creat_group_timeout"));
      break;
    case kCmdMembersAdded: membersAdded(); break;
    case kCmdMembersRefused:
      newChooserOneButtonAlert(util::ui::localized("hint"), util::ui::localized("specialChoose_addMember_fail"));
      break;
    default: break;
  }
}

void NewChooseMemberViewController::groupCreated() {
  auto db = OrvixDAO::getDatabase();
  auto c = conn::getConn();
  if (db && !db->searchConversationBy(new_conv_id_)) {
    session::portalScreens()->createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
        1, new_conv_id_, new_conv_title_, c ? c->getSCurrentTime() : "0", group_members_, 0);
    db->setGroupCreateFlag(new_conv_id_);
  }
  if (type_tag_ == kModeForward) return showTransferToGroupTips();
  UserDefaults::saveModifyGroupNameFlag(new_conv_id_);
  if (type_tag_ == kModeAddMembers) return switchToGroup(0);
  if (type_tag_ != kModeNewChat) return;
  auto chat = conv::chatOpener();
  chat->setConvId(new_conv_id_);
  chat->setTitleStr(new_conv_title_);
  chat->setTalkType(1);
  chat->setConvEmps(group_members_);
  chat->setNeedUpdateTag(true);
  chat->setLast_msg_id(0);
  hideAndNotifyOpenTalkSession(chat->page());
}

void NewChooseMemberViewController::switchToGroup(int32_t lastMsgId) {
  // The chat the details screen belongs to becomes the group, so what the
  // user types next goes to it; then the details screen shows the group.
  auto chat = conv::chatOpener();
  chat->setConvId(new_conv_id_);
  chat->setTalkType(1);
  chat->setTitleStr(new_conv_title_);
  chat->setConvEmps(group_members_);
  chat->setNeedUpdateTag(true);
  chat->setLast_msg_id(lastMsgId);
  chat->refresh();
  if (auto d = delegete_.lock()) d->membersChanged(new_conv_id_, new_conv_title_, 1, group_members_);
  dismissPicker(true);
}

void NewChooseMemberViewController::membersAdded() {
  auto db = OrvixDAO::getDatabase();
  nlohmann::json rows = nlohmann::json::array();
  std::string names;
  for (const auto& e : now_selected_) {
    rows.push_back({{"conv_id", conv_id_}, {"emp_id", std::to_string(e->emp_id())}});
    names += (names.empty() ? "" : ",") + e->getEmpName();
  }
  if (db) db->addConvEmp(rows);
  auto c = conn::getConn();
  if (!names.empty() && c) {
    const std::string notice = StringUtil::fillFormat(util::ui::localized("specialChoose_invitedMember_toGroup"), {names});
    session::logf("%s,%s", __func__, notice.c_str());
    c->saveGroupNotifyMsgAndMsgAndMsgTime(conv_id_, notice, c->getSCurrentTime());
  }
  session::logf("添加成员成功");
  std::vector<std::shared_ptr<Emp>> members = now_selected_;
  members.insert(members.end(), old_emps_.begin(), old_emps_.end());
  // The group's chat, which opened the details screen, shows the whole
  // member list at once and reloads its records, the notice line among them.
  auto chat = conv::chatOpener();
  if (chat && chat->convId() == conv_id_) {
    chat->setConvEmps(members);
    chat->setNeedUpdateTag(true);
    chat->refresh();
  }
  if (auto d = delegete_.lock()) d->membersChanged(conv_id_, "", 1, members);
  dismissPicker(true);
}
