// The offline-message count answer and the delivery that follows it.
#include "imserver/commands.h"
#include "imserver/im_server.h"

namespace imserver {

// Joins the frames of all bodies into one buffer and sends it in one go under the session lock. If
// one frame can't be built, nothing goes out; an empty list succeeds without sending.
bool ImServer::sendPacketsOn(const SessionPtr& s, uint8_t frameType, uint16_t command,
                             const std::vector<Bytes>& bodies) {
  if (!s) return false;
  std::lock_guard<std::mutex> lock(s->mutex);
  if (s->closed || s->silent) return false;
  Bytes out;
  for (const Bytes& body : bodies) {
    Bytes frame = buildPacketFrame(*s, frameType, buildPacket(command, nextSequence(), body));
    if (frame.empty()) return false;
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out.empty() || sendAllBytes(s->fd, out.data(), out.size());
}

void ImServer::answerOfflineCount(const SessionPtr& s) {
  uint32_t userId;
  {
    // Holds the lock only to copy the id, because sendPacketsOn locks the same mutex again below.
    std::lock_guard<std::mutex> lock(s->mutex);
    userId = s->userId;
  }
  OfflineStore::Delivery d = offline_.deliveryFor(userId);
  ByteWriter count;
  count.u32(d.count);
  if (!sendPacketOn(s, kFrameAnswer, cmd::kOfflineCountAck, count.data())) return;
  for (const auto& batch : d.batches) {
    std::vector<Bytes> bodies;
    for (const MsgNotice& n : batch) bodies.push_back(encodeMsgNotice(n));
    // A failed batch ends the answer before takePushes runs, so the waiting pushes stay stored, as
    // do the messages.
    if (!sendPacketsOn(s, kFramePush, cmd::kMsgNotice, bodies)) return;
  }
  for (const auto& [command, body] : offline_.takePushes(userId)) sendPacketOn(s, kFramePush, command, body);
  // With nothing to acknowledge, what was sent elsewhere follows at once.
  if (d.count == 0) pushSentElsewhere(s, userId);
}

}  // namespace imserver
