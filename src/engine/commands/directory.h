// Directory synchronisation and user information: requests for the
// department (37), employee (41), employee-department (43), rank/profession/
// area (117, 119, 121) and avatar (159) pages, the delivery-mode question
// (106), user information (45), changes of the own information (29) and the
// avatar-change notice (93), with their answers and pushes.
//
// The answer areas of the pages start with 4 ASCII digits giving the bytes
// used (the digits included); the list parsers (directory_lists.h) walk them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/byte_order.h"
#include "engine/engine_config.h"

struct _ConnCB;

inline constexpr size_t kListAreaBytes = 1904;
// The avatar page (160) holds the rest of a queue body after its 10-byte head.
inline constexpr size_t kHeadIconListAreaBytes = engine::kQueueBodyBytes - 10;

#pragma pack(push, 1)
struct _ModiInfoAck {  // 30
  int32_t result;
};
struct _ResetSelfInfoNotice {  // 95
  uint32_t userId;
  uint8_t fieldType;
  uint8_t valueLength;
  char value[50];
};
struct CompInfo {
  uint32_t companyId;
  char text8[10];
  char text18[50];
  char text68[50];
  uint32_t value118;
  uint32_t value122;
};
struct _GetCompInfoAck {  // 34
  int32_t result;
  CompInfo info;
};
struct _GetDeptListAck {  // 38; also the form of 42 and 44
  uint16_t value0;
  uint8_t byte2;
  int32_t result;
  uint16_t value7;
  uint16_t recordCount;  // records in this page
  uint8_t area[kListAreaBytes];
};
struct _GetUserListAck : _GetDeptListAck {};
struct _GetUserDeptAck : _GetDeptListAck {};
struct _GetUserHeadIconListAck {  // 160
  uint16_t value0;
  int32_t result;
  uint16_t flag;
  uint16_t recordCount;
  uint8_t area[kHeadIconListAreaBytes];
};
struct _GetEmployeeInfoAck {  // 46
  int32_t result;
  uint32_t value4;
  uint32_t value8;
  uint8_t area[kListAreaBytes];
};
struct _GetDataListTypeAck {  // 107
  uint16_t value0;
  int32_t result;  // not 0: the request failed
  uint8_t deptFileType;
  uint8_t linkFileType;
  uint8_t thirdFileType;
  uint8_t deptMode;
  uint8_t linkMode;
  uint8_t thirdMode;
  char deptFilePath[100];
  char deptFilePassword[21];
  char linkFilePath[100];
  char linkFilePassword[21];
  char thirdFilePath[100];
  char thirdFilePassword[21];
  uint32_t deptStamp;
  uint32_t linkStamp;
  uint32_t thirdStamp;
};
#pragma pack(pop)

static_assert(sizeof(_ResetSelfInfoNotice) == 56 && sizeof(_GetCompInfoAck) == 126);
static_assert(offsetof(_GetCompInfoAck, info) + offsetof(CompInfo, value118) == 118);
static_assert(offsetof(_GetDeptListAck, result) == 3 && offsetof(_GetDeptListAck, recordCount) == 9);
static_assert(offsetof(_GetDeptListAck, area) == 11 && sizeof(_GetUserDeptAck) == 1915);
static_assert(offsetof(_GetUserHeadIconListAck, recordCount) == 8 && offsetof(_GetUserHeadIconListAck, area) == 10);
static_assert(sizeof(_GetUserHeadIconListAck) == engine::kQueueBodyBytes && kHeadIconListAreaBytes == 2492);
static_assert(offsetof(_GetEmployeeInfoAck, area) == 12);
static_assert(offsetof(_GetDataListTypeAck, deptFilePath) == 12 && offsetof(_GetDataListTypeAck, linkFilePath) == 133);
static_assert(offsetof(_GetDataListTypeAck, thirdFilePassword) == 354 && offsetof(_GetDataListTypeAck, deptStamp) == 375);
static_assert(sizeof(_GetDataListTypeAck) == 387);

namespace engine {

#pragma pack(push, 1)
struct ModifyInfoBody {  // 29
  uint32_t userId;
  uint8_t fieldType;
  uint8_t valueLength;
  char value[50];
};
struct OrgListRequest {  // 37, 41, 43, 117, 119, 121, 159
  uint32_t userId;
  uint32_t companyId;
  uint8_t clientType;
  uint32_t stamp;
};
struct UserInfoRequest {  // 45
  uint32_t userId;
  uint32_t requestKind;  // 1 the user asked, 0 automatic refresh
};
// The avatar-change notice (93), filled by the caller in host order.
struct LogoChangeRecord {
  uint32_t userId;
  uint8_t fieldType;  // 7
  uint8_t keyLength;
  char key[50];
  uint8_t userCount;
  uint32_t userIds[10];
  uint8_t groupCount;
  char groupIds[10][20];
};
// The caller's part of the delivery-mode question (106).
struct OrgSyncTypeRecord {
  uint8_t clientType;
  uint8_t zero;
  uint8_t wantDepartments;
  uint8_t wantLinks;
  uint8_t wantThird;
  uint32_t deptStamp;
  uint32_t linkStamp;
  uint32_t thirdStamp;
};
struct OrgSyncTypeBody {
  uint32_t userId;
  uint32_t companyId;
  OrgSyncTypeRecord record;
};
struct OrgAttrAck {  // 118, 120, 122
  uint16_t value0;
  int32_t result;
  uint16_t value6;
  uint16_t value8;
  uint8_t area[kQueueBodyBytes - 10];
};
struct LogoChangeAck {  // 94
  uint16_t result;
};
// The user-information push (31): the record after byte 4 stays in its wire
// form, for CLIENT_ParseUserInfo at cursor 0 of `record`.
struct UserInfoPush {
  uint32_t userId;
  uint8_t byte4;
  uint8_t record[kQueueBodyBytes - 5];
};
#pragma pack(pop)

static_assert(sizeof(ModifyInfoBody) == 56 && sizeof(OrgListRequest) == 13 && sizeof(LogoChangeRecord) == 298);
static_assert(offsetof(LogoChangeRecord, userCount) == 56 && offsetof(LogoChangeRecord, groupCount) == 97);
static_assert(sizeof(OrgSyncTypeRecord) == 17 && sizeof(OrgSyncTypeBody) == 25);

ENGINE_CONVERTERS(_ModiInfoAck)
ENGINE_CONVERTERS(_ResetSelfInfoNotice)
ENGINE_CONVERTERS(_GetCompInfoAck)
ENGINE_CONVERTERS(_GetDeptListAck)
ENGINE_CONVERTERS(_GetUserHeadIconListAck)
ENGINE_CONVERTERS(_GetEmployeeInfoAck)
ENGINE_CONVERTERS(_GetDataListTypeAck)
ENGINE_CONVERTERS(ModifyInfoBody)
ENGINE_CONVERTERS(OrgListRequest)
ENGINE_CONVERTERS(UserInfoRequest)
ENGINE_CONVERTERS(LogoChangeRecord)
ENGINE_CONVERTERS(OrgSyncTypeBody)
ENGINE_CONVERTERS(OrgAttrAck)
ENGINE_CONVERTERS(LogoChangeAck)
ENGINE_CONVERTERS(UserInfoPush)

}  // namespace engine

// Changes one field of the own information (29). The packet is always 64
// bytes: at most 50 value bytes travel, the length byte says what was given.
int CLIENT_ModifyUserInfo(_ConnCB* context, uint8_t field_type, uint8_t value_length, const char* value);
int CLIENT_GetDeptList(_ConnCB* context, uint32_t stamp, uint8_t client_type);
int CLIENT_GetUserList(_ConnCB* context, uint32_t stamp, uint8_t client_type);
int CLIENT_GetUserDeptList(_ConnCB* context, uint32_t stamp, uint8_t client_type);
// Rank (117), profession (119) or area (121) list.
int CLIENT_GetOrgAttrInfo(_ConnCB* context, uint16_t command, uint32_t stamp, uint8_t client_type);
// Avatar list (159), a plain frame.
int CLIENT_SyncUserLogo(_ConnCB* context, uint32_t stamp, uint8_t client_type);
int CLIENT_GetUserInfo(_ConnCB* context, uint32_t user_id, uint32_t request_kind);
// kErrTooLong when a count is over 10.
int CLIENT_NotifyLogoChange(_ConnCB* context, const engine::LogoChangeRecord* record);
int CLIENT_GetOrgSyncType(_ConnCB* context, const engine::OrgSyncTypeRecord* record);
