// Frames on the IM connection: one type byte, a 32-bit big-endian length
// that counts the whole frame, then the payload.
//
//   to server:   101 login (128 RSA bytes + AES payload), 103 AES packet,
//                105 plain packet, 108 AES / 109 plain (unused)
//   from server: 99 new RSA key file (20 bytes), 100/102 AES packet,
//                105 plain packet, 107/109/110 plain body, 108 AES body
//
// Bodies without a packet header (107, 108, 109, 110) are wrapped into a
// packet with command 25, 200 or 183 so the dispatcher only sees packets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/result_codes.h"

namespace engine {
class Waiter;

enum FrameType : uint8_t {
  kFrameNewKey = 99,
  kFrameAes = 100,
  kFrameLogin = 101,
  kFrameAes2 = 102,
  kFrameAesRequest = 103,
  kFramePlain = 105,
  kFramePlainStatus = 107,
  kFrameAesContainer = 108,
  kFramePlainContainer = 109,
  kFrameStatusBitmap = 110,
};

// Builds the frame for `packet` into `frame` (kMaxFrameBytes). Returns the
// frame length; 0 for a type that is not sent; kErrInvalidArgument for a
// packet over 4,096 bytes; kErrNoRsaKey for a login frame without an RSA key.
Result buildFrame(uint8_t type, const uint8_t* packet, size_t length, uint8_t* frame);

// Wraps a plain body into a packet with `command` and sequence number 0.
// Returns the packet length, or kErrFrameTooLong when it does not fit.
Result wrapBody(uint16_t command, const uint8_t* body, size_t length, uint8_t* out, size_t capacity);

}  // namespace engine

// Builds and sends one frame. 0 when all of it was sent.
int CLIENT_SendFrame(uint8_t type, int socket, const uint8_t* packet, int length,
                     engine::Waiter* waiter = nullptr);
// Sends every byte, waiting 100 ms after each "try again" (at most 30 times).
// Returns the length, or kErrSendFailed.
int CLIENT_SendAll(int socket, const uint8_t* bytes, int length, engine::Waiter* waiter = nullptr);
// Receives one whole frame (peeking until it is complete) and decodes it
// into `out`. Returns the decoder's result or a receive code. A length field
// below 5, or one larger than the peek buffer or `out_size`, is refused with
// kErrFrameShort / kErrFrameTooLong.
int CLIENT_RecvFrame(int socket, uint8_t* out, int out_size, engine::Waiter* waiter = nullptr);
// Decodes a whole frame into a packet. Returns the packet length, 0 for an
// ignored frame, or a code (kErrNewServerKey after a type-99 key was stored).
int CLIENT_DecodeFrame(const uint8_t* frame, int frame_length, uint8_t* out, int* out_length,
                       size_t out_capacity);
