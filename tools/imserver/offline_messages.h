// The server's offline store: messages that wait for a user until a device
// of the user logs in and asks how many there are (command 85). The server
// answers the count (86) and then sends them as incoming messages (63)
// marked offline, numbered 1..N of the total N, in batches written to the
// link one batch at a time; the message whose number reaches the total is
// the end of the delivery. A message leaves the store only when the client
// acknowledges it (64), so whatever was not acknowledged comes again at the
// next count request.
//
// Faults, for the client's watchdog: "fewer than announced" answers the full
// count but leaves the last message out; "no end" sends every message but
// marks each with a total one above the count, so none of them ends the
// delivery.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imserver/message_codec.h"

namespace imserver {

enum class OfflineFault { kNone, kFewerThanAnnounced, kNoEnd };

// "none", "fewer than announced", "no end"; nothing for another text.
std::optional<OfflineFault> offlineFaultNamed(const std::string& name);

struct OfflineAck {
  uint32_t userId = 0;
  uint64_t msgId = 0;
  uint32_t netId = 0;
};

class OfflineStore {
 public:
  // One delivery: the count to answer and the messages, batch by batch.
  struct Delivery {
    uint32_t count = 0;
    std::vector<std::vector<MsgNotice>> batches;
  };

  // Queues a message for the user (its receiver). A net id of 0 gets one of
  // the store's own; the offline fields are filled at delivery.
  void queue(uint32_t userId, MsgNotice notice);
  // A text message from `senderId`, stamped `time`, with a fresh message id.
  void queueText(uint32_t userId, uint32_t senderId, const std::string& text, uint32_t time,
                 const std::string& groupId = "");
  size_t pending(uint32_t userId) const;
  void clear();
  // Packets that wait for the user beside the messages (broadcasts,
  // public-service messages): sent once, after the next delivery.
  void queuePush(uint32_t userId, uint16_t command, Bytes body);
  std::vector<std::pair<uint16_t, Bytes>> takePushes(uint32_t userId);
  // Live messages for the user, handed out once, when the last of its queued
  // messages is acknowledged (or at once when none waits).
  void queueAfterDelivery(uint32_t userId, MsgNotice notice);
  std::vector<MsgNotice> takeAfterDelivery(uint32_t userId);
  // One of those, once the user acknowledged it (by message id).
  std::optional<MsgNotice> takeHandedOut(uint32_t userId, uint64_t msgId);

  void setFault(OfflineFault fault);
  OfflineFault fault() const;
  // Messages written to the link together (at least 1; default 10).
  void setBatchSize(size_t messages);

  // What to send for a count request of the user; the messages stay queued.
  Delivery deliveryFor(uint32_t userId) const;
  // Drops the acknowledged message from the user's queue; true when it was
  // one of them. Every acknowledgement is recorded either way.
  bool acknowledge(uint32_t userId, uint64_t msgId, uint32_t netId);
  std::vector<OfflineAck> acknowledgements() const;
  // Waits (real time) until at least n acknowledgements of queued messages arrived.
  bool waitForAcknowledged(size_t n, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  std::map<uint32_t, std::vector<MsgNotice>> queued_;
  std::map<uint32_t, std::vector<std::pair<uint16_t, Bytes>>> pushes_;
  std::map<uint32_t, std::vector<MsgNotice>> after_delivery_;
  std::map<uint32_t, std::vector<MsgNotice>> handed_out_;
  std::vector<OfflineAck> acks_;
  size_t acknowledged_ = 0;
  OfflineFault fault_ = OfflineFault::kNone;
  size_t batch_size_ = 10;
  uint32_t next_net_id_ = 1000001;
  uint64_t next_msg_id_ = 1;
};

}  // namespace imserver
