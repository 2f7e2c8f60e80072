// conn: the receive road of an incoming chat message (63). The message
// thread turns the engine's record into a MsgNotice; the serial task queue
// makes sure its conversation exists, stores each of its records once
// (acknowledged through the store, command 64) and announces each stored
// record with "CONVERSATION_NOTIFICATION" command 19. Group membership is
// never changed from a message: an unknown group, or one the user is not a
// member of, is asked of the server, whose group answer sets the members.
#include <any>
#include <cstdlib>
#include <mutex>
#include <set>

#include "engine/commands/message.h"
#include "platform/checked_numbers.h"
#include "session/conn.h"
#include "session/messages/mass_reply.h"
#include "session/messages/received_message.h"
#include "session/offline_hooks.h"
#include "session/session_log.h"
#include "session/session_manager_hooks.h"
#include "session/session_notifications.h"
#include "session/session_tunables.h"
#include "store/conv/orvix_dao.h"
#include "store/records/record_fields.h"
#include "util/NotificationUtil.h"

namespace {

constexpr int32_t kMsgKindSingle = 0;
constexpr int32_t kMsgKindGroup = 1;
constexpr int32_t kMsgKindSecondGroup = 2;

using store::rowInt;

// True when a record of this sender with this network id (whole, or as the
// parts "<id>|<n>" of a text) was stored before: the server repeats a
// message whose acknowledgement it did not see.
bool storedBefore(int32_t senderId, int64_t msgId) {
  std::string id = std::to_string(msgId);
  nlohmann::json rows = OrvixDAO::getDatabase()->querySql(
      {"select count(*) as n from conv_records where emp_id = ? and (origin_msg_id = ? or origin_msg_id like ?)",
       {senderId, id, id + "|%"}});
  return !rows.empty() && rowInt(rows[0], "n") > 0;
}

// Groups whose information this process asked for because of a message.
bool firstGroupInfoRequest(const std::string& groupId) {
  static std::mutex m;
  static std::set<std::string> asked;
  std::lock_guard<std::mutex> lock(m);
  return asked.insert(groupId).second;
}

}  // namespace

std::shared_ptr<MsgNotice> conn::getMsgNoticeObject(const _MSGNotice& record) {
  return session::msgNoticeOf(record);
}

void conn::handleIncomingMessage(const _MSGNotice& record) {
  auto notice = getMsgNoticeObject(record);
  if (!notice) return;
  // Queued before it is counted: a watchdog that sees every announced
  // message counted queues the completion behind this one.
  addTaskToQueue([this, notice] { processRcvMsg(notice); });
  if (notice->isOffline == 1) ++curRcvOfflineMsgCount;
}

// Single chats: shown again when hidden, or created with the peer's name
// (the peer's profile is asked for when the directory does not know it).
void conn::prepareSingleConversation(const std::string& convId, const MsgNotice& n) {
  auto db = OrvixDAO::getDatabase();
  if (auto conv = db->searchConversationBy(convId)) {
    if (rowInt(*conv, "display_flag") == 1) db->updateDisplayFlagAndFlag(convId, 0);
    return;
  }
  auto peer = db->searchEmp(convId);
  std::string title = convId;
  if (peer && peer->contains("emp_name") && (*peer)["emp_name"].is_string()) title = (*peer)["emp_name"];
  if (!peer) {
    session::logf("单聊用户不存在，需要主动获取用户资料");
    getUserInfoAuto(platform::leadingInteger<int>(convId, 0));
  }
  db->addConversation(nlohmann::json::array({{{"conv_id", convId},
                                              {"conv_type", "0"},
                                              {"conv_title", title},
                                              {"recv_flag", "0"},
                                              {"create_emp_id", std::to_string(n.senderId)},
                                              {"create_time", getSCurrentTime()}}}));
}

// Groups: answers whether the group is muted. A group not known here is
// created with a provisional title and asked of the server.
bool conn::prepareGroupConversation(const std::string& convId, const MsgNotice& n) {
  auto db = OrvixDAO::getDatabase();
  auto conv = db->searchConversationBy(convId);
  if (n.isGroup == kMsgKindGroup && conv && !db->userExistInConvEmp(convId) && firstGroupInfoRequest(convId)) {
    session::logf("群组%s的成员中没有当前用户，从服务器端取群组信息数据", convId.c_str());
    getGroupInfo(convId);
  }
  if (conv) {
    if (rowInt(*conv, "display_flag") == 1) db->updateDisplayFlagAndFlag(convId, 0);
    return rowInt(*conv, "recv_flag") == 1;
  }
  if (n.isGroup != kMsgKindGroup) return false;
  session::logf("群组还没有创建，还没有收到创建群组通知，首先在本地先创建一个会话");
  session::logf("群组消息对应的时间是%d", n.msgTime);
  db->addConversation(nlohmann::json::array({{{"conv_id", convId},
                                              {"conv_type", "1"},
                                              {"conv_title", session::provisionalGroupTitle(n)},
                                              {"recv_flag", "0"},
                                              {"create_emp_id", "0"},
                                              {"create_time", ""}}}));
  session::logf("从服务器端取群组信息数据");
  firstGroupInfoRequest(convId);
  getGroupInfo(convId);
  return false;
}

// A message that is not stored is acknowledged at once, or, during the
// offline phase, with the phase's batch after its completion.
void conn::acknowledgeUnstored(const MsgNotice& n, bool collect) {
  if (collect) {
    addOfflinePhaseAck(n.msgId, n.netID);
  } else {
    sendRcvMsgAckWithMsgIdAndNetId(n.msgId, n.netID);
  }
}

void conn::processRcvMsg(std::shared_ptr<MsgNotice> notice) {
  if (!notice) return;
  const MsgNotice& n = *notice;
  const int32_t me = platform::leadingInteger<int>(userId.get(), 0);
  // Whoever sends is online (skipped while offline messages arrive).
  setUserStatusToOnlineIfNotOnline(n);
  bool collect = false;
  bool last = false;
  if (n.isOffline == 1) {
    collect = !isOfflineMsgFinish.load();
    offlineMsgTotal = n.offMsgTotal;
    const int count = ++offlineMsgCurCount;
    session::logf("离线消息数量为%d，当前收到的离线消息数量为%d ", n.offMsgTotal, count);
  }
  if (!isOfflineMsgFinish.load() && offlineMsgTotal.load() >= 1 && offlineMsgCurCount.load() == offlineMsgTotal.load()) {
    last = true;
  }

  const std::string convId = session::receivedConvId(n, me);
  bool muted = false;
  if (n.isGroup == kMsgKindSingle) {
    prepareSingleConversation(convId, n);
  } else if (n.isGroup == kMsgKindGroup || n.isGroup == kMsgKindSecondGroup) {
    muted = prepareGroupConversation(convId, n);
  }
  session::ReceivedStates states = session::receivedStates(n, me, muted);
  std::vector<nlohmann::json> records = session::receivedRecords(n, convId, states, me);
  session::logf("-[conn processRcvMsg:] msg id %lld, net id %d, kind %d, type %d, %d bytes, %zu records",
                static_cast<long long>(n.msgId), n.netID, n.isGroup, n.msgType, n.msgLen, records.size());

  if (convId.empty()) {
    // No conversation to put it in (a message from outside the IM): not
    // stored, but acknowledged so the server does not send it again.
    if (!records.empty()) acknowledgeUnstored(n, collect);
    records.clear();
  } else if (!records.empty() && storedBefore(n.senderId, n.msgId)) {
    session::logf("消息%lld已经保存过，不再重复保存", static_cast<long long>(n.msgId));
    acknowledgeUnstored(n, collect);
    records.clear();
  }
  // A receiver's answer to one of the user's mass messages is counted in
  // the mass store too; an open mass chat redraws the record's counter.
  if (auto reply = session::storeMassReply(n, records, me)) {
    session::postImNotification("CONVERSATION_NOTIFICATION", session::kMassReplyStoredCmd,
                                {{"conv_id", reply->convId}, {"mass_msg_id", reply->massMsgId}});
  }
  auto db = OrvixDAO::getDatabase();
  for (nlohmann::json& record : records) {
    if (collect) {
      std::lock_guard<std::mutex> lock(offline_mutex_);
      offlineMsgArray.push_back(record);
      continue;
    }
    auto stored = db->addConvRecord(nlohmann::json::array({record}), notice);
    if (stored && stored->contains("msg_id")) {
      sendMsgNotice2AndConvIdAndAlert(std::to_string(rowInt(*stored, "msg_id")), convId, states.alert);
    }
  }
  if (last) {
    session::offlineHooks()->sendRcvOfflineMsgFinishNotify(*this);
  } else if (collect) {
    // The next offline message must come within its own deadline.
    session::offlineHooks()->processRcvOfflineMsgTimeout(*this, session::kOfflineNextMessageSeconds);
  }
}

void conn::sendMsgNotice2AndConvIdAndAlert(const std::string& msgId, const std::string& convId, bool alert) {
  if (!isOfflineMsgFinish.load()) {
    std::lock_guard<std::mutex> lock(offline_mutex_);
    offLineMsgs.push_back({{"msg_id", msgId}, {"conv_id", convId}});
    return;
  }
  if (alert && session::sessionManager()->isAppActive() && playNewMessageAlert) {
    playNewMessageAlert(!curConvId.get().empty() && curConvId.get() == convId ? 2 : 1);
  }
  auto object = std::make_shared<OrvixNotification>();
  object->cmdId = 19;
  nlohmann::json userInfo = {{"msg_notice", {{"convId", convId}, {"msgId", msgId}, {"msgType", 0}}}};
  NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo("CONVERSATION_NOTIFICATION",
                                                                          std::any(object), userInfo);
}

void conn::saveGroupNotifyMsgAndMsgAndMsgTime(const std::string& convId, const std::string& msg,
                                              const std::string& msgTime) {
  nlohmann::json record = {{"conv_id", convId}, {"emp_id", userId.get()}, {"msg_type", "8"},
                           {"msg_body", msg},   {"msg_time", msgTime},   {"read_flag", "0"},
                           {"msg_flag", "0"},   {"send_flag", "1"},      {"file_name", ""},
                           {"file_size", "0"},  {"origin_msg_id", ""}};
  auto stored = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array({record}));
  if (stored && stored->contains("msg_id")) {
    sendMsgNotice2AndConvIdAndAlert(std::to_string(rowInt(*stored, "msg_id")), convId, false);
  }
}

nlohmann::json conn::takeOffLineMsgs() {
  std::lock_guard<std::mutex> lock(offline_mutex_);
  nlohmann::json out = std::move(offLineMsgs);
  offLineMsgs = nlohmann::json::array();
  return out;
}

size_t conn::offlineMsgArrayCount() {
  // Acknowledgements still to send count too: no automatic reconnection
  // cuts them short.
  const OfflineAckProgress acks = offlineAckProgress();
  const size_t unsent = acks.running ? acks.total - acks.sent : 0;
  std::lock_guard<std::mutex> lock(offline_mutex_);
  return offlineMsgArray.size() + unsent;
}

nlohmann::json conn::takeOfflineMsgArray() {
  std::lock_guard<std::mutex> lock(offline_mutex_);
  nlohmann::json out = std::move(offlineMsgArray);
  offlineMsgArray = nlohmann::json::array();
  return out;
}
