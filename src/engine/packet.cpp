/*
 * Gives sendRequest the header conversion, the sequence counter and the locked write to the link,
 * and builders their login check. Sequence numbers start at 0 and wrap after 2^32 requests.
 */
#include "engine/packet.h"

#include "engine/conn_cb.h"

namespace engine {

namespace {
std::atomic<uint32_t> g_sequence{0};
}

bool convertBody(PacketHeader& h, Order, size_t) {
  ENGINE_SWAP(h.length);
  ENGINE_SWAP(h.command);
  ENGINE_SWAP(h.sequence);
  return true;
}

uint32_t nextSequence() { return g_sequence.fetch_add(1); }
uint32_t peekSequence() { return g_sequence.load(); }

Result checkLoggedIn(const _ConnCB* ctx) {
  if (ctx == nullptr) return kErrNoContext;
  if (!ctx->loggedIn) return kErrNotLoggedIn;
  return kOk;
}

Result sendOnLink(_ConnCB* ctx, uint8_t frame_type, const uint8_t* packet, size_t length) {
  if (ctx == nullptr) return kErrNoContext;
  std::lock_guard<std::mutex> lock(ctx->sendMutex);
  const int fd = ctx->socket.load();
  // createSocket moves descriptor 0 higher, so 0 here can only mean no socket.
  if (fd <= 0) return kErrSendFailed;
  return CLIENT_SendFrame(frame_type, fd, packet, static_cast<int>(length), &ctx->waiter);
}

}  // namespace engine
