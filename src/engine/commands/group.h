// Chat groups (create 47/48/49, change 51/52/53, information 55/56, members
// 57/58/59, quit 89/90/91), system groups (81/82 and the pushes 135, 137,
// 139, 141, 143, 188), a conversation's receive setting (113/114) and the
// directory-clean push with its acknowledgement (192/193). A group id is a
// text of at most 19 characters in a 20-byte field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/byte_order.h"
#include "engine/engine_config.h"

// Only pointers to the connection are passed here, so this declaration is enough and the header
// does not need the full type.
struct _ConnCB;

#pragma pack(push, 1)
// Packing leaves no padding, so the 51-byte name at 24 puts time at the odd offset 75. Copy such
// fields out rather than take a uint32_t pointer to them. memberCount says how many of the 500
// memberIds slots hold ids.
struct _CreateGroupAck {  // 48; _CreateGroupNotice (49) has the creator's id first
  int32_t result;
  char groupId[20];
  char name[51];
  uint32_t time;
  uint16_t memberCount;
  uint32_t memberIds[500];
};
// creatorId takes the four bytes where the answer has result, so groupId stays at 4, time at 75
// and memberIds at 81.
struct _CreateGroupNotice {
  uint32_t creatorId;
  char groupId[20];
  char name[51];
  uint32_t time;
  uint16_t memberCount;
  uint32_t memberIds[500];
};
// The fields from groupId on have the offsets of ModifyGroupBody, because result is as wide as the
// request's userId.
struct _ModiGroupAck {  // 52
  int32_t result;
  char groupId[20];
  uint8_t changeType;
  char value[51];
  uint32_t time;
};
// Without a leading result, groupId starts at 0 and value at 21, four bytes earlier than in the
// answer. changerId at 72 makes up the difference, so time is at 76 in both.
struct _ModiGroupNotice {  // 53
  char groupId[20];
  uint8_t changeType;
  char value[51];
  uint32_t changerId;
  uint32_t time;
};
// value4 pushes groupId to 8, where the create and modify answers have it at 4. The numbered names
// give byte offsets: text79 starts at 28 + 51 = 79 and value130 at 79 + 51 = 130.
struct _GetGroupInfoAck {  // 56
  int32_t result;
  uint32_t value4;
  char groupId[20];
  char name[51];
  char text79[51];
  uint32_t value130;
  uint16_t memberCount;
  uint32_t memberIds[500];
};
struct _ModiMemberAck {  // 58; _ModiMemberNotice (59) has the changer's id first
  int32_t result;
  char groupId[20];
  uint8_t operation;  // 0 added, 1 removed
  uint32_t time;
  uint16_t memberCount;
  uint32_t memberIds[500];
};
struct _ModiMemberNotice {
  uint32_t changerId;
  char groupId[20];
  uint8_t operation;
  uint32_t time;
  uint16_t memberCount;
  uint32_t memberIds[500];
};
// result has 16 bits here and 32 in the other answers with a result, so groupId starts at 2.
// Reading four bytes as the result would take in the first two characters of the id.
struct _QuitGroupAck {  // 90
  int16_t result;
  char groupId[20];
};
struct _QuitGroupNotice {  // 91
  uint32_t userId;
  uint32_t time;
  char groupId[20];
};
// Elements follow each other every 5 bytes, so member 1 starts at byte 5 and member 2 at byte 10
// of the array. Only userId depends on byte order.
struct _regulargroup_member {
  uint32_t userId;
  uint8_t flag;
};
// Names take 50 bytes here against 51 in the chat group records, so the two kinds cannot share a
// layout. With memberCount at 128 and members at 130, three members end at byte 145.
struct _create_regulargroup_notice {  // 135
  uint32_t value0;
  char groupId[20];
  char name[50];
  char text74[50];
  uint32_t value124;
  uint16_t memberCount;
  _regulargroup_member members[300];
};
struct _delete_regulargroup_notice {  // 137
  uint32_t value0;
  uint32_t value4;
  char groupId[20];
};
// operation comes before groupId, which puts the id at 9 and members at 31; two members end at
// byte 41.
struct _regulargroup_memberchange_notice {  // 139
  uint32_t value0;
  uint32_t value4;
  uint8_t operation;
  char groupId[20];
  uint16_t memberCount;
  _regulargroup_member members[300];
};
struct _regulargroup_namechange_notice {  // 141, 143
  uint32_t value0;
  uint32_t value4;
  char groupId[20];
  char name[50];
};
// Equal to the 135 record up to value124. The three 16-bit values after it move memberCount from
// 128 to 134 and members from 130 to 136, so neither record can be read through the other.
struct _create_regulargroup_protocol2_notice {  // 188
  uint32_t value0;
  char groupId[20];
  char name[50];
  char text74[50];
  uint32_t value124;
  uint16_t value128;
  uint16_t value130;
  uint16_t value132;
  uint16_t memberCount;
  _regulargroup_member members[300];
};
#pragma pack(pop)

// The build stops if a changed type, order or packing moves a field away from its packet offset.
// Here 4 + 20 + 51 gives 75 for time, and 4 + 2 more bytes give 81 for memberIds.
static_assert(offsetof(_CreateGroupAck, time) == 75 && offsetof(_CreateGroupAck, memberIds) == 81);
static_assert(sizeof(_CreateGroupNotice) == sizeof(_CreateGroupAck));
static_assert(offsetof(_ModiGroupAck, time) == 76 && offsetof(_ModiGroupNotice, changerId) == 72);
static_assert(offsetof(_GetGroupInfoAck, memberCount) == 134 && offsetof(_GetGroupInfoAck, memberIds) == 136);
static_assert(offsetof(_ModiMemberAck, memberIds) == 31 && offsetof(_ModiMemberNotice, memberCount) == 29);
static_assert(sizeof(_QuitGroupAck) == 22 && sizeof(_QuitGroupNotice) == 28 && sizeof(_regulargroup_member) == 5);
static_assert(offsetof(_create_regulargroup_notice, members) == 130);
static_assert(offsetof(_regulargroup_memberchange_notice, memberCount) == 29);
static_assert(offsetof(_regulargroup_namechange_notice, name) == 28);
static_assert(offsetof(_create_regulargroup_protocol2_notice, memberCount) == 134);
static_assert(offsetof(_create_regulargroup_protocol2_notice, members) == 136);

namespace engine {

#pragma pack(push, 1)
// userId is as wide as the result in the answer and the creatorId in the notice, so all three
// records agree from offset 4 on.
struct CreateGroupBody {  // 47
  uint32_t userId;
  char groupId[20];
  char name[51];
  uint32_t time;
  uint16_t memberCount;
  uint32_t memberIds[500];
};
struct ModifyGroupBody {  // 51
  uint32_t userId;
  char groupId[20];
  uint8_t changeType;
  char value[51];
  uint32_t time;
};
struct GroupIdBody {  // 55, 89
  uint32_t userId;
  char groupId[20];
};
struct ModifyMemberBody {  // 57
  uint32_t userId;
  char groupId[20];
  uint8_t operation;  // 0 add, 1 remove
  uint32_t time;
  uint16_t memberCount;
  uint32_t memberIds[500];
};
struct SyncSystemGroupBody {  // 81
  uint32_t userId;
  uint32_t stamp;
};
// The conversation id comes first and userId follows at 20, while the other request bodies here
// begin with userId.
struct ConvRecvFlagBody {  // 113
  char conversationId[20];
  uint32_t userId;
  uint32_t flag;
};
struct CleanOrgAckBody {  // 193
  uint32_t userId;
  uint32_t timestamp;
  uint8_t type;
};
struct SystemGroupSyncAck {  // 82
  uint32_t value0;
  uint16_t value4;
};
struct ConvRecvFlagAck {  // 114
  char conversationId[20];
  int32_t result;
};
// The fields fall on their natural alignment: two single bytes at 8 and 9, then value10 at 10, for
// 12 bytes in total.
struct CleanOrgNotice {  // 192
  uint32_t value0;
  uint32_t timestamp;
  uint8_t byte8;
  uint8_t byte9;
  uint16_t value10;
};
#pragma pack(pop)

// 2000 is 500 ids of 4 bytes, so 81 and 31 are the fixed parts before the ids. A create request
// with three members uses 81 + 12 = 93 bytes.
static_assert(sizeof(CreateGroupBody) == 81 + 2000 && sizeof(ModifyGroupBody) == 80);
static_assert(sizeof(ModifyMemberBody) == 31 + 2000 && sizeof(ConvRecvFlagBody) == 28);
static_assert(sizeof(CleanOrgAckBody) == 9 && sizeof(CleanOrgNotice) == 12);

// The list covers the records that form a whole packet body. _regulargroup_member has no entry
// because it occurs only as an array element inside them.
ENGINE_CONVERTERS(_CreateGroupAck)
ENGINE_CONVERTERS(_CreateGroupNotice)
ENGINE_CONVERTERS(_ModiGroupAck)
ENGINE_CONVERTERS(_ModiGroupNotice)
ENGINE_CONVERTERS(_GetGroupInfoAck)
ENGINE_CONVERTERS(_ModiMemberAck)
ENGINE_CONVERTERS(_ModiMemberNotice)
ENGINE_CONVERTERS(_QuitGroupAck)
ENGINE_CONVERTERS(_QuitGroupNotice)
ENGINE_CONVERTERS(_create_regulargroup_notice)
ENGINE_CONVERTERS(_delete_regulargroup_notice)
ENGINE_CONVERTERS(_regulargroup_memberchange_notice)
ENGINE_CONVERTERS(_regulargroup_namechange_notice)
ENGINE_CONVERTERS(_create_regulargroup_protocol2_notice)
ENGINE_CONVERTERS(CreateGroupBody)
ENGINE_CONVERTERS(ModifyGroupBody)
ENGINE_CONVERTERS(GroupIdBody)
ENGINE_CONVERTERS(ModifyMemberBody)
ENGINE_CONVERTERS(SyncSystemGroupBody)
ENGINE_CONVERTERS(ConvRecvFlagBody)
ENGINE_CONVERTERS(CleanOrgAckBody)
ENGINE_CONVERTERS(SystemGroupSyncAck)
ENGINE_CONVERTERS(ConvRecvFlagAck)
ENGINE_CONVERTERS(CleanOrgNotice)

}  // namespace engine

// kErrInvalidArgument for a null group id, name or member list; kErrTooLong
// for more than 500 members or a name of 51 bytes or more.
int CLIENT_CreateGroup(_ConnCB* context, const char* group_id, const char* name, uint8_t name_length,
                       const uint32_t* member_ids, uint16_t member_count, uint32_t time);
// The new value is copied with at most 51 bytes.
int CLIENT_ModifyGroup(_ConnCB* context, const char* group_id, const char* value, uint8_t change_type,
                       uint32_t time);
int CLIENT_GetGroupInfo(_ConnCB* context, const char* group_id);
// operation 0 add, 1 remove; kErrTooLong for more than 500 ids.
int CLIENT_ModifyGroupMember(_ConnCB* context, const char* group_id, const uint32_t* member_ids,
                             uint16_t member_count, uint8_t operation, uint32_t time);
int CLIENT_QuitGroup(_ConnCB* context, const char* group_id);
int CLIENT_SyncSystemGroup(_ConnCB* context, uint32_t stamp);
// kErrTooLong for a conversation id of 20 characters or more.
int CLIENT_SetConvRecvFlag(_ConnCB* context, const char* conversation_id, uint32_t flag);
int CLIENT_SendCleanOrgAck(_ConnCB* context, uint32_t timestamp, uint8_t type);
