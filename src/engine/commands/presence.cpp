/*
 * Sends the status query, converts presence records between byte orders and turns two compact
 * status forms into _UserStatusNoticeList. CLIENT_ParseStatusList takes the status from the group
 * an id stands in, while CLIENT_SplitStatusBitmap takes it from two bits per id. Both clear the
 * output before filling it. A bitmap can hold more users than one list, so the caller repeats the
 * split from the id after last_examined.
 */
#include "engine/commands/presence.h"

#include <cstring>

#include "engine/conn_cb.h"
#include "engine/packet.h"

namespace engine {

bool convertBody(_GetUserStateListAck& r, Order order, size_t available) {
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.value4);
  const uint16_t count = hostValue(r.count, order);
  ENGINE_SWAP(r.count);
  // Entries start at 8 and take 6 bytes, so ten need 68 bytes. Only userId is exchanged, since the
  // other two fields are single bytes.
  if (!fits(count, 300, offsetof(_GetUserStateListAck, entries), sizeof(_UserStateEntry), available)) return false;
  for (size_t i = 0; i < count; ++i) ENGINE_SWAP(r.entries[i].userId);
  return true;
}

bool convertBody(StatusQuery& r, Order order, size_t) {
  ENGINE_SWAP(r.companyId);
  ENGINE_SWAP(r.userId);
  const uint16_t count = hostValue(r.count, order);
  ENGINE_SWAP(r.count);
  if (count > 400) return false;
  for (size_t i = 0; i < count; ++i) ENGINE_SWAP(r.ids[i]);
  return true;
}

bool convertBody(KickNotice& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  return true;
}

bool convertBody(ForbidNotice& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.value5);
  return true;
}

bool convertBody(ContainerPacket& r, Order order, size_t available) {
  // Other kinds count as converted but keep their original bytes.
  if (r.kind != 101) return true;
  ENGINE_SWAP(r.value1);
  ENGINE_SWAP(r.value4);
  ENGINE_SWAP(r.value9);
  ENGINE_SWAP(r.value13);
  ENGINE_SWAP(r.value17);
  ENGINE_SWAP(r.value25);
  size_t total = 0;
  for (int i = 0; i < 4; ++i) {
    total += hostValue(r.counts[i], order);
    ENGINE_SWAP(r.counts[i]);
  }
  // The four groups share one ids array, so their sum is what must fit. Counts of 10, 5, 0 and 2
  // make 17 ids and need 42 + 68 = 110 bytes.
  if (!fits(total, 400, offsetof(ContainerPacket, ids), 4, available)) return false;
  for (size_t i = 0; i < total; ++i) ENGINE_SWAP(r.ids[i]);
  return true;
}

}  // namespace engine

using namespace engine;

int CLIENT_GetUserStatus(_ConnCB* ctx, const StatusQuery* record) {
  if (Result r = checkLoggedIn(ctx)) return r;
  if (record == nullptr) return kErrInvalidArgument;
  // Tested before the length is computed from count, so the bytes sent stay within the record.
  if (record->count > 400) return kErrTooLong;
  return sendRequest(ctx, 182, *record, offsetof(StatusQuery, ids) + size_t(record->count) * 4, kFramePlain);
}

int CLIENT_ParseStatusList(int convert, const uint8_t* grouped, _UserStatusNoticeList* out, size_t available) {
  if (grouped == nullptr || out == nullptr) return kErrInvalidArgument;
  // Cleared before the length checks, so a kErrRecordLength return leaves an empty list.
  std::memset(out, 0, sizeof *out);
  if (available < 8) return kErrRecordLength;
  uint16_t counts[4];
  size_t total = 0;
  for (int g = 0; g < 4; ++g) {
    uint16_t v;
    // memcpy is used because grouped may lie at any address, aligned or not.
    std::memcpy(&v, grouped + 2 * g, 2);
    counts[g] = convert ? swapBytes(v) : v;
    total += counts[g];
  }
  if (!fits(total, kStatusListCapacity, 8, 4, available)) return kErrRecordLength;
  const uint8_t* ids = grouped + 8;
  uint32_t n = 0;
  for (int g = 0; g < 4; ++g) {
    // n runs on across the groups, since the ids lie in one sequence. With counts 1, 0, 2, 0 the
    // first id gets kind 0 and the next two get kind 2.
    for (uint16_t i = 0; i < counts[g]; ++i, ++n) {
      uint32_t id;
      std::memcpy(&id, ids + 4 * n, 4);
      out->entries[n].userId = convert ? swapBytes(id) : id;
      out->entries[n].status = kGroupedStatusKinds[g].status;
      out->entries[n].loginType = kGroupedStatusKinds[g].loginType;
    }
  }
  out->count = n;
  return kOk;
}

int CLIENT_SplitStatusBitmap(const StatusBitmap* bitmap, uint32_t start_id, _UserStatusNoticeList* out,
                             uint32_t* last_examined) {
  if (bitmap == nullptr || out == nullptr) return kErrInvalidArgument;
  std::memset(out, 0, sizeof *out);
  const uint32_t first = bitmap->firstId;
  const uint32_t last = bitmap->lastId;
  // If no id is looked at, this still makes examined + 1 equal start_id, so a repeated call would
  // not skip ids.
  uint32_t examined = start_id - 1;
  uint32_t n = 0;
  // id has 64 bits so that the loop ends even when last is the highest 32-bit value.
  for (uint64_t id = start_id; id <= last && n < kStatusListCapacity; ++id) {
    const uint64_t index = id - first;
    // For an id below first the subtraction wraps, so that case is tested before index is used.
    // The bitmap covers 1400 x 4 = 5600 ids.
    if (id < first || index >= sizeof bitmap->bitmap * 4) break;  // outside the bitmap
    examined = static_cast<uint32_t>(id);
    // With first 1000, id 1006 has index 6: byte 1, shifted by 4.
    const unsigned value = (bitmap->bitmap[index / 4] >> (2 * (index % 4))) & 3u;
    if (value == 0) continue;
    out->entries[n].userId = static_cast<uint32_t>(id);
    // Value 1 becomes status 1 with login type 3, value 2 status 2 with type 3, and value 3 status
    // 1 with type 1.
    out->entries[n].status = value == 2 ? 2 : 1;
    out->entries[n].loginType = value == 3 ? 1 : 3;
    ++n;
  }
  out->count = n;
  if (last_examined) *last_examined = examined;
  return kOk;
}

int CLIENT_ParseUserStatusNotice(void*, void*, void*) { return 0; }
