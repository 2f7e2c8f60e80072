// Packets: an 8-byte header (16-bit length of the whole packet, 16-bit
// command, 32-bit sequence number, all big-endian) and a packed body.
// Request builders share one contract (see sendRequest).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/engine_config.h"
#include "engine/frame.h"
#include "engine/result_codes.h"

struct _ConnCB;

#pragma pack(push, 1)
struct PacketHeader {
  uint16_t length;
  uint16_t command;
  uint32_t sequence;
};
#pragma pack(pop)
static_assert(sizeof(PacketHeader) == 8);

namespace engine {

ENGINE_CONVERTERS(PacketHeader)

// The process-wide sequence counter: each request takes the current value
// and moves it on by one.
uint32_t nextSequence();
uint32_t peekSequence();

// Builder contract, steps 1 and 2: kErrNoContext for a null context,
// kErrNotLoggedIn before login or after the link broke.
Result checkLoggedIn(const _ConnCB* ctx);

// Sends an already converted packet on the context's link in `frame_type`.
// Frames from different threads never interleave.
Result sendOnLink(_ConnCB* ctx, uint8_t frame_type, const uint8_t* packet, size_t length);

// Builds header + body in a zero-filled buffer, converts both to network
// order and sends them: 0, or the send code. `body_length` is how many body
// bytes travel (the record may be larger).
template <class Body>
Result sendRequest(_ConnCB* ctx, uint16_t command, Body body, size_t body_length,
                   uint8_t frame_type = kFrameAesRequest, uint32_t* sequence_out = nullptr) {
  static_assert(sizeof(Body) + kPacketHeaderBytes <= kPacketBufferBytes);
  uint8_t packet[kPacketBufferBytes] = {};
  PacketHeader header{static_cast<uint16_t>(body_length + kPacketHeaderBytes), command, nextSequence()};
  if (sequence_out) *sequence_out = header.sequence;
  toNetwork(header);
  toNetwork(body);
  std::memcpy(packet, &header, sizeof header);
  std::memcpy(packet + kPacketHeaderBytes, &body, sizeof body);
  return sendOnLink(ctx, frame_type, packet, body_length + kPacketHeaderBytes);
}

// Copies at most `limit` bytes of a C text into a fixed field (the field is
// zero-filled beforehand by the record's initialiser).
inline void copyText(char* field, const char* text, size_t limit) {
  if (text == nullptr) return;
  size_t n = strnlen(text, limit);
  std::memcpy(field, text, n);
}

}  // namespace engine
