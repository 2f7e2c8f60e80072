// The access exchange: the client sends "req", a packet header with command 9
// and the request body, in plain bytes; the server answers with one packet
// that names an IM server or refuses.
#pragma once

#include <cstdint>
#include <string>

#include "imserver/byte_io.h"

namespace imserver {

constexpr uint16_t kAccessRequestCommand = 9;
constexpr uint16_t kAccessAnswerCommand = 10;
constexpr size_t kAccessPrefixBytes = 3;  // "req"

struct AccessRequest {
  uint16_t command = 0;
  uint32_t sequence = 0;
  uint8_t failedServerFlag = 0;
  std::string clientVersion;
  uint8_t clientType = 0;
  std::string account;
  std::string failedAddress;
  uint16_t failedPort = 0;
  Bytes raw;  // everything the client sent, "req" included
};

enum class AccessParse { kOk, kNeedMore, kBad };

// Parses the bytes received so far. kBad comes with a reason in `error`.
AccessParse parseAccessRequest(const uint8_t* data, size_t n, AccessRequest& out, std::string& error);

struct AccessReply {
  int8_t result = 0;  // 0 assigns a server; 2 overloaded; others refuse
  std::string message;
  int16_t overloadWaitSeconds = 0;
  std::string imHost;
  uint16_t imPort = 0;
  int8_t updateType = 0;  // 0 none, 1 required, 3 offered
  uint16_t unnamedNumber = 0;
  int8_t unnamedByte = 0;
  std::string newestVersion;
  std::string updateAddress;
  std::string trailingText;

  static AccessReply assign(std::string host, uint16_t port);
  static AccessReply overload(int16_t waitSeconds, std::string message = "server busy");
  static AccessReply update(int8_t type, std::string version, std::string address, std::string host,
                            uint16_t port);
  static AccessReply refusal(int8_t result, std::string message = "refused");
};

// The answer packet: header (length, command 10, sequence 0) and body.
Bytes encodeAccessReply(const AccessReply& reply);

}  // namespace imserver
