/*
 * Builds and parses single packets in memory. Both builders share one writer, and the parser
 * checks the claimed length before it copies the body.
 */
#include "imserver/packet.h"

namespace imserver {

Bytes buildPacketWithLength(uint16_t command, uint32_t sequence, uint16_t lengthField, const Bytes& body) {
  ByteWriter w;
  w.u16(lengthField).u16(command).u32(sequence).bytes(body);
  return w.take();
}

Bytes buildPacket(uint16_t command, uint32_t sequence, const Bytes& body) {
  // A 5-byte body gives length 13. The field has 16 bits, so the body may hold at most 65,527
  // bytes.
  return buildPacketWithLength(command, sequence, static_cast<uint16_t>(kPacketHeaderBytes + body.size()), body);
}

std::optional<Packet> parsePacket(const uint8_t* data, size_t n, std::string* error) {
  if (n < kPacketHeaderBytes) {
    if (error) *error = "packet of " + std::to_string(n) + " bytes is shorter than its header";
    return std::nullopt;
  }
  uint16_t length = loadBe16(data);
  // Both bounds protect the copy below: a length under 8 would put its end before its start, and
  // one above n would read past the buffer.
  if (length < kPacketHeaderBytes || length > n) {
    if (error) *error = "packet header length " + std::to_string(length) + " with " + std::to_string(n) + " bytes";
    return std::nullopt;
  }
  Packet p;
  p.command = loadBe16(data + 2);
  p.sequence = loadBe32(data + 4);
  p.body.assign(data + kPacketHeaderBytes, data + length);
  return p;
}

}  // namespace imserver
