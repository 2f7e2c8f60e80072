// conn: broadcasts and IM notices pushed by the server (71), stored once
// each by their message id.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/commands/message.h"
#include "platform/utf8.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "session/session_log.h"
#include "store/conv/orvix_dao.h"

namespace {

// A zero-terminated text of at most `size` bytes. The server cuts the title
// and the message by bytes, so a character cut off at the end is dropped and
// any other ill-formed byte replaced.
std::string fixedText(const char* bytes, size_t size) {
  return platform::validUtf8Field(std::string_view(bytes, strnlen(bytes, size)));
}

}  // namespace

void conn::processBroadcastNotice(const _BroadcastNotice& notice) {
  const std::string sender = std::to_string(notice.senderId);
  const std::string receiver = std::to_string(notice.receiverId);
  const std::string sendTime = std::to_string(notice.sendTime);
  const std::string msgId = std::to_string(static_cast<int32_t>(static_cast<uint32_t>(notice.messageId)));
  const std::string msgLen = std::to_string(notice.messageLength);
  const std::string title = fixedText(notice.title, sizeof(notice.title));
  // The first 10 bytes of the message are skipped, as those of a chat text.
  std::string message;
  const size_t length = std::min<size_t>(notice.messageLength, sizeof(notice.message));
  if (length > 10) message = fixedText(notice.message + 10, length - 10);
  auto db = OrvixDAO::getDatabase();
  if (!db) return;
  if (db->isBroadcastSaved(msgId)) {
    session::logf("broadcast has saved");
    return;
  }
  session::logf("SenderID--%s SendTime--%s MsgID--%s MsgLen---%s Titile--%s  Message---%s", sender.c_str(),
                sendTime.c_str(), msgId.c_str(), msgLen.c_str(), title.c_str(), message.c_str());
  session::logf(notice.broadcastType == 2 ? "%s，收到应用提醒" : "%s,收到普通的广播消息", "-[conn processBroadcastNotice:]");
  db->saveBroadcast(nlohmann::json::array({{{"sender_id", sender},
                                            {"recver_id", receiver},
                                            {"msg_id", msgId},
                                            {"sendtime", sendTime},
                                            {"msglen", msgLen},
                                            {"asz_titile", title},
                                            {"asz_message", message},
                                            {"broadcast_type", notice.broadcastType}}}));
}

namespace session {

void installBroadcastHandlers() {
  registerCommandHandler(71, [](conn& c, const uint8_t* body) {
    const auto notice = bodyAs<_BroadcastNotice>(body);
    if (notice.broadcastType == 1) logf("收到了一呼万应通知");
    c.processBroadcastNotice(notice);
  });
}

}  // namespace session
