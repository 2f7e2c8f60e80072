/*
 * Serialises presence and notice data into packet bodies, with the counts ahead of the entries
 * they describe. The functions share no state; each fills its own writer and returns the bytes.
 * Counts are narrowed to 16 bits, so a list may hold at most 65,535 entries.
 */
#include "imserver/presence_codec.h"

namespace imserver {

Bytes encodeGroupedStatus(const std::array<std::vector<uint32_t>, 4>& groups) {
  ByteWriter w;
  // All four counts precede the first id, so a reader knows where each group ends before it reads
  // any.
  for (const auto& g : groups) w.u16(static_cast<uint16_t>(g.size()));
  for (const auto& g : groups) {
    for (uint32_t id : g) w.u32(id);
  }
  return w.take();
}

Bytes encodeStatusBitmap(uint32_t firstId, uint32_t lastId, const std::map<uint32_t, uint8_t>& values) {
  ByteWriter w;
  w.u32(firstId).u32(lastId);
  Bytes body = w.take();
  // The bitmap has a fixed size and starts as zeros, so an id without a value reads as status 0.
  body.resize(8 + kBitmapBytes, 0);
  for (const auto& [id, value] : values) {
    if (id < firstId || id > lastId) continue;
    uint64_t index = uint64_t{id} - firstId;
    if (index >= kBitmapMaxIds) continue;
    // With firstId 100, id 106 has index 6: byte 8 + 1 and a shift of 4, so value 3 sets 0x30.
    // Only the low two bits of a value are kept, which protects the neighbouring ids.
    body[8 + index / 4] |= static_cast<uint8_t>((value & 3u) << (2 * (index % 4)));
  }
  return body;
}

Bytes encodeUserStateList(int32_t result, const std::vector<UserState>& entries) {
  ByteWriter w;
  w.u32(static_cast<uint32_t>(result)).u16(0).u16(static_cast<uint16_t>(entries.size()));
  for (const auto& e : entries) w.u32(e.userId).u8(static_cast<uint8_t>(e.status)).u8(e.loginType);
  return w.take();
}

Bytes encodeKickNotice(uint32_t userId) {
  ByteWriter w;
  w.u32(userId);
  return w.take();
}

Bytes encodeForbidNotice(uint32_t userId, uint32_t value) {
  ByteWriter w;
  w.u32(userId).u8(0).u32(value);
  return w.take();
}

Bytes encodeSpecialList(int32_t result, const std::vector<SpecialEntry>& special,
                        const std::vector<WhiteEntry>& white, uint8_t closing) {
  ByteWriter w;
  w.u32(static_cast<uint32_t>(result)).u32(0);
  w.u16(static_cast<uint16_t>(special.size())).u16(static_cast<uint16_t>(white.size()));
  // A special entry takes 7 bytes and a white entry 14; the two runs follow each other without a
  // separator.
  for (const auto& s : special) w.u32(s.userId).bytes(s.bytes, 3);
  for (const auto& e : white) w.u32(e.numbers[0]).u32(e.numbers[1]).u32(e.numbers[2]).bytes(e.bytes, 2);
  w.u8(closing);
  return w.take();
}

}  // namespace imserver
