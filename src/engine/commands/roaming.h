// Roaming data (the user's own lists kept on the server: 175/176, 177/178,
// push 179), robots (190/191), and the special and white lists (131, push
// 132), whose packed wire entries are spread into fixed records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/byte_order.h"
#include "engine/engine_config.h"
#include "engine/result_codes.h"

struct _ConnCB;

#pragma pack(push, 1)
struct _roamingdata_synchronize_response {  // 176
  uint32_t value0;
  uint8_t byte4;
  uint8_t dataType;
  uint16_t count;
  uint32_t ids[400];
};
// The id part of 178 and 179: the _user_status form for data types 1 and 3,
// the deptlist form for data type 2.
struct _user_status {
  uint16_t counts[4];
  uint32_t ids[400];
};
struct deptlist {
  uint16_t count;
  uint32_t ids[400];
};
struct _roamingdata_modify_response {  // 178
  int32_t result;
  uint32_t value4;
  uint8_t byte8;
  uint32_t value9;
  uint8_t dataType;
  uint8_t updateType;
  uint8_t idPart[sizeof(_user_status)];
};
struct _roamingdata_modify_notice {  // 179
  uint32_t value0;
  uint8_t byte4;
  uint32_t value5;
  uint8_t dataType;
  uint8_t updateType;
  uint8_t idPart[sizeof(_user_status)];
};
struct _robot_user {
  uint32_t userId;
  uint32_t value4;
  uint8_t byte8;
  char text[300];
};
struct _robot_sync_rsp {  // 191
  uint32_t value0;
  uint32_t value4;
  uint8_t byte8;
  uint8_t byte9;
  uint32_t value10;
  uint16_t value14;
  uint16_t value16;
  uint16_t robotCount;
  _robot_user robots[6];
};
struct _special_list {
  uint32_t userId;
  uint8_t bytes[3];
};
struct _white_list {
  uint32_t value0;
  uint32_t value4;
  uint32_t value8;
  uint8_t bytes[2];
};
struct _GetSpecialListAck {  // 131, as queued
  int32_t result;
  uint32_t value4;
  uint16_t specialCount;
  uint16_t whiteCount;
  _special_list special[100];
  _white_list white[100];
  uint8_t closing;
};
struct _ModiSpecialListNotice {  // 132, as queued
  uint64_t value0;
  uint32_t value8;
  uint16_t specialCount;
  uint16_t whiteCount;
  _special_list special[100];
  _white_list white[100];
  uint8_t closing;
};
#pragma pack(pop)

static_assert(sizeof(_roamingdata_synchronize_response) == 1608 && sizeof(_user_status) == 1608);
static_assert(offsetof(_roamingdata_modify_response, idPart) == 15);
static_assert(offsetof(_roamingdata_modify_notice, idPart) == 11);
static_assert(sizeof(_robot_user) == 309 && offsetof(_robot_sync_rsp, robots) == 20);
static_assert(sizeof(_GetSpecialListAck) == 2113 && offsetof(_GetSpecialListAck, white) == 712);
static_assert(sizeof(_ModiSpecialListNotice) == 2117 && offsetof(_ModiSpecialListNotice, white) == 716);

namespace engine {

#pragma pack(push, 1)
// 175, filled by the caller: the own user id first, then the company, as
// the roaming sync request is laid out for the server.
struct SyncUserDataRecord {
  uint32_t userId;
  uint32_t companyId;
  uint8_t clientType;
  uint8_t dataType;
  uint32_t stamp;
};
struct ModifyUserDataRecord {  // 177, filled by the caller
  uint32_t userId;
  uint32_t value4;
  uint8_t clientType;
  uint8_t dataType;
  uint8_t updateType;
  uint16_t count;
  uint32_t ids[400];
};
struct SyncRobotRecord {  // 190, filled by the caller
  uint32_t companyId;
  uint32_t userId;
  uint8_t clientType;
  uint8_t zero;
  uint32_t stamp;
};
#pragma pack(pop)

static_assert(sizeof(SyncUserDataRecord) == 14 && sizeof(ModifyUserDataRecord) == 1613);
static_assert(sizeof(SyncRobotRecord) == 14);

ENGINE_CONVERTERS(_roamingdata_synchronize_response)
ENGINE_CONVERTERS(_roamingdata_modify_response)
ENGINE_CONVERTERS(_roamingdata_modify_notice)
ENGINE_CONVERTERS(_robot_sync_rsp)
ENGINE_CONVERTERS(_GetSpecialListAck)
ENGINE_CONVERTERS(_ModiSpecialListNotice)
ENGINE_CONVERTERS(SyncUserDataRecord)
ENGINE_CONVERTERS(ModifyUserDataRecord)
ENGINE_CONVERTERS(SyncRobotRecord)

// Spreads the wire form of 131 (fixed part 12 bytes) or 132 (16 bytes) into
// the queued record (numbers still in network order). kErrRecordLength when
// a count is over 100 or the entries run past `available`.
Result spreadSpecialList(const uint8_t* wire, size_t available, _GetSpecialListAck* out);
Result spreadSpecialList(const uint8_t* wire, size_t available, _ModiSpecialListNotice* out);

}  // namespace engine

int CLIENT_SyncUserData(_ConnCB* context, const engine::SyncUserDataRecord* record);
// Sends 21 + 4 x count bytes; kErrTooLong for more than 400 ids.
int CLIENT_ModifyUserData(_ConnCB* context, const engine::ModifyUserDataRecord* record);
int CLIENT_SyncRobotInfo(_ConnCB* context, const engine::SyncRobotRecord* record);
