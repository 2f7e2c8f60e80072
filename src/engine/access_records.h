// Records of the access-server exchange, which tells the client which IM
// server to use (or to wait, or to update first).
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Length-prefixed texts: a length byte, then a fixed field.
struct tagLV255 {
  uint8_t length;
  char text[255];
};
struct tagLV128 {
  uint8_t length;
  char text[128];
};
struct tagLV64 {
  uint8_t length;
  char text[64];
};

// The parsed access answer, multi-byte values in host order. A text as long
// as its field has no terminating zero: read the length byte.
struct tagLOGINACCESSACK {
  int8_t result;          // 0 an IM server is assigned, 2 overloaded
  tagLV255 message;
  int16_t overloadWait;   // seconds to wait before connecting again
  tagLV64 serverAddress;  // dotted address or host name
  uint16_t serverPort;
  int8_t updateType;      // 0 none, 1 required, 3 offered
  uint16_t reserved327;
  int8_t reserved329;
  char newestVersion[20];
  tagLV255 updateAddress;
  tagLV255 reserved606;
};
#pragma pack(pop)

static_assert(sizeof(tagLV255) == 256 && sizeof(tagLV128) == 129 && sizeof(tagLV64) == 65);
static_assert(sizeof(tagLOGINACCESSACK) == 862);
static_assert(offsetof(tagLOGINACCESSACK, message) == 1);
static_assert(offsetof(tagLOGINACCESSACK, overloadWait) == 257);
static_assert(offsetof(tagLOGINACCESSACK, serverAddress) == 259);
static_assert(offsetof(tagLOGINACCESSACK, serverPort) == 324);
static_assert(offsetof(tagLOGINACCESSACK, updateType) == 326);
static_assert(offsetof(tagLOGINACCESSACK, reserved327) == 327);
static_assert(offsetof(tagLOGINACCESSACK, reserved329) == 329);
static_assert(offsetof(tagLOGINACCESSACK, newestVersion) == 330);
static_assert(offsetof(tagLOGINACCESSACK, updateAddress) == 350);
static_assert(offsetof(tagLOGINACCESSACK, reserved606) == 606);

namespace engine {

// The caller's values for the access request (host order).
#pragma pack(push, 1)
struct AccessRequest {
  uint8_t failedServerFlag;   // 1 when reporting a server that failed before
  char clientVersion[20];     // not terminated when 20 long
  uint8_t clientType;         // the session layer passes 2
  uint8_t accountLength;
  char account[32];           // copied only when shorter than 33
  uint8_t failedAddressLength;
  char failedAddress[64];     // copied only when shorter than 65
  uint16_t failedPort;
};
#pragma pack(pop)
static_assert(sizeof(AccessRequest) == 122);

// Fills the request from the caller's arguments.
AccessRequest makeAccessRequest(const char* account, uint8_t failed_flag, const char* client_version,
                                uint8_t client_type, const char* failed_address, uint16_t failed_port);

}  // namespace engine
