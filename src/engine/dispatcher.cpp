#include "engine/dispatcher.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/commands/message.h"
#include "engine/commands/presence.h"
#include "engine/commands/roaming.h"
#include "engine/commands/session.h"
#include "engine/conn_cb.h"
#include "engine/engine_config.h"
#include "engine/packet.h"
#include "platform/debug_log.h"

namespace engine {
namespace {

struct QueueItem {
  uint8_t bytes[kQueueItemBytes];
  uint8_t* body() { return bytes + 2; }
};

// Pushes one item, waiting while the queue is full (back-pressure on the
// receive thread) for up to `retries` waits. A packet is dropped only when
// the queue stays full for the whole wait or the link is going down, and
// then its command is logged.
bool pushItem(_ConnCB* ctx, const QueueItem& item, const char* first_fail, const char* second_fail,
              int retries = kQueueFullRetries) {
  mq_item in{static_cast<uint32_t>(kQueueItemBytes), const_cast<uint8_t*>(item.bytes)};
  if (mq_push(ctx->queue.get(), &in) == 0) return true;
  logLine(ctx, "%s", first_fail);
  for (int attempt = 0; attempt < retries; ++attempt) {
    if (!ctx->waiter.sleepFor(kQueueFullWait)) break;
    if (mq_push(ctx->queue.get(), &in) == 0) return true;
  }
  uint16_t command;
  std::memcpy(&command, item.bytes, 2);
  logLine(ctx, "%s", second_fail);
  logLine(ctx, "queue full, packet dropped: cmd=%d", int(command));
  return false;
}

void queueStatusBitmap(_ConnCB* ctx, const uint8_t* body, size_t length) {
  StatusBitmap bitmap{};
  std::memcpy(&bitmap, body, length < sizeof bitmap ? length : sizeof bitmap);
  bitmap.firstId = swapBytes(bitmap.firstId);
  bitmap.lastId = swapBytes(bitmap.lastId);
  if (bitmap.lastId < bitmap.firstId) {
    logLine(ctx, "status bitmap range reversed: %u..%u", bitmap.firstId, bitmap.lastId);
    return;
  }
  // The bitmap covers 5,600 ids; a wider range stops at its end.
  const uint64_t covered = uint64_t(bitmap.firstId) + sizeof bitmap.bitmap * 4 - 1;
  const uint64_t last = bitmap.lastId < covered ? bitmap.lastId : covered;
  uint64_t current = bitmap.firstId;
  for (;;) {
    const bool final_pass = last + 1 - current <= kStatusListCapacity;
    QueueItem item{};
    const uint16_t command = 25;
    std::memcpy(item.bytes, &command, 2);
    _UserStatusNoticeList list;
    uint32_t examined = static_cast<uint32_t>(current - 1);
    if (current <= last) {
      bitmap.lastId = static_cast<uint32_t>(last);
      CLIENT_SplitStatusBitmap(&bitmap, static_cast<uint32_t>(current), &list, &examined);
    } else {
      std::memset(&list, 0, sizeof list);
    }
    std::memcpy(item.body(), &list, sizeof list);
    // A presence list waits for room once: a bitmap splits into many lists,
    // and the receive thread may not stall on each.
    pushItem(ctx, item, "status:input mq_push queue fail:\n", "2 times status:input mq_push queue fail:\n",
             kStatusQueueFullRetries);
    if (final_pass) return;
    current = uint64_t(examined) + 1;
  }
}

// Queues the item with its converted body; a body that came to nothing is
// logged instead.
int queueConverted(_ConnCB* ctx, const QueueItem& item, Result converted) {
  if (converted <= 0) {
    logLine(ctx, "2:input queue fail:\n");
  } else {
    pushItem(ctx, item, "1:input queue fail:\n", "2:input queue fail, packet lost\n");
  }
  return 1;
}

// Replaces the item's body with `record`, zeros after it.
template <class Record>
Result putRecord(QueueItem& item, const Record& record) {
  std::memset(item.body(), 0, kQueueBodyBytes);
  std::memcpy(item.body(), &record, sizeof record);
  return sizeof record;
}

// Converts a body without a form of its own through the table of received
// bodies; a command not in the table and counts that do not fit what
// arrived are logged and refused.
Result convertPlainBody(_ConnCB* ctx, uint16_t command, uint8_t* body, size_t length) {
  const Result converted = convertReceivedBody(command, body, length);
  if (converted == kNotInTable) {
    platform::debugLog("wCmdID:%d\n", int(command));
    logLine(ctx, "nRet == 0 return \n");
  } else if (converted < 0) {
    logLine(ctx, "packet counts do not fit, cmd=%d length=%d", int(command), int(length));
  }
  return converted;
}

bool refused(Result converted) { return converted == kNotInTable || converted < 0; }

// The dispatch's answer for a refused body: 0 for a command not in the
// table, the code for counts that do not fit.
int refusalAnswer(Result converted) { return converted == kNotInTable ? 0 : converted; }

int dispatchLoginAck(_ConnCB* ctx, QueueItem& item, const uint8_t* wire_body, size_t length) {
  _LoginAck ack;
  bool whole = false;
  if (CLIENT_UnpackLoginAck(&ack, wire_body, length, &whole) < 0) return kErrRecordLength;
  toHost(ack);
  // An acceptance that ends before its user id, stamps and parameters
  // would log in a user 0 with a zero configuration: it is a refusal.
  if (ack.result == 0 && !whole) {
    logLine(ctx, "login answer accepted but cut short (%d bytes): taken as refused", int(length));
    ack.result = kLoginAnswerIncomplete;
  }
  ctx->userId = ack.userId;
  ctx->companyId = ack.companyId;
  ctx->loginValue = ack.loginValue;
  const Result converted = putRecord(item, ack);
  logLine(ctx, "CMD_LOGINACK cmd=%d,result:%d", 22, int(ack.result));
  if (ack.result == 0) {
    ctx->logoutSent = false;
    ctx->loggedIn = true;
  }
  return queueConverted(ctx, item, converted);
}

// Queued first; a logout of type 0 or 3 then closes the link after a pause.
int dispatchLogoutAck(_ConnCB* ctx, QueueItem& item, size_t length) {
  const Result converted = convertPlainBody(ctx, 24, item.body(), length);
  if (refused(converted)) return refusalAnswer(converted);
  queueConverted(ctx, item, converted);
  const uint8_t logout_type = item.body()[4];
  if (logout_type == 0 || logout_type == 3) {
    logLine(ctx, "CMD_LOGOUTACK close\n");
    ctx->waiter.sleepFor(kLogoutCloseDelay);
    closeLink(ctx);
  }
  return 1;
}

int dispatchStatusList(_ConnCB* ctx, QueueItem& item, const uint8_t* wire_body, size_t length) {
  _UserStatusNoticeList list;
  if (CLIENT_ParseStatusList(1, wire_body, &list, length) != 0) return kErrRecordLength;
  return queueConverted(ctx, item, putRecord(item, list));
}

// A refusing heartbeat answer closes the link (2: kicked, 12: forbidden);
// the answer is queued only once the user is kicked or forbidden.
int dispatchAliveAck(_ConnCB* ctx, QueueItem& item, size_t length) {
  const Result converted = convertPlainBody(ctx, 28, item.body(), length);
  if (refused(converted)) return refusalAnswer(converted);
  AliveAck ack;
  std::memcpy(&ack, item.body(), sizeof ack);
  if (ack.result != 0) {
    if (ack.result == 2) ctx->kicked = true;
    if (ack.result == 12) ctx->forbidden = true;
    closeLink(ctx);
  }
  if (!ctx->kicked && !ctx->forbidden) {
    logLine(ctx, "CMD_ALIVEACK return \n");
    return 1;
  }
  return queueConverted(ctx, item, converted);
}

// A message of conversation kind 3 or 4 is queued as kind 0 or 1 with its
// sender and receiver swapped; every message is counted.
int dispatchMessage(_ConnCB* ctx, QueueItem& item, size_t length, int* message_count) {
  const Result converted = convertReceivedBody(63, item.body(), length);
  if (converted < 0) return converted;
  _MSGNotice notice;
  std::memcpy(&notice, item.body(), sizeof notice);
  if (notice.conversationKind == 3 || notice.conversationKind == 4) {
    notice.conversationKind = notice.conversationKind == 3 ? 0 : 1;
    std::swap(notice.senderId, notice.receiverId);
    std::memcpy(item.body(), &notice, sizeof notice);
  }
  if (message_count) ++*message_count;
  return queueConverted(ctx, item, converted);
}

template <class Record>
int dispatchSpecialList(_ConnCB* ctx, QueueItem& item, const uint8_t* wire_body, size_t length) {
  Record record;
  if (spreadSpecialList(wire_body, length, &record) != 0 || !toHost(record)) return kErrRecordLength;
  return queueConverted(ctx, item, putRecord(item, record));
}

// A kick or forbid notice; the one naming this user sets `flag`.
template <class Notice>
int dispatchUserNotice(_ConnCB* ctx, QueueItem& item, size_t length, std::atomic<bool>& flag) {
  uint32_t user;
  std::memcpy(&user, item.body(), 4);
  user = swapBytes(user);
  Notice notice;
  std::memcpy(&notice, item.body(), sizeof notice);
  toHost(notice);
  std::memcpy(item.body(), &notice, sizeof notice);
  if (user == ctx->userId) flag = true;
  return queueConverted(ctx, item, static_cast<Result>(length));
}

// A container of kind 101 is queued as the whole record, others as they
// arrived.
int dispatchContainer(_ConnCB* ctx, QueueItem& item, size_t length) {
  ContainerPacket container;
  std::memcpy(&container, item.body(), sizeof container);
  if (!toHost(container, length)) return kErrRecordLength;
  std::memcpy(item.body(), &container, sizeof container);
  return queueConverted(ctx, item, container.kind == 101 ? Result(sizeof container) : static_cast<Result>(length));
}

}  // namespace
}  // namespace engine

using namespace engine;

int CLIENT_DispatchPacket(_ConnCB* ctx, const uint8_t* packet, size_t received, int* message_count) {
  if (ctx == nullptr || packet == nullptr) return kErrInvalidArgument;
  if (received < kPacketHeaderBytes || received > kMaxReceivedPacketBytes) return kErrFrameShort;
  PacketHeader header;
  std::memcpy(&header, packet, sizeof header);
  toHost(header);
  if (header.length < kPacketHeaderBytes || header.length > received) {
    logLine(ctx, "packet length %d does not fit the %d bytes received, cmd=%d", int(header.length), int(received),
            int(header.command));
    return kErrFrameShort;
  }
  const uint8_t* wire_body = packet + kPacketHeaderBytes;
  const size_t length = header.length - kPacketHeaderBytes;
  const uint16_t command = header.command;

  QueueItem item{};
  std::memcpy(item.bytes, &command, 2);
  std::memcpy(item.body(), wire_body, length);

  switch (command) {
    case 22: return dispatchLoginAck(ctx, item, wire_body, length);
    case 24: return dispatchLogoutAck(ctx, item, length);
    case 25: return dispatchStatusList(ctx, item, wire_body, length);
    case 28: return dispatchAliveAck(ctx, item, length);
    case 63: return dispatchMessage(ctx, item, length, message_count);
    case 131: return dispatchSpecialList<_GetSpecialListAck>(ctx, item, wire_body, length);
    case 132: return dispatchSpecialList<_ModiSpecialListNotice>(ctx, item, wire_body, length);
    case 183:
      queueStatusBitmap(ctx, wire_body, length);
      return 1;
    case 184: return dispatchUserNotice<KickNotice>(ctx, item, length, ctx->kicked);
    case 185: return dispatchUserNotice<ForbidNotice>(ctx, item, length, ctx->forbidden);
    case 200: return dispatchContainer(ctx, item, length);
    default: {
      const Result converted = convertPlainBody(ctx, command, item.body(), length);
      if (refused(converted)) return refusalAnswer(converted);
      return queueConverted(ctx, item, converted);
    }
  }
}
