// Frames of the IM link: a type byte, a 32-bit big-endian length that counts
// the whole frame, then the payload. The assembler cuts a byte stream (split
// or coalesced) into whole frames and refuses a length it cannot honour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imserver/byte_io.h"

namespace imserver {

enum FrameType : uint8_t {
  kFrameNewKey = 99,
  kFrameAnswer = 100,
  kFrameLogin = 101,
  kFramePush = 102,
  kFrameRequest = 103,
  kFramePlainPacket = 105,
  kFramePlainPresence = 107,
  kFrameAesContainer = 108,
  kFramePlainContainer = 109,
  kFramePlainBitmap = 110,
};

constexpr size_t kFrameHeaderBytes = 5;
constexpr size_t kLoginRsaBytes = 128;
// The largest frame a client builds: a 4,096-byte packet in a login frame.
constexpr size_t kMaxClientFrameBytes = kFrameHeaderBytes + kLoginRsaBytes + 17 + 4096;

Bytes buildFrame(uint8_t type, const uint8_t* payload, size_t n);
inline Bytes buildFrame(uint8_t type, const Bytes& payload) {
  return buildFrame(type, payload.data(), payload.size());
}
// A frame header with any length field, for fault scripts.
Bytes frameHeader(uint8_t type, uint32_t lengthField);

class FrameAssembler {
 public:
  enum class Status { kFrame, kNeedMore, kBad };

  explicit FrameAssembler(size_t maxFrameBytes = kMaxClientFrameBytes) : max_(maxFrameBytes) {}

  void append(const uint8_t* data, size_t n) { buffer_.insert(buffer_.end(), data, data + n); }
  // Takes the next whole frame off the front. kBad when the length field is
  // below the header size or above the limit; error() then says why.
  Status next(Bytes& frame);
  size_t buffered() const { return buffer_.size(); }
  const std::string& error() const { return error_; }

 private:
  size_t max_;
  Bytes buffer_;
  std::string error_;
};

}  // namespace imserver
