/*
 * Builds frames for sending and cuts received bytes back into frames: a reader appends what
 * arrived and calls next() until it asks for more.
 */
#include "imserver/frame.h"

namespace imserver {

Bytes frameHeader(uint8_t type, uint32_t lengthField) {
  Bytes out(kFrameHeaderBytes);
  out[0] = type;
  storeBe32(out.data() + 1, lengthField);
  return out;
}

Bytes buildFrame(uint8_t type, const uint8_t* payload, size_t n) {
  // The header counts too: a 3-byte payload gives length 8.
  Bytes out = frameHeader(type, static_cast<uint32_t>(kFrameHeaderBytes + n));
  out.insert(out.end(), payload, payload + n);
  return out;
}

FrameAssembler::Status FrameAssembler::next(Bytes& frame) {
  if (buffer_.size() < kFrameHeaderBytes) return Status::kNeedMore;
  uint32_t length = loadBe32(buffer_.data() + 1);
  // Tested before the body has arrived; the bytes stay buffered, so the next call reports kBad
  // again.
  if (length < kFrameHeaderBytes || length > max_) {
    error_ = "frame type " + std::to_string(buffer_[0]) + " with length " + std::to_string(length);
    return Status::kBad;
  }
  if (buffer_.size() < length) return Status::kNeedMore;
  frame.assign(buffer_.begin(), buffer_.begin() + length);
  buffer_.erase(buffer_.begin(), buffer_.begin() + length);
  return Status::kFrame;
}

}  // namespace imserver
