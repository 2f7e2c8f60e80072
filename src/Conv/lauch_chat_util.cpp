/*
 * Turns a portal request into a LaunchChatParm, then either hands it to the member picker or goes
 * on to set up the conversation. openTalksession works on the shared chat and portal objects: it
 * picks or creates the conversation, saves the message if there is one, and only then gives the
 * chat its title, type and id. A failed save puts back what was changed on the chat and portal.
 * The id, title and type of the latest conversation stay in the singleton for its getters.
 */
#include "Conv/lauch_chat_util.h"

#include "Conv/talk_session_util2.h"
#include "Conv/chat_opener.h"
#include "platform/ui/navigation_controller.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "store/records/shared_records.h"
#include "util/LogUtil.h"

namespace conv {

namespace {

constexpr int32_t kFromPortal = 11;
constexpr int32_t kSendWithoutShowing = 0;
constexpr int32_t kShowAndSend = 1;

// For the log line: {"a", "b"} gives "a,b".
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) out += (out.empty() ? "" : ",") + s;
  return out;
}

}  // namespace

// Created on first use and shared by all callers, so each launch overwrites the conversation id,
// title and type of the one before.
LauchChatUtil& LauchChatUtil::getLauchChatUtil() {
  static LauchChatUtil shared;
  return shared;
}

// Checks the request before the chat or the portal is touched. An empty message is refused only
// for open type 0, and an empty account list only when isSelect is false. With no accounts, no
// message and open type 1, isSelect true opens the picker while isSelect false returns false.
bool LauchChatUtil::lauchChatWithUserAccountsAndMsgAndOpenTypeAndIsSelectAndVC(
    const std::vector<std::string>& accounts, const std::string& msg, int32_t openType, bool isSelect,
    platform::ui::ViewController* vc) {
  if (!vc) {
    LogUtil::debug("view controller is nil");
    return false;
  }
  auto parm = std::make_shared<LaunchChatParm>();
  if (!msg.empty()) {
    LogUtil::debug("有消息参数:" + msg);
    parm->hasMessage = true;
    parm->messageStr = msg;
  } else if (openType == kSendWithoutShowing) {
    LogUtil::debug("消息为空，并且不打开会话，属于参数错误");
    return false;
  }
  if (!accounts.empty()) {
    parm->hasUserAccounts = true;
    parm->userAccounts = accounts;
    auto db = OrvixDAO::getDatabase();
    const std::string me = conn::getConn()->userId.get();
    // One refused account ends the whole launch; the employees already collected go away with
    // parm.
    for (const auto& account : accounts) {
      auto emp = db->getEmpInfoByUsercode(account);
      // Someone the directory does not know, or the user himself: refused.
      if (!emp || std::to_string(emp->emp_id()) == me) return false;
      parm->empArray.push_back(emp);
    }
    LogUtil::debug("有账号参数:" + joined(accounts));
  } else if (!isSelect) {
    LogUtil::debug("没有传用户，并且不需要选择，属于参数错误");
    return false;
  }
  parm->openType = openType;
  parm->isSelect = isSelect;
  // Held weakly, so a launch waiting in the picker does not keep the screen alive; whoever uses it
  // later must lock it and check for null.
  parm->viewController = vc->weak_from_this();
  if (isSelect) {
    LogUtil::debug("需要打开选人界面");
    openSelectMember(parm);
    return true;
  }
  return openTalksession(parm);
}

// The picker receives the same parm, with the employees of any accounts that were passed already
// in empArray. Without a live controller, a picker or a navigation controller nothing is pushed.
void LauchChatUtil::openSelectMember(const std::shared_ptr<LaunchChatParm>& parm) {
  auto vc = std::static_pointer_cast<platform::ui::ViewController>(parm->viewController.lock());
  auto picker = memberPicker ? memberPicker(parm) : nullptr;
  if (!vc || !picker || !vc->navigationController()) return;
  vc->navigationController()->pushViewController(picker, true);
}

// Needs at least one employee in empArray. The user himself is not expected there: the group
// branch adds him.
bool LauchChatUtil::openTalksession(const std::shared_ptr<LaunchChatParm>& parm) {
  if (parm->empArray.empty()) return false;
  auto chat = conv::chatOpener();
  auto portal = conv::portalChat();
  auto& helper = talkSessionUtil2::getTalkSessionUtil();
  auto db = OrvixDAO::getDatabase();
  // A message the chat cannot store refuses the launch: the chat keeps
  // what it was set to before (it may be on screen with another
  // conversation).
  const int32_t fromTypeBefore = chat->fromType();
  // The source type, launch parameters, members and last message id are changed before the save
  // can fail, so they are copied before the first setter runs. Another setter placed above the
  // save needs its own copy and restore.
  const std::shared_ptr<LaunchChatParm> parmBefore = portal->lauchChatParm();
  const std::vector<std::shared_ptr<Emp>> empsBefore = chat->convEmps();
  const int32_t lastMsgIdBefore = chat->last_msg_id();
  chat->setFromType(kFromPortal);
  portal->setLauchChatParm(parm);
  // One employee gives a single chat whose conversation id is the employee id. Two employees give
  // a group of three, as the user is added when the database knows him.
  if (parm->empArray.size() == 1) {
    const auto& emp = parm->empArray.front();
    newConvType_ = 0;
    newConvId_ = std::to_string(emp->emp_id());
    newConvTitle_ = emp->emp_name();
    chat->setConvEmps({emp});
    chat->setLast_msg_id(0);
    LogUtil::debug("会话为单聊类型");
    helper.createSingleConversationAndTitle(newConvId_, newConvTitle_);
  } else {
    LogUtil::debug("会话为群聊类型");
    newConvType_ = 1;
    std::vector<std::shared_ptr<Emp>> members = parm->empArray;
    if (auto me = db->getEmployeeById(conn::getConn()->userId.get())) members.push_back(me);
    chat->setConvEmps(members);
    // The member list decides whether a group exists, so it must already include the user here. A
    // match is reused with its own id, title and last message id, and no second group is created
    // for the same people.
    if (auto found = db->searchConvsationByConvEmps(members)) {
      newConvId_ = found->conv_id.get();
      newConvTitle_ = found->conv_title.get();
      chat->setLast_msg_id(found->last_msg_id.get());
      LogUtil::debug(found->last_msg_id.get() == -1 ? "群聊已经存在，但还未真正创建" : "群聊已经存在，并已经创建");
    } else {
      // One time value serves both the new id and the creation time, so the two agree.
      const std::string now = conn::getConn()->getSCurrentTime();
      newConvTitle_ = talkSessionUtil2::getDefaultTitleAndConvEmpArray(1, members);
      newConvId_ = talkSessionUtil2::getNewConvIdByNowTime(now);
      // The same -1 that the branch above logs as a group existing locally but not truly created
      // yet.
      chat->setLast_msg_id(-1);
      talkSessionUtil2::createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
          1, newConvId_, newConvTitle_, now, members, 0);
      LogUtil::debug("群聊不存在，先在本地创建");
    }
  }
  if (parm->hasMessage) {
    auto record = std::make_shared<ConvRecord>();
    record->conv_id = newConvId_;
    record->conv_type = newConvType_;
    record->msg_type = 0;
    record->msg_body = parm->messageStr;
    // saveMsgFromTormi takes no arguments: the record travels in parm, which the portal was given
    // above, so it must be attached before the save.
    parm->convRecord = record;
    if (!portal->saveMsgFromTormi()) {
      chat->setFromType(fromTypeBefore);
      portal->setLauchChatParm(parmBefore);
      chat->setConvEmps(empsBefore);
      chat->setLast_msg_id(lastMsgIdBefore);
      return false;
    }
    // Only open type 1 leaves the sending to the chat screen; type 0 sends at the end of this
    // method.
    if (parm->openType == kShowAndSend) {
      LogUtil::debug("需要打开会话，那么在打开会话时启用消息发送");
      portal->setSendMsgFromTormiFlag(true);
    }
  }
  // Title, type and id are set only after the save has succeeded, which is why the restore above
  // does not cover them.
  chat->setTitleStr(newConvTitle_);
  chat->setTalkType(newConvType_);
  chat->setConvId(newConvId_);
  if (parm->openType != kSendWithoutShowing) {
    chat->setNeedUpdateTag(true);
    auto vc = std::static_pointer_cast<platform::ui::ViewController>(parm->viewController.lock());
    if (vc && vc->navigationController()) vc->navigationController()->pushViewController(chat->page(), true);
  } else {
    LogUtil::debug("不需要打开会话，那么直接调用发送");
    // A launch with open type 0 is accepted only with a message, so one has been saved by the time
    // it gets here.
    portal->sendMsgFromTormi();
  }
  return true;
}

}  // namespace conv
