// Packets: an 8-byte big-endian header (16-bit length counting the header,
// 16-bit command, 32-bit sequence number) and a body.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "imserver/byte_io.h"

namespace imserver {

constexpr size_t kPacketHeaderBytes = 8;

struct Packet {
  uint16_t command = 0;
  uint32_t sequence = 0;
  Bytes body;
};

Bytes buildPacket(uint16_t command, uint32_t sequence, const Bytes& body);
// A packet whose header claims `lengthField` whatever the body holds (faults).
Bytes buildPacketWithLength(uint16_t command, uint32_t sequence, uint16_t lengthField, const Bytes& body);
// Refuses a header length below 8 or beyond the bytes given; bytes after the
// header's length are ignored.
std::optional<Packet> parsePacket(const uint8_t* data, size_t n, std::string* error);

}  // namespace imserver
