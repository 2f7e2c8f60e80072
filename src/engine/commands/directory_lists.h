// Parsers of the directory answer areas. Each call reads the record at the
// cursor (set it to 0 before the first call) and moves the cursor past it:
// 0 for a record, kListEnd when the area's used length is reached,
// kErrInvalidArgument for a null argument, kErrRecordLength when a record's
// length field does not match what was read or a record runs past the area
// (the cursor then stays). Lengths written as digits read a non-digit as 0;
// texts longer than their field are cut, and the cursor moves past all of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/commands/directory.h"

namespace engine {

#pragma pack(push, 1)
struct DeptListItem {  // area of 38
  uint32_t deptId;
  uint32_t reserved4;
  char name[256];
  char englishName[256];
  uint32_t parentId;
  uint32_t reserved524;
  uint8_t updateType;
  uint16_t sort;
  char telephone[65];
};
struct UserDeptItem {  // area of 44
  uint32_t deptId;
  uint32_t userId;
  char code[31];
  char name[129];
  char englishName[129];
  uint8_t raw297[7];
  uint8_t gap304;
  uint8_t sex;
  uint16_t sort;
  uint8_t rankId;
  uint8_t professionId;
  uint16_t areaId;
  uint32_t reserved312;
  uint8_t updateType;
};
struct UserListItem {  // areas of 42 (update type) and 160 (avatar change mark)
  uint32_t userId;
  uint8_t mark;
};
struct UserInfoRecord {  // area of 46 and the push 31
  uint32_t userId;
  char code[31];
  char name[129];
  char englishName[129];
  char mail[65];
  uint8_t sex;
  char title[256];
  char address[1025];
  char telephone[65];
  char mobile[65];
  char postcode[65];
  char fax[65];
  uint32_t reserved1900;
  uint8_t reserved1904;
  uint8_t gap1905[55];
  uint32_t reserved1960;
  uint32_t userId1964;
  uint8_t raw1968[16];
  uint8_t raw1984[7];
  uint8_t gap1991;
  uint32_t reserved1992;
  char signature[47];
  char homeTelephone[65];
  char emergencyTelephone[65];
  uint8_t raw2173[3];
  uint32_t birthday;
  uint32_t reserved2180;
  uint8_t raw2184[3];
  uint16_t reserved2187;
  uint32_t pairs[20];
};
#pragma pack(pop)

static_assert(sizeof(DeptListItem) == 596 && offsetof(DeptListItem, parentId) == 520);
static_assert(offsetof(DeptListItem, sort) == 529 && offsetof(DeptListItem, telephone) == 531);
static_assert(sizeof(UserDeptItem) == 317 && offsetof(UserDeptItem, raw297) == 297);
static_assert(offsetof(UserDeptItem, sex) == 305 && offsetof(UserDeptItem, areaId) == 310 && offsetof(UserDeptItem, updateType) == 316);
static_assert(sizeof(UserListItem) == 5);
static_assert(sizeof(UserInfoRecord) == 2269 && offsetof(UserInfoRecord, mail) == 293);
static_assert(offsetof(UserInfoRecord, title) == 359 && offsetof(UserInfoRecord, address) == 615);
static_assert(offsetof(UserInfoRecord, fax) == 1835 && offsetof(UserInfoRecord, reserved1960) == 1960);
static_assert(offsetof(UserInfoRecord, raw1984) == 1984 && offsetof(UserInfoRecord, signature) == 1996);
static_assert(offsetof(UserInfoRecord, raw2173) == 2173 && offsetof(UserInfoRecord, birthday) == 2176);
static_assert(offsetof(UserInfoRecord, reserved2187) == 2187 && offsetof(UserInfoRecord, pairs) == 2189);

}  // namespace engine

int CLIENT_ParseDeptList(const uint8_t* area, int* cursor, engine::DeptListItem* record,
                         size_t area_size = kListAreaBytes);
int CLIENT_ParseUserDeptList(const uint8_t* area, int* cursor, engine::UserDeptItem* record,
                             size_t area_size = kListAreaBytes);
int CLIENT_ParseUserList(const uint8_t* area, int* cursor, engine::UserListItem* record,
                         size_t area_size = kListAreaBytes);
int CLIENT_ParseUserLogoList(const uint8_t* area, int* cursor, engine::UserListItem* record,
                             size_t area_size = kListAreaBytes);
// Reads one user-information record at the cursor (no used-length prefix);
// fields are present by the bits of its 32-bit presence map.
int CLIENT_ParseUserInfo(const uint8_t* area, int* cursor, engine::UserInfoRecord* record,
                         size_t area_size = kListAreaBytes);
