// An incoming chat message as the connection layer takes it from the
// engine's incoming-message record, and the notice of a stored new message
// that the screens receive with "CONVERSATION_NOTIFICATION" command 19.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct MsgNotice {
  int32_t netID = 0;
  int32_t senderId = 0;
  int32_t rcvId = 0;
  std::string groupId;
  int64_t msgId = 0;
  int32_t isGroup = 0;  // 0 one-to-one; 1, 2 group; 3 from outside the IM
  int32_t msgType = 0;  // 0 text, 1 picture, 2 voice, 4 file, 7 long message
  int32_t isOffline = 0;
  int32_t msgTotal = 0;  // sync state: 1 computer client online, 2 stored as read, 0 new
  int32_t msgSeq = 0;
  int32_t offMsgTotal = 0;
  int32_t offMsgSeq = 0;
  int32_t msgLen = 0;
  int32_t msgTime = 0;
  std::string msgBody;
  std::string fileName;
  int32_t fileSize = 0;
  std::string msgGroupTime;
  int32_t receiptMsgFlag = 0;  // 2: part of a mass message
  int64_t srcMsgIdOfMassMsg = 0;
  bool isMassMsg = false;
  bool isMsgFromWX = false;
  std::optional<std::string> psCodeFromWX;
  std::optional<std::string> userCodeFromWX;
  std::optional<std::string> msgIdFromWX;
};

struct NewMsgNotice {
  int32_t msgType = 0;  // 0 a chat message
  std::optional<std::string> msgId;
  std::optional<std::string> convId;
  int32_t serviceId = 0;
  int32_t serviceMsgId = 0;
  std::optional<std::string> appid;
  int32_t appMsgId = 0;
};

namespace store {

// The fields of the engine's incoming-message record, in host order, with
// its content bytes (up to 1,800).
struct MsgNoticeFields {
  int32_t senderId = 0;
  int32_t rcvId = 0;
  std::string groupId;  // the group id bytes up to their zero
  int64_t msgId = 0;
  int32_t isGroup = 0;
  int32_t netID = 0;
  int32_t msgType = 0;
  int32_t isOffline = 0;
  int32_t offMsgTotal = 0;
  int32_t offMsgSeq = 0;
  int32_t msgLen = 0;
  int32_t msgTime = 0;
  int64_t groupTime = 0;
  int32_t syncState = 0;
  int32_t seqByte = 0;
  int32_t receiptFlag = 0;
  int64_t srcMsgId = 0;
  std::vector<uint8_t> content;
};

// Builds the notice; none when the content length is 0 or less (the
// message is then not stored).
std::shared_ptr<MsgNotice> buildMsgNotice(const MsgNoticeFields& fields);

}  // namespace store
