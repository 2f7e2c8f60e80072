/*
 * Turns an engine notice into rows for the conversation store. msgNoticeOf copies the raw record
 * into a MsgNotice; receivedConvId and receivedStates then work out where the message belongs and
 * which flags it gets, and receivedRecords combines both into rows. Nothing is stored here. An
 * empty conversation id or an empty list of rows means there is nothing to keep.
 */
#include "session/messages/received_message.h"

#include <algorithm>
#include <cstring>

#include "engine/commands/message.h"
#include "engine/engine_config.h"
#include "util/StringUtil.h"
#include "util/safe_path.h"

namespace session {

namespace {

constexpr int32_t kKindSingle = 0;
constexpr int32_t kKindGroup = 1;
constexpr int32_t kKindSecondGroup = 2;

std::string str(int64_t v) { return std::to_string(v); }

// The fields shared by all rows of one message. Most numbers go in as text, but msg_group_time,
// rcv_msg_id and rcv_net_id keep the type they have in the notice.
nlohmann::json baseRecord(const MsgNotice& n, const std::string& convId, const ReceivedStates& s) {
  return {{"conv_id", convId},
          {"emp_id", str(n.senderId)},
          {"msg_time", str(n.msgTime)},
          {"read_flag", str(s.readFlag)},
          {"msg_flag", str(s.msgFlag)},
          {"send_flag", "1"},
          {"msg_group_time", n.msgGroupTime},
          {"receipt_msg_flag", str(n.receiptMsgFlag)},
          {"rcv_msg_id", n.msgId},
          {"rcv_net_id", n.netID}};
}

// The shortest match is "[#]", whose inner name is empty; addTextParts drops it later.
bool isPictureToken(const std::string& part) {
  return part.size() >= 3 && part.compare(0, 2, "[#") == 0 && part.back() == ']';
}

void addTextParts(const MsgNotice& n, const nlohmann::json& base, std::vector<nlohmann::json>& out) {
  std::vector<std::string> parts;
  StringUtil::seperateMsgAndImageArray(n.msgBody, parts);
  int remaining = static_cast<int>(parts.size());
  for (const std::string& part : parts) {
    nlohmann::json r = base;
    // Parts are numbered downwards so that each row has its own id: three parts of message 500
    // become "500|3", "500|2" and "500|1". The last part always has number 1.
    r["origin_msg_id"] = str(n.msgId) + "|" + std::to_string(remaining--);
    r["file_size"] = "0";
    if (isPictureToken(part)) {
      // Removes the two leading characters and the closing bracket: "[#abc.png]" has 10
      // characters, and the 7 from position 2 are "abc.png". The body then becomes "abc", while
      // file_name keeps the extension.
      std::string inner = part.substr(2, part.size() - 3);
      size_t dot = inner.rfind('.');
      std::string name = dot == std::string::npos ? inner : inner.substr(0, dot);
      if (name.empty()) continue;  // its number stays used
      r["msg_type"] = "1";
      r["msg_body"] = name;
      r["file_name"] = util::safeFileComponent(inner);
    } else {
      r["msg_type"] = "0";
      r["msg_body"] = part;
      r["file_name"] = "";
    }
    out.push_back(std::move(r));
  }
}

}  // namespace

std::shared_ptr<MsgNotice> msgNoticeOf(const _MSGNotice& record) {
  store::MsgNoticeFields f;
  f.senderId = static_cast<int32_t>(record.senderId);
  f.rcvId = static_cast<int32_t>(record.receiverId);
  const char* group = record.groupId;
  // The group id may fill its field with no zero at the end, so the length is bounded by the
  // field's size.
  f.groupId.assign(group, strnlen(group, sizeof record.groupId));
  f.msgId = static_cast<int64_t>(record.messageId);
  f.isGroup = record.conversationKind;
  f.netID = static_cast<int32_t>(record.netId);
  f.msgType = record.messageType;
  f.isOffline = record.offlineFlag;
  f.offMsgTotal = record.offlineTotal;
  f.offMsgSeq = record.offlineSequence;
  f.msgLen = record.contentLength;
  f.msgTime = static_cast<int32_t>(record.time);
  f.groupTime = record.groupTime;
  f.syncState = record.syncState;
  f.seqByte = record.sequenceByte;
  f.receiptFlag = record.receiptFlag;
  f.srcMsgId = static_cast<int64_t>(record.sourceMessageId);
  // The whole content field: the file name and key of a picture, voice or
  // file sit at fixed places whatever the content length says; the builder
  // bounds the texts that run to the content length by that length.
  f.content.assign(record.content, record.content + sizeof record.content);
  return store::buildMsgNotice(f);
}

// A single chat is filed under the other person. For own user 10, a message from 20 goes to "20",
// and so does one that 10 sent to 20. An unknown kind gives an empty id.
std::string receivedConvId(const MsgNotice& n, int32_t ownUserId) {
  if (n.isGroup == kKindSingle) return str(n.senderId == ownUserId ? n.rcvId : n.senderId);
  if (n.isGroup == kKindGroup || n.isGroup == kKindSecondGroup) return n.groupId;
  return {};
}

ReceivedStates receivedStates(const MsgNotice& n, int32_t ownUserId, bool muted) {
  ReceivedStates s;
  // A total of 1 only silences the message; 2 also marks it as read, since a readFlag of 0 means
  // read.
  if (n.msgTotal == 1) {
    s.alert = false;
  } else if (n.msgTotal == 2) {
    s.alert = false;
    s.readFlag = 0;
  }
  if (muted) s.alert = false;
  // Comes last so that it overrides the read flag for the user's own messages, and msgFlag 0 marks
  // the row as sent rather than received. The alert setting is not changed here.
  if (n.senderId == ownUserId) {
    s.readFlag = 0;
    s.msgFlag = 0;
  }
  return s;
}

// Pictures, voice clips, files and long messages give at most one row, while a text can give
// several. Other types give none, and so do messages without usable content.
std::vector<nlohmann::json> receivedRecords(const MsgNotice& n, const std::string& convId,
                                            const ReceivedStates& s, int32_t ownUserId) {
  std::vector<nlohmann::json> out;
  nlohmann::json base = baseRecord(n, convId, s);
  switch (n.msgType) {
    case 1:
    case 2:
    case 4: {
      if (n.msgBody.empty()) break;
      nlohmann::json r = base;
      r["msg_type"] = str(n.msgType);
      r["msg_body"] = n.msgBody;
      // A picture's file name is derived from its body, so body "abc" is meant to be kept as
      // "abc.png"; voice clips and files use the name that came with them.
      r["file_name"] = n.msgType == 1 ? util::safeFileComponent(n.msgBody) + ".png" : util::safeFileComponent(n.fileName);
      r["file_size"] = str(n.fileSize);
      r["origin_msg_id"] = str(n.msgId);
      // "1" is set only for messages from others, so the user's own voice clips and files do not
      // start out marked.
      r["is_set_redstate"] = n.senderId == ownUserId ? "0" : "1";
      out.push_back(std::move(r));
      break;
    }
    case 7: {
      // Unlike the types above, a long message also needs a non-zero content length.
      if (n.msgLen == 0 || n.msgBody.empty()) break;
      nlohmann::json r = base;
      r["msg_type"] = "7";
      r["msg_body"] = n.msgBody;
      r["file_name"] = n.fileName;
      r["file_size"] = str(n.fileSize);
      r["origin_msg_id"] = str(n.msgId);
      r["is_set_redstate"] = "0";
      out.push_back(std::move(r));
      break;
    }
    case 0:
      if (n.msgLen == 0) break;
      addTextParts(n, base, out);
      break;
    default: break;
  }
  return out;
}

// Pictures and voice clips have no readable text of their own, so they get a localized label. The
// text of a type 0 message is returned whole, picture tokens included, and an unknown type gives
// an empty title.
std::string provisionalGroupTitle(const MsgNotice& n) {
  switch (n.msgType) {
    case 0: return n.msgBody;
    case 1: return StringUtil::getLocalizableString("msg_type_pic");
    case 2: return StringUtil::getLocalizableString("msg_type_record");
    case 4:
    case 7: return n.fileName;
    default: return {};
  }
}

}  // namespace session
