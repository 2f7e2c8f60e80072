// Chat messages: send (61) and its answer (62), the incoming message
// _MSGNotice (63) and its acknowledgement (64), read notices (73, 74, 75,
// 79, 187), the mass-message answer (70), broadcasts (71), helper pushes
// (98, 101, 103, 104), and the 64-bit message id.
//
// Message id, from the most significant bit: client type (3 bits), own user
// id (24 bits), seconds since 1,375,100,000 (29 bits), a counter that runs
// 1, 2, ... 249, 0, 1 ... (8 bits).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/byte_order.h"
#include "engine/engine_config.h"

struct _ConnCB;

#pragma pack(push, 1)
struct _SendMSGAck {  // 62
  int32_t result;
  uint64_t messageId;
};

struct _MSGNotice {  // 63
  uint32_t senderId;
  uint32_t receiverId;
  char groupId[20];
  uint64_t messageId;
  int8_t conversationKind;
  uint32_t groupTime;
  int8_t messageType;
  int8_t offlineFlag;
  uint8_t reserved43;
  uint8_t receiptFlag;       // 2 marks one copy of a mass message
  uint64_t sourceMessageId;  // the mass message's id when receiptFlag is 2
  uint8_t syncState;
  uint8_t sequenceByte;
  uint16_t offlineTotal;
  uint16_t offlineSequence;
  uint16_t contentLength;
  uint32_t time;
  uint32_t netId;
  uint8_t content[1800];
};

struct _BroadcastNotice {  // 71
  uint32_t senderId;
  uint32_t receiverId;
  uint64_t messageId;
  uint32_t sendTime;
  uint8_t reserved20;
  uint8_t broadcastType;
  uint64_t reserved22;
  char title[300];
  uint16_t messageLength;
  char message[1000];
};

struct _MsgReadNotice {  // 75
  uint32_t readerId;
  uint32_t senderId;
  uint64_t messageId;
  uint8_t flag;
  uint32_t time;
};
#pragma pack(pop)

static_assert(sizeof(_SendMSGAck) == 12 && sizeof(_MSGNotice) == 1869);
static_assert(offsetof(_MSGNotice, messageId) == 28 && offsetof(_MSGNotice, groupTime) == 37);
static_assert(offsetof(_MSGNotice, sourceMessageId) == 45 && offsetof(_MSGNotice, syncState) == 53);
static_assert(offsetof(_MSGNotice, offlineTotal) == 55 && offsetof(_MSGNotice, contentLength) == 59);
static_assert(offsetof(_MSGNotice, time) == 61 && offsetof(_MSGNotice, netId) == 65);
static_assert(offsetof(_MSGNotice, content) == 69);
static_assert(sizeof(_BroadcastNotice) == 1332 && offsetof(_BroadcastNotice, title) == 30);
static_assert(offsetof(_BroadcastNotice, messageLength) == 330 && sizeof(_MsgReadNotice) == 21);

namespace engine {

#pragma pack(push, 1)
struct SendMessageBody {  // 61
  uint32_t senderId;
  uint32_t receiverId;
  char groupId[20];
  uint64_t messageId;
  uint8_t conversationKind;  // 0 single, 1 group, 2 system group
  uint8_t messageType;
  uint8_t reserved38;
  uint8_t receiptFlag;       // 0 none, 1 read receipt wanted, 2 one copy of a mass message
  uint64_t sourceMessageId;
  uint32_t time;
  uint8_t reserved52;
  uint8_t reserved53;
  uint16_t contentLength;
  uint8_t content[1800];
};
struct MessageReceivedBody {  // 64
  uint32_t userId;
  uint64_t messageId;
  uint32_t netId;
};
struct ReadNoticeBody {  // 73
  uint32_t userId;
  uint32_t senderId;
  uint64_t messageId;
  uint8_t flag;
  uint32_t time;
};
struct MassMessageAck {  // 70
  int32_t result;
  uint64_t messageId;
};
struct ReadNoticeAck {  // 74
  uint32_t value0;
  uint32_t value4;
  uint32_t value8;
  uint64_t messageId;
};
struct ReadNoticeVariant {  // 79
  uint32_t value0;
  uint32_t value4;
  uint64_t messageId;
  uint32_t value16;
};
struct HelperPush103 {
  uint32_t value;
};
struct HelperPush104 {
  uint32_t value0;
  uint8_t reserved4[402];
  uint32_t value406;
  uint32_t value410;
  uint8_t reserved414[2];
  uint16_t count;
  uint32_t ids[521];
};
struct ReadNoticeEntry {
  uint32_t id;
  uint8_t kind;
  uint32_t value;  // present when kind is 1
  uint8_t reserved[16];
};
struct ReadNoticeList {  // 187
  uint32_t value0;
  uint8_t reserved4;
  uint16_t count;
  ReadNoticeEntry entries[99];
};
#pragma pack(pop)

static_assert(sizeof(SendMessageBody) == 56 + kMaxContentBytes && offsetof(SendMessageBody, contentLength) == 54);
static_assert(sizeof(MessageReceivedBody) == 16 && sizeof(ReadNoticeBody) == 21);
static_assert(offsetof(HelperPush104, count) == 416 && offsetof(HelperPush104, ids) == 418);
static_assert(sizeof(HelperPush104) <= kQueueBodyBytes && sizeof(ReadNoticeEntry) == 25);
static_assert(offsetof(ReadNoticeList, entries) == 7 && sizeof(ReadNoticeList) <= kQueueBodyBytes);

ENGINE_CONVERTERS(_SendMSGAck)
ENGINE_CONVERTERS(_MSGNotice)
ENGINE_CONVERTERS(_BroadcastNotice)
ENGINE_CONVERTERS(_MsgReadNotice)
ENGINE_CONVERTERS(SendMessageBody)
ENGINE_CONVERTERS(MessageReceivedBody)
ENGINE_CONVERTERS(ReadNoticeBody)
ENGINE_CONVERTERS(MassMessageAck)
ENGINE_CONVERTERS(ReadNoticeAck)
ENGINE_CONVERTERS(ReadNoticeVariant)
ENGINE_CONVERTERS(HelperPush103)
ENGINE_CONVERTERS(HelperPush104)
ENGINE_CONVERTERS(ReadNoticeList)

// Sets the counter of CLIENT_NewMsgId (tests).
void setMessageCounterForTesting(uint32_t value);

}  // namespace engine

// Sends a single-chat message (61). kErrTooLong for content over 1,800 bytes.
int CLIENT_SendSMSEx(_ConnCB* context, uint32_t receiver_id, uint8_t message_type, const uint8_t* content,
                     uint16_t content_length, uint64_t message_id, uint32_t time, uint8_t byte38, uint8_t byte52,
                     uint8_t byte53, uint8_t receipt_flag, uint64_t source_message_id);
// Sends a group message (61). kErrInvalidArgument for a null group id.
int CLIENT_SendGroupSMS(_ConnCB* context, const char* group_id, uint8_t message_type, const uint8_t* content,
                        uint16_t content_length, uint64_t message_id, uint32_t time, uint8_t conversation_kind,
                        uint8_t byte52, uint8_t byte53, uint8_t receipt_flag);
// Acknowledges a received message (64).
int CLIENT_SendMsgRecvAck(_ConnCB* context, uint64_t message_id, uint32_t net_id);
// Tells the sender the message was read (73).
int CLIENT_SendMsgReadNotice(_ConnCB* context, uint32_t sender_id, uint64_t message_id, uint8_t flag,
                             uint32_t time);
// A new message id; the session layer passes client type 2.
uint64_t CLIENT_NewMsgId(uint32_t user_id, uint32_t client_type, uint32_t time_s);
