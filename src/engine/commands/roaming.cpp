/*
 * Sends the requests for roaming user data and robot information, and converts the related
 * records. Most answers have a fixed place for each field and need only convertBody. The
 * special-list records have two variable arrays packed one after the other on the wire, so
 * spreadSpecialList first moves them into fixed arrays, still in network order, and convertBody
 * then exchanges the bytes. Keep that order, because spread reads its counts as network values.
 */
#include "engine/commands/roaming.h"

#include <cstring>

#include "engine/conn_cb.h"
#include "engine/packet.h"

namespace engine {

namespace {

// Converts the id part of 178 / 179 by the data type.
bool convertIdPart(uint8_t* part, uint8_t data_type, Order order, size_t available) {
  // Types 1 and 3 hold four counts and then the ids, type 2 one count and then the ids. Other
  // types are left alone and accepted.
  if (data_type == 1 || data_type == 3) {
    _user_status s;
    // The work is done on a copy that is written back only on success, so a failed check leaves
    // part unchanged. It also avoids reading the byte array through a pointer to another type. The
    // whole structure is copied, so part must have room for all of it.
    std::memcpy(&s, part, sizeof s);
    size_t total = 0;
    for (size_t i = 0; i < 4; ++i) {
      total += hostValue(s.counts[i], order);
      ENGINE_SWAP(s.counts[i]);
    }
    // available counts from the start of the id part, so the ids begin at 8. Counts of 2, 1, 0 and
    // 0 need 8 + 12 = 20 bytes.
    if (!fits(total, 400, 8, 4, available)) return false;
    for (size_t i = 0; i < total; ++i) ENGINE_SWAP(s.ids[i]);
    std::memcpy(part, &s, sizeof s);
  } else if (data_type == 2) {
    deptlist d;
    std::memcpy(&d, part, sizeof d);
    const uint16_t count = hostValue(d.count, order);
    ENGINE_SWAP(d.count);
    if (!fits(count, 400, 2, 4, available)) return false;
    for (size_t i = 0; i < count; ++i) ENGINE_SWAP(d.ids[i]);
    std::memcpy(part, &d, sizeof d);
  }
  return true;
}

// Plain subtraction would wrap to a huge size for a packet that ends before the offset; zero makes
// the later length check fail instead.
size_t remaining(size_t available, size_t offset) { return available > offset ? available - offset : 0; }

// Record must begin with the same fixed bytes as the wire form, since they are copied as one
// block. counts_at is the offset of the first of the two adjacent 16-bit counts.
template <class Record>
Result spread(const uint8_t* wire, size_t available, Record* out, size_t fixed, size_t counts_at) {
  std::memset(out, 0, sizeof *out);
  if (available < fixed) return kErrRecordLength;
  std::memcpy(out, wire, fixed);
  uint16_t special, white;
  std::memcpy(&special, wire + counts_at, 2);
  std::memcpy(&white, wire + counts_at + 2, 2);
  // Only the local copies are exchanged; the counts inside out stay in network order for
  // convertSpecial.
  special = swapBytes(special);
  white = swapBytes(white);
  const size_t special_bytes = size_t(special) * sizeof(_special_list);
  const size_t white_bytes = size_t(white) * sizeof(_white_list);
  // Both limits protect the 100-entry arrays, and the extra 1 is the closing byte. With two zero
  // counts, an answer with a 12-byte head therefore needs at least 13 bytes.
  if (special > 100 || white > 100 || fixed + special_bytes + white_bytes + 1 > available) return kErrRecordLength;
  std::memcpy(out->special, wire + fixed, special_bytes);
  // The white entries follow the last special entry actually sent, so their place depends on the
  // special count.
  std::memcpy(out->white, wire + fixed + special_bytes, white_bytes);
  out->closing = wire[fixed + special_bytes + white_bytes];
  return kOk;
}

template <class Record>
bool convertSpecial(Record& r, Order order) {
  const uint16_t special = hostValue(r.specialCount, order);
  const uint16_t white = hostValue(r.whiteCount, order);
  ENGINE_SWAP(r.specialCount);
  ENGINE_SWAP(r.whiteCount);
  // Only the array size is checked here. Whether all entries arrived is tested in spread, which
  // sees the packed form.
  if (special > 100 || white > 100) return false;
  for (size_t i = 0; i < special; ++i) ENGINE_SWAP(r.special[i].userId);
  for (size_t i = 0; i < white; ++i) {
    ENGINE_SWAP(r.white[i].value0);
    ENGINE_SWAP(r.white[i].value4);
    ENGINE_SWAP(r.white[i].value8);
  }
  return true;
}

}  // namespace

bool convertBody(_roamingdata_synchronize_response& r, Order order, size_t available) {
  ENGINE_SWAP(r.value0);
  const uint16_t count = hostValue(r.count, order);
  ENGINE_SWAP(r.count);
  if (!fits(count, 400, offsetof(_roamingdata_synchronize_response, ids), 4, available)) return false;
  for (size_t i = 0; i < count; ++i) ENGINE_SWAP(r.ids[i]);
  return true;
}

bool convertBody(_roamingdata_modify_response& r, Order order, size_t available) {
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.value4);
  ENGINE_SWAP(r.value9);
  // dataType selects the layout, and the available bytes are reduced to those from idPart on, as
  // convertIdPart expects.
  return convertIdPart(r.idPart, r.dataType, order,
                       remaining(available, offsetof(_roamingdata_modify_response, idPart)));
}

bool convertBody(_roamingdata_modify_notice& r, Order order, size_t available) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.value5);
  return convertIdPart(r.idPart, r.dataType, order,
                       remaining(available, offsetof(_roamingdata_modify_notice, idPart)));
}

bool convertBody(_robot_sync_rsp& r, Order order, size_t available) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.value4);
  ENGINE_SWAP(r.value10);
  ENGINE_SWAP(r.value14);
  ENGINE_SWAP(r.value16);
  const uint16_t count = hostValue(r.robotCount, order);
  ENGINE_SWAP(r.robotCount);
  // At most six robots are accepted; the check also keeps the loop inside robots.
  if (!fits(count, 6, offsetof(_robot_sync_rsp, robots), sizeof(_robot_user), available)) return false;
  for (size_t i = 0; i < count; ++i) {
    ENGINE_SWAP(r.robots[i].userId);
    ENGINE_SWAP(r.robots[i].value4);
  }
  return true;
}

bool convertBody(_GetSpecialListAck& r, Order order, size_t) {
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.value4);
  return convertSpecial(r, order);
}

bool convertBody(_ModiSpecialListNotice& r, Order order, size_t) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.value8);
  return convertSpecial(r, order);
}

bool convertBody(SyncUserDataRecord& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.companyId);
  ENGINE_SWAP(r.stamp);
  return true;
}

bool convertBody(ModifyUserDataRecord& r, Order order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.value4);
  const uint16_t count = hostValue(r.count, order);
  ENGINE_SWAP(r.count);
  if (count > 400) return false;
  for (size_t i = 0; i < count; ++i) ENGINE_SWAP(r.ids[i]);
  return true;
}

bool convertBody(SyncRobotRecord& r, Order, size_t) {
  ENGINE_SWAP(r.companyId);
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.stamp);
  return true;
}

Result spreadSpecialList(const uint8_t* wire, size_t available, _GetSpecialListAck* out) {
  // The head is 12 bytes, with the counts at 8 and 10.
  return spread(wire, available, out, 12, 8);
}

Result spreadSpecialList(const uint8_t* wire, size_t available, _ModiSpecialListNotice* out) {
  // The head is four bytes longer than in the answer, so the counts are at 12 and 14.
  return spread(wire, available, out, 16, 12);
}

}  // namespace engine

using namespace engine;

int CLIENT_SyncUserData(_ConnCB* ctx, const SyncUserDataRecord* record) {
  if (Result r = checkLoggedIn(ctx)) return r;
  if (record == nullptr) return kErrInvalidArgument;
  // The ids in the record are passed on as the caller set them, not filled from ctx.
  return sendRequest(ctx, 175, *record, sizeof *record);
}

int CLIENT_ModifyUserData(_ConnCB* ctx, const ModifyUserDataRecord* record) {
  if (Result r = checkLoggedIn(ctx)) return r;
  if (record == nullptr) return kErrInvalidArgument;
  if (record->count > 400) return kErrTooLong;
  // Only the used ids are sent, and the check above keeps this length inside the record. A count
  // of zero sends just the fields before ids.
  return sendRequest(ctx, 177, *record, offsetof(ModifyUserDataRecord, ids) + size_t(record->count) * 4);
}

int CLIENT_SyncRobotInfo(_ConnCB* ctx, const SyncRobotRecord* record) {
  if (Result r = checkLoggedIn(ctx)) return r;
  // The login is checked first, so a null record on a connection that is not logged in returns the
  // login error.
  if (record == nullptr) return kErrInvalidArgument;
  return sendRequest(ctx, 190, *record, sizeof *record);
}
