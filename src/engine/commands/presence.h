// Presence: the status query (182, plain frame), the grouped status form
// (25, also plain frame 107), the status bitmap (183, plain frame 110) with
// two bits per user, the status list answer (66), kick and forbid notices
// (184, 185) and the container packet (200). Both status forms become
// _UserStatusNoticeList records of at most 400 entries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/byte_order.h"
#include "engine/engine_config.h"
#include "engine/result_codes.h"

struct _ConnCB;

inline constexpr size_t kStatusListCapacity = 400;

#pragma pack(push, 1)
struct _UserStatusNotice {
  uint32_t userId;
  uint8_t status;     // 0 online, 1 away, 2 offline
  uint8_t loginType;
};
struct _UserStatusNoticeList {
  uint32_t count;
  _UserStatusNotice entries[kStatusListCapacity];
};
struct _UserStateEntry {
  uint32_t userId;
  int8_t status;
  uint8_t loginType;
};
struct _GetUserStateListAck {  // 66
  int32_t result;
  uint16_t value4;
  uint16_t count;
  _UserStateEntry entries[300];
};
#pragma pack(pop)

static_assert(sizeof(_UserStatusNotice) == 6 && sizeof(_UserStatusNoticeList) == 2404);
static_assert(sizeof(_GetUserStateListAck) == 1808);

namespace engine {

#pragma pack(push, 1)
// Built by the caller (host order).
struct StatusQuery {
  uint32_t companyId;
  uint8_t clientType;  // 2
  uint32_t userId;
  uint8_t kind;        // 1 common contacts, 2 one department, 3 the listed users
  uint16_t count;
  uint32_t ids[400];
};
// The grouped form: four counts, then the ids of group 0, 1, 2 and 3.
struct GroupedStatus {
  uint16_t counts[4];
  uint32_t ids[kStatusListCapacity];
};
struct StatusBitmap {  // 183
  uint32_t firstId;
  uint32_t lastId;
  uint8_t bitmap[1400];  // id first + 4k + j: bits 2j and 2j+1 of byte k
};
struct KickNotice {  // 184
  uint32_t userId;
};
struct ForbidNotice {  // 185
  uint32_t userId;
  uint8_t byte4;
  uint32_t value5;
};
struct ContainerPacket {  // 200, converted when kind is 101
  uint8_t kind;
  uint16_t value1;
  uint8_t byte3;
  uint32_t value4;
  uint8_t byte8;
  uint32_t value9;
  uint32_t value13;
  uint64_t value17;
  uint32_t value25;
  uint8_t reserved29[5];
  uint16_t counts[4];
  uint32_t ids[400];
};
#pragma pack(pop)

static_assert(sizeof(StatusQuery) == 1612 && offsetof(StatusQuery, ids) == 12);
static_assert(sizeof(StatusBitmap) == 1408 && sizeof(ForbidNotice) == 9);
static_assert(offsetof(ContainerPacket, value25) == 25 && offsetof(ContainerPacket, counts) == 34);
static_assert(offsetof(ContainerPacket, ids) == 42 && sizeof(ContainerPacket) == 1642);

ENGINE_CONVERTERS(_GetUserStateListAck)
ENGINE_CONVERTERS(StatusQuery)
ENGINE_CONVERTERS(KickNotice)
ENGINE_CONVERTERS(ForbidNotice)
ENGINE_CONVERTERS(ContainerPacket)

// The entry of a grouped-form group / a bitmap value.
struct StatusKind {
  uint8_t status;
  uint8_t loginType;
};
inline constexpr StatusKind kGroupedStatusKinds[4] = {{0, 3}, {1, 3}, {2, 3}, {1, 1}};

}  // namespace engine

// Sends the status query (182) as a plain frame; the packet carries
// 12 + 4 x count bytes of the record. The caller's record is left as it was.
int CLIENT_GetUserStatus(_ConnCB* context, const engine::StatusQuery* record);
// Builds a list from a grouped form of `available` bytes, converting counts
// and ids from network order when `convert` is set. kErrRecordLength when
// the counts add up to more than 400 or to more ids than arrived.
int CLIENT_ParseStatusList(int convert, const uint8_t* grouped, _UserStatusNoticeList* out,
                           size_t available = sizeof(engine::GroupedStatus));
// Fills one list from the bitmap (host-order ids) starting at `start_id`:
// an entry for every id whose two bits are not 0, stopping after the 400th
// entry or the last id. `last_examined` gets the last id looked at. A
// range longer than the bitmap stops at its end.
int CLIENT_SplitStatusBitmap(const engine::StatusBitmap* bitmap, uint32_t start_id, _UserStatusNoticeList* out,
                             uint32_t* last_examined);
int CLIENT_ParseUserStatusNotice(void*, void*, void*);
