// Read notices: a peer read one of the user's receipt messages (75), and
// the server confirmed the user's own read notice (74).
#include <cstdlib>

#include "engine/commands/message.h"
#include "platform/checked_numbers.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "session/receipts/msg_conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/receipt_dao.h"

namespace {

std::string networkIdText(uint64_t id) { return std::to_string(static_cast<int64_t>(id)); }

// 74: the read notices of the records with that network id from that
// sender went out.
void onReadNoticeAnswer(conn&, const uint8_t* body) {
  const auto ack = session::bodyAs<engine::ReadNoticeAck>(body);
  session::logf("收到了已读通知发送结果");
  if (static_cast<int32_t>(ack.value0) != 0) return;
  const std::string origin = networkIdText(ack.messageId);
  // A received text is stored in parts ("<id>|<part>"): every part of the
  // message is marked, never a longer id that starts with the same digits.
  auto found = OrvixDAO::getDatabase()->getMsgIdArrayByOriginMsgIdAndSenderId(origin,
                                                                             static_cast<int32_t>(ack.value8));
  if (!found || found->empty()) return;
  const std::vector<std::string>& ids = *found;
  ReceiptDAO::getDataBase()->updateMsgReadNoticeFlag(ids);
  session::postImNotification("CONVERSATION_NOTIFICATION", 38,
                              {{"MSG_ID", platform::leadingInteger<int>(ids.front(), 0)}, {"origin_msg_id", origin}});
}

}  // namespace

void conn::processMsgReadNotice(const _MsgReadNotice& notice) {
  if (notice.flag != 1) return;
  const std::string origin = networkIdText(notice.messageId);
  auto db = OrvixDAO::getDatabase();
  const int32_t reader = static_cast<int32_t>(notice.readerId);
  for (const int32_t recordId : db->getOwnMsgIdArrayOfReadNotice(origin)) {
    if (!db->isEmpInConvOfRecord(recordId, reader)) {
      session::logf("已读通知的读者%d不在消息%d的会话里，忽略", reader, recordId);
      continue;
    }
    ReceiptDAO::getDataBase()->updateMsgReadStateAndEmpIdAndReadTime(recordId, reader,
                                                                     static_cast<int32_t>(notice.time));
    session::postImNotification("CONVERSATION_NOTIFICATION", 21, {{"MSG_ID", recordId}});
  }
}

namespace session {

void installReadStateHandlers() {
  registerCommandHandler(74, onReadNoticeAnswer);
  registerCommandHandler(75, [](conn& c, const uint8_t* body) {
    c.processMsgReadNotice(bodyAs<_MsgReadNotice>(body));
  });
  registerCommandHandler(187, [](conn&, const uint8_t* body) {
    MsgConn::getConn()->processMsgReadNotify(bodyAs<engine::ReadNoticeList>(body));
  });
  ReceiptDAO::getDataBase()->setOwnStatusSource([] { return conn::getConn()->userStatus.load(); });
}

}  // namespace session
