// Commands of the session itself: login (21) and its answer _LoginAck (22),
// logout (23, 24), heartbeat (27, 28), check-time probe (83, 84), offline
// message count (85, 86) and unread total (115, 116).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/access_records.h"
#include "engine/byte_order.h"
#include "engine/result_codes.h"

struct _ConnCB;

namespace engine {
// The result of a login answer that says "accepted" but ends before its
// fields: the dispatcher turns it into this refusal, which no server sends.
inline constexpr int8_t kLoginAnswerIncomplete = -1;
}  // namespace engine

#pragma pack(push, 1)
// The server's update stamps; the session layer fetches what changed.
struct _UpdateTimeStamp {
  uint32_t company;
  uint32_t departments;
  uint32_t employees;
  uint32_t employeeDepartments;
  uint32_t ownInformation;
  uint32_t commonContacts;
  uint32_t commonDepartments;
  uint32_t reserved8;
  uint32_t defaultCommonContacts;
  uint32_t employeeAvatars;
  uint32_t ownAvatar;
  uint32_t systemGroups;
  uint32_t ranks;
  uint32_t professions;
  uint32_t areas;
  uint32_t blacklist1;
  uint32_t blacklist2;
  uint32_t serverTime;
};

struct _Employee_purview {
  uint32_t key;
  uint32_t value;
};

// The login answer in host order.
struct _LoginAck {
  int8_t result;  // 0 success, 3 wrong password, 12 user disabled
  tagLV255 message;
  tagLV255 reserved257;
  tagLV128 userName;
  tagLV128 englishName;
  uint32_t loginValue;
  uint32_t companyId;
  uint32_t userId;
  int8_t sex;
  _UpdateTimeStamp stamps;
  uint16_t authority;
  _Employee_purview purview[10];
  uint32_t displayFlags;
  uint32_t editFlags;
  int8_t languageDisplay;
  uint16_t maxGroupMembers;
  uint16_t reserved949;
  uint8_t maxSendFileSize;
  uint8_t reserved952;
  uint8_t reserved953;
  uint8_t statusPollInterval;
  uint16_t reserved955;
  uint16_t maxUsersPerStatusQuery;
  uint16_t reserved959;
  uint16_t aliveInterval;  // heartbeat interval in seconds
  uint16_t reserved963;
  uint16_t reserved965;
  uint8_t serverValidityHours;
  uint16_t maxUsersPerContactStatusQuery;
  uint16_t reserved970;
  uint8_t userInfoAuditPeriod;
  uint8_t messageReceiveFlag;
  uint8_t reserved974[200];
  uint32_t robotUpdateStamp;
};
#pragma pack(pop)

static_assert(sizeof(_UpdateTimeStamp) == 72 && sizeof(_Employee_purview) == 8);
static_assert(sizeof(_LoginAck) == 1178);
static_assert(offsetof(_LoginAck, reserved257) == 257 && offsetof(_LoginAck, userName) == 513);
static_assert(offsetof(_LoginAck, englishName) == 642 && offsetof(_LoginAck, loginValue) == 771);
static_assert(offsetof(_LoginAck, companyId) == 775 && offsetof(_LoginAck, userId) == 779);
static_assert(offsetof(_LoginAck, sex) == 783 && offsetof(_LoginAck, stamps) == 784);
static_assert(offsetof(_LoginAck, authority) == 856 && offsetof(_LoginAck, purview) == 858);
static_assert(offsetof(_LoginAck, displayFlags) == 938 && offsetof(_LoginAck, editFlags) == 942);
static_assert(offsetof(_LoginAck, languageDisplay) == 946 && offsetof(_LoginAck, maxGroupMembers) == 947);
static_assert(offsetof(_LoginAck, maxSendFileSize) == 951 && offsetof(_LoginAck, statusPollInterval) == 954);
static_assert(offsetof(_LoginAck, maxUsersPerStatusQuery) == 957 && offsetof(_LoginAck, aliveInterval) == 961);
static_assert(offsetof(_LoginAck, serverValidityHours) == 967);
static_assert(offsetof(_LoginAck, maxUsersPerContactStatusQuery) == 968);
static_assert(offsetof(_LoginAck, userInfoAuditPeriod) == 972 && offsetof(_LoginAck, messageReceiveFlag) == 973);
static_assert(offsetof(_LoginAck, reserved974) == 974 && offsetof(_LoginAck, robotUpdateStamp) == 1174);

namespace engine {

#pragma pack(push, 1)
// The login request record (host order; it holds only texts).
struct LoginRecord {
  char appType[20];
  uint8_t accountLength;
  char account[32];
  uint8_t clientType;
  char password[16];
  uint8_t deviceAddress[6];
  uint8_t tokenLength;
  char token[128];
};
struct LogoutBody {
  uint32_t userId;
  uint8_t logoutType;
  uint8_t zero;
  uint8_t exitType;
};
struct UserIdBody {  // heartbeat (27)
  uint32_t userId;
};
struct SerialBody {  // check-time probe (83)
  uint32_t serial;
};
struct OfflineCountBody {  // 85
  uint32_t userId;
  uint8_t clientType;
};
struct UnreadCountBody {  // 115
  uint32_t userId;
  uint32_t unread;
};
struct LogoutAck {  // 24
  uint32_t value;
  uint8_t logoutType;
};
struct AliveAck {  // 28: 0 well, 2 pushed off, 12 disabled
  uint32_t result;
};
struct CheckTimeAck {  // 84
  uint32_t serial;
  uint32_t value;
};
struct OfflineCountAck {  // 86
  uint32_t count;
};
#pragma pack(pop)

static_assert(sizeof(LoginRecord) == 205 && offsetof(LoginRecord, clientType) == 53);
static_assert(offsetof(LoginRecord, deviceAddress) == 70 && offsetof(LoginRecord, token) == 77);
static_assert(sizeof(LogoutBody) == 7 && sizeof(OfflineCountBody) == 5 && sizeof(LogoutAck) == 5);

ENGINE_CONVERTERS(_LoginAck)
ENGINE_CONVERTERS(LogoutBody)
ENGINE_CONVERTERS(UserIdBody)
ENGINE_CONVERTERS(SerialBody)
ENGINE_CONVERTERS(OfflineCountBody)
ENGINE_CONVERTERS(UnreadCountBody)
ENGINE_CONVERTERS(LogoutAck)
ENGINE_CONVERTERS(AliveAck)
ENGINE_CONVERTERS(CheckTimeAck)
ENGINE_CONVERTERS(OfflineCountAck)

}  // namespace engine

// Sends the login (command 21, frame 101). kErrInvalidArgument for a null
// context, account or password; 0 without sending when already logged in;
// kErrTooLong for an account over 32, a password over 16 or a token over 128
// bytes (the app type is cut to 20); kErrNoRsaKey without a usable key file.
// `device_address` is 6 bytes (null: zeros).
int CLIENT_Login(_ConnCB* context, const char* account, const char* password, uint8_t client_type,
                 const char* app_type, const uint8_t* device_address, const char* token);
// Writes the body length (one byte), then the body; returns the body length.
int CLIENT_PackLogin(const engine::LoginRecord* record, uint8_t* output);
// Zero-fills the record and fills it from the wire body (names over 128
// bytes are cut). Numbers stay big-endian: convert with engine::toHost.
// Returns the bytes read, or kErrFrameShort when a text runs past the body.
// A body that ends inside the fixed block after the texts leaves the rest
// zero; `whole`, when given, tells whether the block arrived whole.
int CLIENT_UnpackLoginAck(_LoginAck* record, const uint8_t* body, size_t body_length, bool* whole = nullptr);
int CLIENT_Logout(_ConnCB* context, uint8_t logout_type, uint8_t exit_type);
int CLIENT_SendAlive(_ConnCB* context);
int CLIENT_CheckTime(_ConnCB* context, uint32_t serial);
int CLIENT_GetOfflineMsgNum(_ConnCB* context, uint8_t client_type);
int CLIENT_SendUnreadCount(_ConnCB* context, uint32_t count);
