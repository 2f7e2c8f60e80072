/*
 * Builds and sends the group requests and converts the group bodies between host and wire byte
 * order. Bodies that end in a member list share two templates, convertIds for bare ids and
 * convertMembers for larger entries, and both check the count before they touch the list. The
 * CLIENT_ functions test the login first and then their arguments, fill a body in host order and
 * pass it to sendRequest. Requests with a member list are sent only as long as their count needs.
 */
#include "engine/commands/group.h"

#include <cstring>

#include "engine/conn_cb.h"
#include "engine/packet.h"

namespace engine {

namespace {

// Converts a member count and as many 32-bit ids as it says.
template <class Record>
bool convertIds(Record& r, Order order, size_t available, size_t ids_offset) {
  // The count must be taken in host order before the swap below, because after that swap the field
  // may be in wire order. The order argument tells which form it has on entry.
  const uint16_t count = hostValue(r.memberCount, order);
  ENGINE_SWAP(r.memberCount);
  constexpr size_t capacity = sizeof(r.memberIds) / sizeof(r.memberIds[0]);
  // The count has to suit both the array and the bytes at hand: three ids need ids_offset + 12
  // bytes. On false the fields before the list are already swapped, so the body is half converted
  // and must not be used.
  if (!fits(count, capacity, ids_offset, 4, available)) return false;
  // Only the ids counted are swapped; the rest of the array may lie beyond the received bytes.
  for (size_t i = 0; i < count; ++i) ENGINE_SWAP(r.memberIds[i]);
  return true;
}

// Does for member entries what convertIds does for ids, with the entry size in place of 4. The
// offset is a parameter because the list starts at a different place in each record type.
template <class Record>
bool convertMembers(Record& r, Order order, size_t available, size_t members_offset) {
  const uint16_t count = hostValue(r.memberCount, order);
  ENGINE_SWAP(r.memberCount);
  if (!fits(count, 300, members_offset, sizeof(_regulargroup_member), available)) return false;
  // In each entry only userId is swapped.
  for (size_t i = 0; i < count; ++i) ENGINE_SWAP(r.members[i].userId);
  return true;
}

}  // namespace

bool convertBody(_CreateGroupAck& r, Order o, size_t available) {
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.time);
  // The offset is taken from this very type, so a field added before the list moves the length
  // check with it.
  return convertIds(r, o, available, offsetof(_CreateGroupAck, memberIds));
}
bool convertBody(_CreateGroupNotice& r, Order o, size_t available) {
  ENGINE_SWAP(r.creatorId);
  ENGINE_SWAP(r.time);
  return convertIds(r, o, available, offsetof(_CreateGroupNotice, memberIds));
}
bool convertBody(_ModiGroupAck& r, Order, size_t) {
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.time);
  return true;
}
bool convertBody(_ModiGroupNotice& r, Order, size_t) {
  ENGINE_SWAP(r.changerId);
  ENGINE_SWAP(r.time);
  return true;
}
// The list is converted last, so the numbers before it are swapped even when the count is refused.
bool convertBody(_GetGroupInfoAck& r, Order o, size_t available) {
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.value4);
  ENGINE_SWAP(r.value130);
  return convertIds(r, o, available, offsetof(_GetGroupInfoAck, memberIds));
}
bool convertBody(_ModiMemberAck& r, Order o, size_t available) {
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.time);
  return convertIds(r, o, available, offsetof(_ModiMemberAck, memberIds));
}
bool convertBody(_ModiMemberNotice& r, Order o, size_t available) {
  ENGINE_SWAP(r.changerId);
  ENGINE_SWAP(r.time);
  return convertIds(r, o, available, offsetof(_ModiMemberNotice, memberIds));
}
bool convertBody(_QuitGroupAck& r, Order, size_t) {
  ENGINE_SWAP(r.result);
  return true;
}
bool convertBody(_QuitGroupNotice& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.time);
  return true;
}
bool convertBody(_create_regulargroup_notice& r, Order o, size_t available) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.value124);
  return convertMembers(r, o, available, offsetof(_create_regulargroup_notice, members));
}
bool convertBody(_delete_regulargroup_notice& r, Order, size_t) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.value4);
  return true;
}
// The two leading values are swapped on their own; the member count is left to convertMembers, and
// swapping it here too would undo the conversion.
bool convertBody(_regulargroup_memberchange_notice& r, Order o, size_t available) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.value4);
  return convertMembers(r, o, available, offsetof(_regulargroup_memberchange_notice, members));
}
bool convertBody(_regulargroup_namechange_notice& r, Order, size_t) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.value4);
  return true;
}
bool convertBody(_create_regulargroup_protocol2_notice& r, Order o, size_t available) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.value124);
  ENGINE_SWAP(r.value128);
  ENGINE_SWAP(r.value130);
  ENGINE_SWAP(r.value132);
  return convertMembers(r, o, available, offsetof(_create_regulargroup_protocol2_notice, members));
}
// Serves a body whose sender leaves off the unused end of memberIds, so available can be smaller
// than the whole struct.
bool convertBody(CreateGroupBody& r, Order o, size_t available) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.time);
  return convertIds(r, o, available, offsetof(CreateGroupBody, memberIds));
}
bool convertBody(ModifyGroupBody& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.time);
  return true;
}
bool convertBody(GroupIdBody& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  return true;
}
bool convertBody(ModifyMemberBody& r, Order o, size_t available) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.time);
  return convertIds(r, o, available, offsetof(ModifyMemberBody, memberIds));
}
bool convertBody(SyncSystemGroupBody& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.stamp);
  return true;
}
bool convertBody(ConvRecvFlagBody& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.flag);
  return true;
}
bool convertBody(CleanOrgAckBody& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.timestamp);
  return true;
}
bool convertBody(SystemGroupSyncAck& r, Order, size_t) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.value4);
  return true;
}
bool convertBody(ConvRecvFlagAck& r, Order, size_t) {
  ENGINE_SWAP(r.result);
  return true;
}
bool convertBody(CleanOrgNotice& r, Order, size_t) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.timestamp);
  ENGINE_SWAP(r.value10);
  return true;
}

}  // namespace engine

using namespace engine;

int CLIENT_CreateGroup(_ConnCB* ctx, const char* group_id, const char* name, uint8_t name_length,
                       const uint32_t* member_ids, uint16_t member_count, uint32_t time) {
  if (Result r = checkLoggedIn(ctx)) return r;
  // The id list must not be null here even when member_count is 0, unlike in
  // CLIENT_ModifyGroupMember.
  if (group_id == nullptr || name == nullptr || member_ids == nullptr) return kErrInvalidArgument;
  // These limits must be tested before the copies below, which trust both lengths.
  if (member_count > kMaxGroupMembers || name_length > kMaxGroupNameBytes) return kErrTooLong;
  // Zeroing the body gives the unused part of the name and id fields a fixed content.
  CreateGroupBody body{};
  body.userId = ctx->userId;
  copyText(body.groupId, group_id, kGroupIdCopyBytes);
  // The name is copied by its length and needs no terminator.
  std::memcpy(body.name, name, name_length);
  body.time = time;
  body.memberCount = member_count;
  std::memcpy(body.memberIds, member_ids, size_t(member_count) * 4);
  // Leaves the unused id slots off the packet: with 3 members the body ends 12 bytes after the
  // start of memberIds. Duplicate ids are sent as given.
  return sendRequest(ctx, 47, body, offsetof(CreateGroupBody, memberIds) + size_t(member_count) * 4);
}

int CLIENT_ModifyGroup(_ConnCB* ctx, const char* group_id, const char* value, uint8_t change_type, uint32_t time) {
  if (Result r = checkLoggedIn(ctx)) return r;
  if (group_id == nullptr || value == nullptr) return kErrInvalidArgument;
  ModifyGroupBody body{};
  body.userId = ctx->userId;
  copyText(body.groupId, group_id, kGroupIdCopyBytes);
  body.changeType = change_type;
  // The copy limit is the whole field, and no length is checked here, so a long value does not
  // lead to kErrTooLong.
  copyText(body.value, value, sizeof body.value);
  body.time = time;
  return sendRequest(ctx, 51, body, sizeof body);
}

// Shared by the requests whose body is just the own user id and a group id; only the command
// number tells them apart.
static int sendGroupId(_ConnCB* ctx, uint16_t command, const char* group_id) {
  if (Result r = checkLoggedIn(ctx)) return r;
  if (group_id == nullptr) return kErrInvalidArgument;
  GroupIdBody body{};
  body.userId = ctx->userId;
  copyText(body.groupId, group_id, kGroupIdCopyBytes);
  return sendRequest(ctx, command, body, sizeof body);
}

int CLIENT_GetGroupInfo(_ConnCB* ctx, const char* group_id) { return sendGroupId(ctx, 55, group_id); }
int CLIENT_QuitGroup(_ConnCB* ctx, const char* group_id) { return sendGroupId(ctx, 89, group_id); }

int CLIENT_ModifyGroupMember(_ConnCB* ctx, const char* group_id, const uint32_t* member_ids, uint16_t member_count,
                             uint8_t operation, uint32_t time) {
  if (Result r = checkLoggedIn(ctx)) return r;
  // An empty member list may come with a null pointer, and then the copy below is skipped.
  if (group_id == nullptr || (member_ids == nullptr && member_count > 0)) return kErrInvalidArgument;
  if (member_count > kMaxGroupMembers) return kErrTooLong;
  ModifyMemberBody body{};
  body.userId = ctx->userId;
  copyText(body.groupId, group_id, kGroupIdCopyBytes);
  body.operation = operation;
  body.time = time;
  body.memberCount = member_count;
  if (member_count > 0) std::memcpy(body.memberIds, member_ids, size_t(member_count) * 4);
  // With no members the body stops right before memberIds; each member adds 4 bytes.
  return sendRequest(ctx, 57, body, offsetof(ModifyMemberBody, memberIds) + size_t(member_count) * 4);
}

int CLIENT_SyncSystemGroup(_ConnCB* ctx, uint32_t stamp) {
  if (Result r = checkLoggedIn(ctx)) return r;
  // The braces fill the struct by position, so its field order must stay user id, then stamp.
  return sendRequest(ctx, 81, SyncSystemGroupBody{ctx->userId, stamp}, sizeof(SyncSystemGroupBody));
}

int CLIENT_SetConvRecvFlag(_ConnCB* ctx, const char* conversation_id, uint32_t flag) {
  if (Result r = checkLoggedIn(ctx)) return r;
  if (conversation_id == nullptr) return kErrInvalidArgument;
  // strnlen looks at no more than 20 bytes. An id of 19 characters passes, while one of 20 is
  // refused instead of being cut.
  if (strnlen(conversation_id, 20) >= 20) return kErrTooLong;
  ConvRecvFlagBody body{};
  copyText(body.conversationId, conversation_id, 19);
  body.userId = ctx->userId;
  body.flag = flag;
  // The body always goes out in full size, however short the conversation id is.
  return sendRequest(ctx, 113, body, sizeof body);
}

int CLIENT_SendCleanOrgAck(_ConnCB* ctx, uint32_t timestamp, uint8_t type) {
  if (Result r = checkLoggedIn(ctx)) return r;
  // Also filled by position: user id, timestamp, type. The converter swaps the first two and
  // leaves type alone.
  return sendRequest(ctx, 193, CleanOrgAckBody{ctx->userId, timestamp, type}, sizeof(CleanOrgAckBody));
}
