/*
 * Builds and sends the requests of a login session and unpacks the login answer. CLIENT_Login
 * fills a host-order LoginRecord, CLIENT_PackLogin turns it into the variable-length wire body,
 * and CLIENT_UnpackLoginAck reads the answer, leaving its numbers big-endian for a later
 * conversion. The other requests are small fixed bodies that go out only after checkLoggedIn
 * passes. The convertBody overloads swap the numbers of these records in place.
 */
#include "engine/commands/session.h"

#include <openssl/crypto.h>

#include <cstring>

#include "engine/conn_cb.h"
#include "engine/packet.h"

namespace engine {

// Swapping is its own inverse, so one routine serves both directions and ignores the order
// argument; a second run would undo the first. Single-byte fields and texts are passed over.
bool convertBody(_LoginAck& r, Order, size_t) {
  ENGINE_SWAP(r.loginValue);
  ENGINE_SWAP(r.companyId);
  ENGINE_SWAP(r.userId);
  // The stamps sit in a packed record and may be unaligned, so they are swapped in an aligned
  // copy. The 18 elements must keep matching the 72 bytes of _UpdateTimeStamp.
  uint32_t stamps[18];
  std::memcpy(stamps, &r.stamps, sizeof stamps);
  for (uint32_t& s : stamps) s = swapBytes(s);
  std::memcpy(&r.stamps, stamps, sizeof stamps);
  ENGINE_SWAP(r.authority);
  for (auto& p : r.purview) {
    ENGINE_SWAP(p.key);
    ENGINE_SWAP(p.value);
  }
  ENGINE_SWAP(r.displayFlags);
  ENGINE_SWAP(r.editFlags);
  ENGINE_SWAP(r.maxGroupMembers);
  ENGINE_SWAP(r.reserved949);
  ENGINE_SWAP(r.reserved955);
  ENGINE_SWAP(r.maxUsersPerStatusQuery);
  ENGINE_SWAP(r.reserved959);
  ENGINE_SWAP(r.aliveInterval);
  ENGINE_SWAP(r.reserved963);
  ENGINE_SWAP(r.reserved965);
  ENGINE_SWAP(r.maxUsersPerContactStatusQuery);
  ENGINE_SWAP(r.reserved970);
  ENGINE_SWAP(r.robotUpdateStamp);
  return true;
}

bool convertBody(LogoutBody& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  return true;
}
bool convertBody(UserIdBody& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  return true;
}
bool convertBody(SerialBody& r, Order, size_t) {
  ENGINE_SWAP(r.serial);
  return true;
}
bool convertBody(OfflineCountBody& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  return true;
}
bool convertBody(UnreadCountBody& r, Order, size_t) {
  ENGINE_SWAP(r.userId);
  ENGINE_SWAP(r.unread);
  return true;
}
bool convertBody(LogoutAck& r, Order, size_t) {
  ENGINE_SWAP(r.value);
  return true;
}
bool convertBody(AliveAck& r, Order, size_t) {
  ENGINE_SWAP(r.result);
  return true;
}
bool convertBody(CheckTimeAck& r, Order, size_t) {
  ENGINE_SWAP(r.serial);
  ENGINE_SWAP(r.value);
  return true;
}
bool convertBody(OfflineCountAck& r, Order, size_t) {
  ENGINE_SWAP(r.count);
  return true;
}

}  // namespace engine

using namespace engine;

// The body takes 20 + 1 + account + 24 + token bytes: an account of 5 and a token of 10 make 60.
// The largest, 45 + 32 + 128 = 205, still fits the length byte, and output then needs 206 bytes.
int CLIENT_PackLogin(const LoginRecord* r, uint8_t* output) {
  if (r == nullptr || output == nullptr) return kErrInvalidArgument;
  const size_t account = r->accountLength < 32 ? r->accountLength : 32;
  const size_t token = r->tokenLength < 128 ? r->tokenLength : 128;
  uint8_t* p = output + 1;
  std::memcpy(p, r->appType, 20);
  p += 20;
  *p++ = static_cast<uint8_t>(account);
  std::memcpy(p, r->account, account);
  p += account;
  const auto* record = reinterpret_cast<const uint8_t*>(r);
  // Copies clientType, password, deviceAddress and tokenLength at once, as they lie side by side
  // in the packed record: 1 + 16 + 6 + 1 = 24 bytes.
  std::memcpy(p, record + offsetof(LoginRecord, clientType), 24);
  // Replaces the copied tokenLength with the capped one, so the length sent matches the token
  // bytes that follow.
  p[23] = static_cast<uint8_t>(token);
  p += 24;
  std::memcpy(p, r->token, token);
  p += token;
  const int body = static_cast<int>(p - output - 1);
  output[0] = static_cast<uint8_t>(body);
  return body;
}

int CLIENT_Login(_ConnCB* ctx, const char* account, const char* password, uint8_t client_type,
                 const char* app_type, const uint8_t* device_address, const char* token) {
  if (ctx == nullptr || account == nullptr || password == nullptr) return kErrInvalidArgument;
  if (ctx->loggedIn) return 0;
  const size_t account_length = strlen(account);
  const size_t token_length = token ? strlen(token) : 0;
  if (account_length > 32 || strlen(password) > 16 || token_length > 128) return kErrTooLong;

  LoginRecord record{};
  copyText(record.appType, app_type, sizeof record.appType);
  record.accountLength = static_cast<uint8_t>(account_length);
  copyText(record.account, account, sizeof record.account);
  record.clientType = client_type;
  copyText(record.password, password, sizeof record.password);
  if (device_address) std::memcpy(record.deviceAddress, device_address, sizeof record.deviceAddress);
  record.tokenLength = static_cast<uint8_t>(token_length);
  copyText(record.token, token, sizeof record.token);

  uint8_t packed[1 + sizeof(LoginRecord)];
  const int body = CLIENT_PackLogin(&record, packed);
  uint8_t packet[kPacketHeaderBytes + sizeof(LoginRecord)] = {};
  // The length in the header counts the header as well as the body; the length byte that
  // CLIENT_PackLogin writes first is left out of the packet.
  PacketHeader header{static_cast<uint16_t>(body + kPacketHeaderBytes), 21, nextSequence()};
  toNetwork(header);
  std::memcpy(packet, &header, sizeof header);
  std::memcpy(packet + kPacketHeaderBytes, packed + 1, static_cast<size_t>(body));
  Result r = sendOnLink(ctx, kFrameLogin, packet, static_cast<size_t>(body) + kPacketHeaderBytes);
  // All three buffers held the password and token. A plain memset could be dropped by the compiler
  // here, and a return added above this point would skip the wiping.
  OPENSSL_cleanse(&record, sizeof record);
  OPENSSL_cleanse(packed, sizeof packed);
  OPENSSL_cleanse(packet, sizeof packet);
  if (r == kErrNoRsaKey) logLine(ctx, "CLIENT_Login refused: no usable rsa key");
  return r;
}

namespace {

// Copies one length-prefixed text of the wire into a record field, cutting
// it to the field; false when it runs past the body.
template <class LV>
bool readText(LV& field, const uint8_t*& p, const uint8_t* end) {
  if (p >= end) return false;
  size_t n = *p++;
  if (n > static_cast<size_t>(end - p)) return false;
  size_t kept = n < sizeof field.text ? n : sizeof field.text;
  field.length = static_cast<uint8_t>(kept);
  std::memcpy(field.text, p, kept);
  // Moves on by the full n, not by what was kept, so the next text is still found: a name of 200
  // bytes stores 128 and skips 200.
  p += n;
  return true;
}

}  // namespace

// Only the result byte and the four texts are required: five bytes with empty texts return 5 with
// whole false. The smallest complete body is 1 + 4 + 407 = 412 bytes; bytes after the block are
// ignored and not counted.
int CLIENT_UnpackLoginAck(_LoginAck* record, const uint8_t* body, size_t body_length, bool* whole) {
  if (whole) *whole = false;
  if (record == nullptr || body == nullptr) return kErrInvalidArgument;
  std::memset(record, 0, sizeof *record);
  if (body_length < 1) return kErrFrameShort;
  const uint8_t* p = body;
  const uint8_t* end = body + body_length;
  record->result = static_cast<int8_t>(*p++);
  if (!readText(record->message, p, end) || !readText(record->reserved257, p, end) ||
      !readText(record->userName, p, end) || !readText(record->englishName, p, end))
    return kErrFrameShort;
  constexpr size_t kTail = sizeof(_LoginAck) - offsetof(_LoginAck, loginValue);  // 407
  static_assert(kTail == 407);
  size_t tail = static_cast<size_t>(end - p) < kTail ? static_cast<size_t>(end - p) : kTail;
  std::memcpy(reinterpret_cast<uint8_t*>(record) + offsetof(_LoginAck, loginValue), p, tail);
  if (whole) *whole = tail == kTail;
  return static_cast<int>(p + tail - body);
}

int CLIENT_Logout(_ConnCB* ctx, uint8_t logout_type, uint8_t exit_type) {
  if (ctx == nullptr) return kErrNoContext;
  logLine(ctx, "CLIENT_Logout,socket:%d", ctx->socket.load());
  if (Result r = checkLoggedIn(ctx)) return r;
  const int ret = sendRequest(ctx, 23, LogoutBody{ctx->userId, logout_type, 0, exit_type}, sizeof(LogoutBody));
  // Set only after a successful send, so CLIENT_UnInit still tries a logout of its own if this one
  // failed while logged in.
  if (ret == 0) ctx->logoutSent = true;
  return ret;
}

// The context's user id is 0 until a login answer supplies it, so the login check comes before the
// body is built.
int CLIENT_SendAlive(_ConnCB* ctx) {
  if (Result r = checkLoggedIn(ctx)) return r;
  return sendRequest(ctx, 27, UserIdBody{ctx->userId}, sizeof(UserIdBody));
}

int CLIENT_CheckTime(_ConnCB* ctx, uint32_t serial) {
  if (Result r = checkLoggedIn(ctx)) return r;
  return sendRequest(ctx, 83, SerialBody{serial}, sizeof(SerialBody));
}

int CLIENT_GetOfflineMsgNum(_ConnCB* ctx, uint8_t client_type) {
  if (Result r = checkLoggedIn(ctx)) return r;
  return sendRequest(ctx, 85, OfflineCountBody{ctx->userId, client_type}, sizeof(OfflineCountBody));
}

int CLIENT_SendUnreadCount(_ConnCB* ctx, uint32_t count) {
  if (Result r = checkLoggedIn(ctx)) return r;
  return sendRequest(ctx, 115, UnreadCountBody{ctx->userId, count}, sizeof(UnreadCountBody));
}
