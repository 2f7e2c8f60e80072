// conn: sending every message kind, the send answer (62) that confirms an
// own message, the resend of own messages still sending, read notices, and
// the user-info and group-info requests the receive road and the login
// chain make. Bodies are never logged: ids and lengths only.
#include <cstdlib>
#include <memory>

#include "engine/commands/group.h"
#include "engine/commands/message.h"
#include "engine/commands/directory.h"
#include "platform/checked_numbers.h"
#include "session/conn.h"
#include "session/mass_send.h"
#include "session/messages/outgoing_message.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/file_assistant_doa.h"
#include "store/side/user_data_dao.h"

namespace {

// Values written to an own record's send flag by processSendMsgAck: 1 once the server took the
// message, -1 once it refused it.
constexpr int32_t kSendStateAcknowledged = 1;
constexpr int32_t kSendStateFailed = -1;
bool isSystemGroup(const std::string& convId) { return UserDataDAO::getDatabase()->isSystemGroup(convId); }

// The system-group lookup reads the database, and it runs only for conversation type 1; any other
// type gets system = false without a query. Callers with another group type must therefore pass 1
// to have the lookup made.
session::OutgoingConversation conversationOf(const std::string& convId, int convType) {
  bool system = convType == 1 && isSystemGroup(convId);
  return {convId, convType, system};
}

}  // namespace

// The common last step of every send. The status check comes before the check for an empty
// message, so callers that are offline can pass nullopt and still get the offline line in the log.
// True means only that the engine accepted the message; whether the server did is learned later in
// processSendMsgAck.
bool conn::sendOutgoing(const char* name, const std::optional<session::OutgoingMessage>& message) {
  if (userStatus.load() != 0) {
    session::logf("%s,user is offline, not sent", name);
    return false;
  }
  if (!message) {
    session::logf("%s,no route or a field does not fit, not sent", name);
    return false;
  }
  session::logf("%s,msg id %lld, type %d, %zu content bytes", name, static_cast<long long>(message->msgId),
                message->msgType, message->content.size());
  // The context can be null here, and that case is turned into an error code so that it takes the
  // same refusal path as an engine error.
  int ret = withContext([&](_ConnCB* ctx) {
    return ctx ? session::sendOutgoingMessage(ctx, *message) : engine::kErrInvalidArgument;
  });
  if (ret != 0) {
    if (message->logRefusal) session::logf("ret is %d", ret);
    return false;
  }
  return true;
}

bool conn::sendMsgAndConvTypeAndMsgTypeAndMsgAndMsgIdAndTimeAndReceiptMsgFlag(
    const std::string& convId, int convType, int msgType, const std::string& msg, int64_t msgId, int32_t time,
    int receiptMsgFlag) {
  const char* name = "-[conn sendMsg:andConvType:andMsgType:andMsg:andMsgId:andTime:andReceiptMsgFlag:]";
  // Leaving early while offline spares the database lookup in conversationOf and the building of
  // the message; sendOutgoing then logs the refusal and returns false.
  if (userStatus.load() != 0) return sendOutgoing(name, std::nullopt);
  session::OutgoingHeader header{msgType, msgId, time, receiptMsgFlag};
  return sendOutgoing(name, session::textOutgoing(conversationOf(convId, convType), header, msg));
}

bool conn::sendMsgAndConvTypeAndMsgTypeAndFileSizeAndFileNameAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
    const std::string& convId, int convType, int msgType, int32_t fileSize, const std::string& fileName,
    const std::string& fileUrl, int64_t msgId, int32_t time, int receiptMsgFlag) {
  const char* name =
      "-[conn sendMsg:andConvType:andMsgType:andFileSize:andFileName:andFileUrl:andMsgId:andTime:andReceiptMsgFlag:]";
  if (userStatus.load() != 0) return sendOutgoing(name, std::nullopt);
  session::OutgoingHeader header{msgType, msgId, time, receiptMsgFlag};
  // Every type except 0 and 8 counts as a group. The lookup is made with type 1 so that the
  // system-group check runs, and the real type is put back afterwards: type 2 is looked up as 1,
  // gets its system flag, and is sent as 2.
  bool group = convType != 0 && convType != 8;
  auto conv = conversationOf(convId, group ? 1 : convType);
  conv.convType = convType;
  return sendOutgoing(name, session::fileOutgoing(conv, header, static_cast<uint32_t>(fileSize), fileName, fileUrl));
}

bool conn::sendLongMsgAndConvTypeAndMsgTypeAndFileSizeAndMessageHeadAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
    const std::string& convId, int convType, int msgType, int32_t fileSize, const std::string& messageHead,
    const std::string& fileUrl, int64_t msgId, int32_t time, int receiptMsgFlag) {
  const char* name = "-[conn sendLongMsg:andConvType:andMsgType:andFileSize:andMessageHead:andFileUrl:andMsgId:"
                     "andTime:andReceiptMsgFlag:]";
  if (userStatus.load() != 0) return sendOutgoing(name, std::nullopt);
  session::OutgoingHeader header{msgType, msgId, time, receiptMsgFlag};
  bool group = convType != 0 && convType != 8;
  auto conv = conversationOf(convId, group ? 1 : convType);
  // As for files, the real type replaces the 1 used for the lookup; without this every group kind
  // would go out as type 1.
  conv.convType = convType;
  return sendOutgoing(name,
                      session::longOutgoing(conv, header, static_cast<uint32_t>(fileSize), messageHead, fileUrl));
}

bool conn::reSendMsg(const ConvRecord& record) {
  session::logf("-[conn reSendMsg:] record %d, msg id %lld, type %d", record.msgId.get(),
                static_cast<long long>(record.origin_msg_id.get()), record.msg_type.get());
  int type = record.msg_type.get();
  // Only these message types can be rebuilt from a stored record; for others nothing is sent and
  // the record is left as it is.
  if (type != 0 && type != 1 && type != 2 && type != 4 && type != 7) return false;
  bool group = record.conv_type.get() != 0 && record.conv_type.get() != 8;
  bool system = group && isSystemGroup(record.conv_id.get());
  // The message is rebuilt from the record, with the current time passed beside it.
  return sendOutgoing("-[conn reSendMsg:]", session::resendOutgoing(record, getCurrentTime(), system));
}

// A record that cannot be sent does not stop the loop, it is only left out of the count. While
// offline every record is refused by sendOutgoing and the result is 0.
int conn::reSendUnsentMessages() {
  int sent = 0;
  for (const auto& record : OrvixDAO::getDatabase()->getAllSendingRecords()) {
    if (record && reSendMsg(*record)) ++sent;
  }
  session::logf("-[conn reSendUnsentMessages] %d sent again", sent);
  return sent;
}

// Mass-send copies are handled first and end here. Otherwise the answer's message id is matched to
// the local record through its origin id, and the result decides between the sent and the failed
// state.
void conn::processSendMsgAck(const _SendMSGAck& ack) {
  if (session::handleMassSendAnswer(ack)) return;  // a copy of a mass record
  const int32_t result = ack.result;
  // The unsigned id is printed as a signed 64-bit number, so one with the top bit set gives a
  // negative string; the lookup compares this text.
  const std::string id = std::to_string(static_cast<long long>(static_cast<int64_t>(ack.messageId)));
  auto db = OrvixDAO::getDatabase();
  auto local = db->getMsgIdByOriginMsgId(id);
  if (!local) {
    session::logf("发送消息通知收到后，没有找到发送消息的记录，对应的消息id为%s", id.c_str());
    return;
  }
  const int recordId = platform::leadingInteger<int>(*local, 0);
  if (result == 0) {
    // The flag is stored before the notification is posted, so that a screen reading the record on
    // command 13 finds the new state.
    db->updateSendFlagByMsgIdAndSendFlag(*local, kSendStateAcknowledged);
    // The upload of a file message, if one ran, is done now.
    FileAssistantDOA::getDatabase()->updateUploadStateWithUploadidWithState(*local, 1);
    session::postImNotification("CONVERSATION_NOTIFICATION", 13, {{"MSG_ID", recordId}});
    return;
  }
  // A refusal is a failure the screens show, not a message still sending.
  session::logf("-[conn processSendMsgAck:] record %d refused, result %d", recordId, result);
  db->updateSendFlagByMsgIdAndSendFlag(*local, kSendStateFailed);
  session::postImNotification("CONVERSATION_NOTIFICATION", 14, {{"MSG_ID", recordId}});
}

// The message is named to the server by its sender and origin id, not by the local record id.
bool conn::sendMsgReadNotice(const ConvRecord& record) {
  const uint32_t sender = static_cast<uint32_t>(record.emp_id.get());
  const uint64_t msgId = static_cast<uint64_t>(record.origin_msg_id.get());
  const uint32_t now = static_cast<uint32_t>(getCurrentTime());
  return sendRequest("-[conn sendMsgReadNotice:]", session::RequestKind::None,
                     [&](_ConnCB* ctx) { return CLIENT_SendMsgReadNotice(ctx, sender, msgId, 1, now); });
}

// The request made without the user asking, for instance by the receive road for an unknown peer.
// It is sent with kind None and a last argument of 0, where getUserInfo uses its own request kind
// and 1.
bool conn::getUserInfoAuto(int32_t empId) {
  return sendRequest("-[conn getUserInfoAuto:]", session::RequestKind::None, [&](_ConnCB* ctx) {
    return CLIENT_GetUserInfo(ctx, static_cast<uint32_t>(empId), 0);
  });
}

bool conn::getUserInfo(int32_t empId) {
  constexpr uint32_t kExplicitRequest = 1;
  return sendRequest("-[conn getUserInfo:]", session::RequestKind::GetUserInfo, [&](_ConnCB* ctx) {
    return CLIENT_GetUserInfo(ctx, static_cast<uint32_t>(empId), kExplicitRequest);
  });
}

bool conn::modifyUserInfoAndNewValue(int fieldType, const std::string& value) {
  // Checked before the casts below, which narrow both the field and the length to one byte: a
  // field of 256 would otherwise arrive as 0.
  if (fieldType < 0 || fieldType > 255 || value.size() > kModifyUserInfoValueBytes) {
    session::logf("-[conn modifyUserInfo:andNewValue:] field %d refused: %zu bytes", fieldType, value.size());
    return false;
  }
  return sendRequest("-[conn modifyUserInfo:andNewValue:]", session::RequestKind::ModifyUserInfo,
                          [&](_ConnCB* ctx) {
                            return CLIENT_ModifyUserInfo(ctx, static_cast<uint8_t>(fieldType),
                                                         static_cast<uint8_t>(value.size()), value.c_str());
                          });
}

// True means the engine took the request; the group's data comes later in a separate answer, so
// callers cannot rely on it being stored on return.
bool conn::getGroupInfo(const std::string& groupId) {
  session::logf("-[conn getGroupInfo:] %s", groupId.c_str());
  int ret = withContext([&](_ConnCB* ctx) {
    return ctx ? CLIENT_GetGroupInfo(ctx, groupId.c_str()) : engine::kErrInvalidArgument;
  });
  return ret == 0;
}
