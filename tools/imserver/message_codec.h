// Chat messages: the send request the client makes, the incoming message the
// server pushes, and the answers around them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "imserver/byte_io.h"

namespace imserver {

constexpr size_t kMaxContentBytes = 1800;
constexpr size_t kTextContentPrefixBytes = 10;
// The receipt flag of a message: a read receipt asked, or one copy of (or a
// reply to) a mass message, whose id travels as the source message id.
constexpr uint8_t kReceiptAsked = 1, kMassCopy = 2;

struct SendMsgRequest {
  uint32_t senderId = 0;
  uint32_t receiverId = 0;
  std::string groupId;
  uint64_t msgId = 0;
  uint8_t convKind = 0;
  uint8_t msgType = 0;
  uint8_t byte38 = 0;
  uint8_t receiptFlag = 0;
  uint64_t srcMsgId = 0;
  uint32_t time = 0;
  uint8_t byte52 = 0;
  uint8_t byte53 = 0;
  Bytes content;
};

// Nothing when the body is short of its fixed part or of its content length.
std::optional<SendMsgRequest> decodeSendMsg(const Bytes& body);

struct MsgNotice {
  uint32_t senderId = 0;
  uint32_t receiverId = 0;
  std::string groupId;
  uint64_t msgId = 0;
  int8_t convKind = 0;
  uint32_t groupTime = 0;
  int8_t msgType = 0;
  int8_t offlineFlag = 0;
  uint8_t byte43 = 0;
  uint8_t receiptFlag = 0;
  uint64_t srcMsgId = 0;
  uint8_t syncState = 0;
  uint8_t sequenceByte = 0;
  uint16_t offlineTotal = 0;
  uint16_t offlineSequence = 0;
  uint32_t time = 0;
  uint32_t netId = 0;
  Bytes content;
};

// The wire body of command 63 (69 bytes and the content).
Bytes encodeMsgNotice(const MsgNotice& notice);
// Content of a text message: ten zero bytes, then the UTF-8 text.
Bytes textContent(const std::string& text);
// The text of a type-0 content, or nothing when it lacks the prefix.
std::optional<std::string> textOfContent(const Bytes& content);

Bytes encodeSendMsgAck(int32_t result, uint64_t msgId);

}  // namespace imserver
