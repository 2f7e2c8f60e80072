/*
 * Sends chat messages, receipts and read notices, and converts their records between network and
 * host byte order. The convertBody overloads exchange multi-byte fields in place, and those with a
 * counted part also check its length. Both message senders check the login, fill a zeroed
 * SendMessageBody and hand it to sendMessage, which adds the sender and content and sends only the
 * used bytes. CLIENT_NewMsgId builds ids from a counter shared under g_id_mutex; the senders take
 * the id as an argument, so the caller obtains it first.
 */
#include "engine/commands/message.h"

#include <cstring>
#include <mutex>

#include "engine/conn_cb.h"
#include "engine/packet.h"

namespace engine {

// The order is unnamed because exchanging bytes is the same step in both directions. Only
// overloads that need a count or length as a number use it.
bool convertBody(_SendMSGAck& r, Order, size_t) {
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.messageId);
  return true;
}

bool convertBody(_MSGNotice& r, Order order, size_t available) {
  ENGINE_SWAP(r.senderId);
  ENGINE_SWAP(r.receiverId);
  ENGINE_SWAP(r.messageId);
  ENGINE_SWAP(r.groupTime);
  ENGINE_SWAP(r.sourceMessageId);
  ENGINE_SWAP(r.offlineTotal);
  ENGINE_SWAP(r.offlineSequence);
  // Read the length before the exchange below: order describes the field as it arrived, and
  // afterwards the same call would give the wrong number.
  const uint16_t length = hostValue(r.contentLength, order);
  ENGINE_SWAP(r.contentLength);
  ENGINE_SWAP(r.time);
  ENGINE_SWAP(r.netId);
  // The content starts at 69, so a length of 100 needs 169 available bytes. On false the header
  // fields are already exchanged, so the record must be dropped and not converted again.
  return fits(length, sizeof r.content, offsetof(_MSGNotice, content), 1, available);
}

bool convertBody(_BroadcastNotice& r, Order order, size_t) {
  ENGINE_SWAP(r.senderId);
  ENGINE_SWAP(r.receiverId);
  ENGINE_SWAP(r.messageId);
  ENGINE_SWAP(r.sendTime);
  ENGINE_SWAP(r.reserved22);
  const uint16_t length = hostValue(r.messageLength, order);
  ENGINE_SWAP(r.messageLength);
  // A length of 1000 fills message and passes; 1001 fails.
  return length <= sizeof r.message;
}

bool convertBody(_MsgReadNotice& r, Order, size_t) {
  ENGINE_SWAP(r.readerId);
  ENGINE_SWAP(r.senderId);
  ENGINE_SWAP(r.messageId);
  ENGINE_SWAP(r.time);
  return true;
}

bool convertBody(SendMessageBody& r, Order order, size_t) {
  ENGINE_SWAP(r.senderId);
  ENGINE_SWAP(r.receiverId);
  ENGINE_SWAP(r.messageId);
  ENGINE_SWAP(r.sourceMessageId);
  ENGINE_SWAP(r.time);
  const uint16_t length = hostValue(r.contentLength, order);
  ENGINE_SWAP(r.contentLength);
  return length <= sizeof r.content;
}

bool convertBody(MessageReceivedBody& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.messageId);
  ENGINE_SWAP(r.netId);
  return true;
}

bool convertBody(ReadNoticeBody& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.senderId);
  ENGINE_SWAP(r.messageId);
  ENGINE_SWAP(r.time);
  return true;
}

bool convertBody(MassMessageAck& r, Order, size_t) {
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.messageId);
  return true;
}

bool convertBody(ReadNoticeAck& r, Order, size_t) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.value4);
  ENGINE_SWAP(r.value8);
  ENGINE_SWAP(r.messageId);
  return true;
}

bool convertBody(ReadNoticeVariant& r, Order, size_t) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.value4);
  ENGINE_SWAP(r.messageId);
  ENGINE_SWAP(r.value16);
  return true;
}

bool convertBody(HelperPush103& r, Order, size_t) {
  ENGINE_SWAP(r.value);
  return true;
}

bool convertBody(HelperPush104& r, Order order, size_t available) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.value406);
  ENGINE_SWAP(r.value410);
  const uint16_t count = hostValue(r.count, order);
  ENGINE_SWAP(r.count);
  // This must come before the loop, which would otherwise run past ids. The ids start at 418, so
  // three of them need 430 bytes.
  if (!fits(count, 521, offsetof(HelperPush104, ids), 4, available)) return false;
  for (size_t i = 0; i < count; ++i) ENGINE_SWAP(r.ids[i]);
  return true;
}

bool convertBody(ReadNoticeList& r, Order order, size_t available) {
  ENGINE_SWAP(r.value0);
  const uint16_t count = hostValue(r.count, order);
  ENGINE_SWAP(r.count);
  if (!fits(count, 99, offsetof(ReadNoticeList, entries), sizeof(ReadNoticeEntry), available)) return false;
  for (size_t i = 0; i < count; ++i) {
    ENGINE_SWAP(r.entries[i].id);
    // kind is a single byte and can be tested before or after conversion. For other kinds, value
    // keeps its original bytes and must not be read as a number. An entry takes 25 bytes either
    // way, so two entries end at 7 + 50 = 57.
    if (r.entries[i].kind == 1) ENGINE_SWAP(r.entries[i].value);
  }
  return true;
}

namespace {
std::mutex g_id_mutex;
uint32_t g_id_counter = 0;

// Sends command 61; a single chat's send (`trace_single`) writes its line
// after sending.
Result sendMessage(_ConnCB* ctx, SendMessageBody& body, uint16_t content_length, const uint8_t* content,
                   bool trace_single) {
  // The length is tested first, so 1,801 bytes give kErrTooLong even with a null pointer. Both
  // early returns happen before the log line.
  if (content_length > kMaxContentBytes) return kErrTooLong;
  if (content_length > 0 && content == nullptr) return kErrInvalidArgument;
  // The sender comes from the connection, so the callers leave senderId at zero.
  body.senderId = ctx->userId;
  body.contentLength = content_length;
  // Empty content may come with a null pointer, which memcpy must not receive even for zero bytes.
  if (content_length > 0) std::memcpy(body.content, content, content_length);
  uint32_t sequence = 0;
  // Unused content space is not sent: 10 bytes of content give a body of 56 + 10 = 66 bytes.
  const size_t body_length = offsetof(SendMessageBody, content) + content_length;
  Result r = sendRequest(ctx, 61, body, body_length, kFrameAesRequest, &sequence);
  if (trace_single) {
    logLine(ctx, "CLIENT_SendSMSEx cmd=CMD_SENDMSG, seq= %d, length=%d [%s]\n", int(sequence),
            int(body_length + kPacketHeaderBytes), r == 0 ? "Succeed" : "Failed");
  }
  return r;
}
}  // namespace

// The value is the last one used, not the next: after 248 the next id carries 249 and the one
// after it 0.
void setMessageCounterForTesting(uint32_t value) {
  std::lock_guard<std::mutex> lock(g_id_mutex);
  g_id_counter = value;
}

}  // namespace engine

using namespace engine;

int CLIENT_SendSMSEx(_ConnCB* ctx, uint32_t receiver_id, uint8_t message_type, const uint8_t* content,
                     uint16_t content_length, uint64_t message_id, uint32_t time, uint8_t byte38, uint8_t byte52,
                     uint8_t byte53, uint8_t receipt_flag, uint64_t source_message_id) {
  if (Result r = checkLoggedIn(ctx)) return r;
  // Zeroing leaves groupId empty, as this message is addressed by receiverId.
  SendMessageBody body{};
  body.receiverId = receiver_id;
  body.messageId = message_id;
  body.conversationKind = 0;
  body.messageType = message_type;
  body.reserved38 = byte38;
  body.receiptFlag = receipt_flag;
  body.sourceMessageId = source_message_id;
  body.time = time;
  body.reserved52 = byte52;
  body.reserved53 = byte53;
  return sendMessage(ctx, body, content_length, content, true);
}

int CLIENT_SendGroupSMS(_ConnCB* ctx, const char* group_id, uint8_t message_type, const uint8_t* content,
                        uint16_t content_length, uint64_t message_id, uint32_t time, uint8_t conversation_kind,
                        uint8_t byte52, uint8_t byte53, uint8_t receipt_flag) {
  if (Result r = checkLoggedIn(ctx)) return r;
  if (group_id == nullptr) return kErrInvalidArgument;
  // receiverId, sourceMessageId and reserved38 stay zero here; this function has no parameters for
  // them.
  SendMessageBody body{};
  copyText(body.groupId, group_id, kGroupIdCopyBytes);
  body.messageId = message_id;
  body.conversationKind = conversation_kind;
  body.messageType = message_type;
  body.receiptFlag = receipt_flag;
  body.time = time;
  body.reserved52 = byte52;
  body.reserved53 = byte53;
  return sendMessage(ctx, body, content_length, content, false);
}

int CLIENT_SendMsgRecvAck(_ConnCB* ctx, uint64_t message_id, uint32_t net_id) {
  if (Result r = checkLoggedIn(ctx)) return r;
  // The braces fill the fields by position, so reordering MessageReceivedBody would put values in
  // the wrong place without a build error where the types convert.
  return sendRequest(ctx, 64, MessageReceivedBody{ctx->userId, message_id, net_id}, sizeof(MessageReceivedBody));
}

int CLIENT_SendMsgReadNotice(_ConnCB* ctx, uint32_t sender_id, uint64_t message_id, uint8_t flag, uint32_t time) {
  if (Result r = checkLoggedIn(ctx)) return r;
  return sendRequest(ctx, 73, ReadNoticeBody{ctx->userId, sender_id, message_id, flag, time},
                     sizeof(ReadNoticeBody));
}

uint64_t CLIENT_NewMsgId(uint32_t user_id, uint32_t client_type, uint32_t time_s) {
  uint32_t counter;
  {
    std::lock_guard<std::mutex> lock(g_id_mutex);
    // The counter steps before use and stays below 250, so it fits the low 8 bits. Ids repeat if
    // one user and client type takes more than 250 within the same second.
    g_id_counter = (g_id_counter + 1) % 250;
    // Copied under the lock so that another thread's step cannot change the value before it is
    // used below.
    counter = g_id_counter;
  }
  // The mask keeps 29 bits, so the seconds cannot spill into the user id; a time before the base
  // wraps around instead of going negative.
  const uint64_t seconds = (uint64_t(time_s) - 1375100000ull) & ((1ull << 29) - 1);
  // For client type 2, user 5, 10 seconds after the base and counter 1 the result is
  // 0x400000A000000A01. User ids that differ only above bit 23 give the same field.
  return (uint64_t(client_type % 8) << 61) | (uint64_t(user_id & 0xFFFFFF) << 37) | (seconds << 8) | counter;
}
