/*
 * Sends the directory and user information requests and converts the fixed fields of these bodies
 * and their answers between host and wire byte order. Each CLIENT_ function first needs a zero
 * result from checkLoggedIn, then fills a packed body and hands it to sendRequest with its command
 * number. The convertBody overloads swap multi-byte numbers in place. Single bytes, texts and list
 * areas are left alone, because the list parsers later read the areas in their wire form.
 */
#include "engine/commands/directory.h"

#include <cstring>

#include "engine/conn_cb.h"
#include "engine/packet.h"

namespace engine {

bool convertBody(_ModiInfoAck& r, Order, size_t) {
  ENGINE_SWAP(r.result);
  return true;
}
bool convertBody(_ResetSelfInfoNotice& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  return true;
}
bool convertBody(_GetCompInfoAck& r, Order, size_t) {
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.info.companyId);
  ENGINE_SWAP(r.info.value118);
  ENGINE_SWAP(r.info.value122);
  return true;
}
// _GetUserListAck and _GetUserDeptAck derive from this type and add no fields, so a reference to
// either can bind here.
bool convertBody(_GetDeptListAck& r, Order, size_t) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.value7);
  ENGINE_SWAP(r.recordCount);
  return true;
}
bool convertBody(_GetUserHeadIconListAck& r, Order, size_t) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.flag);
  ENGINE_SWAP(r.recordCount);
  return true;
}
bool convertBody(_GetEmployeeInfoAck& r, Order, size_t) {
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.value4);
  ENGINE_SWAP(r.value8);
  return true;
}
bool convertBody(_GetDataListTypeAck& r, Order, size_t) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.deptStamp);
  ENGINE_SWAP(r.linkStamp);
  ENGINE_SWAP(r.thirdStamp);
  return true;
}
bool convertBody(ModifyInfoBody& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  return true;
}
bool convertBody(OrgListRequest& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.companyId);
  ENGINE_SWAP(r.stamp);
  return true;
}
bool convertBody(UserInfoRequest& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.requestKind);
  return true;
}
bool convertBody(LogoChangeRecord& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  // Both counts are single bytes and can be tested without a swap. An 11th user id would lie
  // outside userIds, so a count of 11 fails the conversion; userId is already swapped by then.
  if (r.userCount > 10 || r.groupCount > 10) return false;
  // Slots from userCount upwards stay unconverted, although the record has a fixed size.
  for (size_t i = 0; i < r.userCount; ++i) ENGINE_SWAP(r.userIds[i]);
  return true;
}
bool convertBody(OrgSyncTypeBody& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.companyId);
  ENGINE_SWAP(r.record.deptStamp);
  ENGINE_SWAP(r.record.linkStamp);
  ENGINE_SWAP(r.record.thirdStamp);
  return true;
}
bool convertBody(OrgAttrAck& r, Order, size_t) {
  ENGINE_SWAP(r.value0);
  ENGINE_SWAP(r.result);
  ENGINE_SWAP(r.value6);
  ENGINE_SWAP(r.value8);
  return true;
}
bool convertBody(LogoChangeAck& r, Order, size_t) {
  ENGINE_SWAP(r.result);
  return true;
}
bool convertBody(UserInfoPush& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  return true;
}

namespace {

// Shared by the five list requests, which differ only in command, frame kind and logging. The ids
// come from the connection, so they are read only after the login check.
Result sendOrgList(_ConnCB* ctx, uint16_t command, uint32_t stamp, uint8_t client_type,
                   uint8_t frame = kFrameAesRequest, bool log = false) {
  if (Result r = checkLoggedIn(ctx)) return r;
  if (log) logLine(ctx, "recvthread cmd=%d,length=%d", int(command), int(sizeof(OrgListRequest) + kPacketHeaderBytes));
  // The braces fill the struct by position: clientType comes before stamp there, the reverse of
  // this function's parameters.
  return sendRequest(ctx, command, OrgListRequest{ctx->userId, ctx->companyId, client_type, stamp},
                     sizeof(OrgListRequest), frame);
}

}  // namespace
}  // namespace engine

using namespace engine;

int CLIENT_ModifyUserInfo(_ConnCB* ctx, uint8_t field_type, uint8_t value_length, const char* value) {
  if (Result r = checkLoggedIn(ctx)) return r;
  // A null value is accepted with length 0 and leaves the value field all zero.
  if (value == nullptr && value_length > 0) return kErrInvalidArgument;
  ModifyInfoBody body{};
  body.userId = ctx->userId;
  body.fieldType = field_type;
  body.valueLength = value_length;
  // The copy goes by length and does not look for a terminator. With value_length 60, 50 bytes are
  // copied while valueLength still holds 60.
  if (value) std::memcpy(body.value, value, value_length < sizeof body.value ? value_length : sizeof body.value);
  return sendRequest(ctx, 29, body, sizeof body);
}

int CLIENT_GetDeptList(_ConnCB* ctx, uint32_t stamp, uint8_t client_type) {
  return sendOrgList(ctx, 37, stamp, client_type, kFrameAesRequest, true);
}
int CLIENT_GetUserList(_ConnCB* ctx, uint32_t stamp, uint8_t client_type) {
  return sendOrgList(ctx, 41, stamp, client_type);
}
int CLIENT_GetUserDeptList(_ConnCB* ctx, uint32_t stamp, uint8_t client_type) {
  return sendOrgList(ctx, 43, stamp, client_type, kFrameAesRequest, true);
}
// The command is passed on unchecked, so the caller must give one whose body is an OrgListRequest.
int CLIENT_GetOrgAttrInfo(_ConnCB* ctx, uint16_t command, uint32_t stamp, uint8_t client_type) {
  return sendOrgList(ctx, command, stamp, client_type, kFrameAesRequest, true);
}
int CLIENT_SyncUserLogo(_ConnCB* ctx, uint32_t stamp, uint8_t client_type) {
  return sendOrgList(ctx, 159, stamp, client_type, kFramePlain);
}

// The user_id is the user being asked about, not the one logged in.
int CLIENT_GetUserInfo(_ConnCB* ctx, uint32_t user_id, uint32_t request_kind) {
  if (Result r = checkLoggedIn(ctx)) return r;
  return sendRequest(ctx, 45, UserInfoRequest{user_id, request_kind}, sizeof(UserInfoRequest));
}

int CLIENT_NotifyLogoChange(_ConnCB* ctx, const LogoChangeRecord* record) {
  if (Result r = checkLoggedIn(ctx)) return r;
  if (record == nullptr) return kErrInvalidArgument;
  // The same limits as in convertBody, tested here so that the caller gets kErrTooLong.
  if (record->userCount > 10 || record->groupCount > 10) return kErrTooLong;
  return sendRequest(ctx, 93, *record, sizeof(LogoChangeRecord));
}

int CLIENT_GetOrgSyncType(_ConnCB* ctx, const OrgSyncTypeRecord* record) {
  if (Result r = checkLoggedIn(ctx)) return r;
  if (record == nullptr) return kErrInvalidArgument;
  return sendRequest(ctx, 106, OrgSyncTypeBody{ctx->userId, ctx->companyId, *record}, sizeof(OrgSyncTypeBody));
}
