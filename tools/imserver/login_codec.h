// The login request as the server decodes it, and the login answer with the
// system parameters the server hands the client.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "imserver/byte_io.h"

namespace imserver {

struct LoginRequest {
  std::string appType;
  std::string account;
  uint8_t clientType = 0;
  std::string password;
  Bytes device;  // 6 bytes
  std::string token;
};

// Reads a command-21 body; nothing when it is shorter than its own lengths say.
std::optional<LoginRequest> decodeLoginRequest(const Bytes& body);

// Indexes of the 18 update stamps.
enum StampIndex {
  kStampCompany = 0, kStampDepts, kStampEmps, kStampLinks, kStampOwnInfo, kStampCommonContacts,
  kStampCommonDepts, kStampUnused, kStampDefaultContacts, kStampAvatars, kStampOwnAvatar,
  kStampSystemGroups, kStampRanks, kStampProfessions, kStampAreas, kStampBlacklistA, kStampBlacklistB,
  kStampServerTime
};

struct LoginReply {
  int8_t result = 0;  // 0 success, 3 wrong password, 12 disabled
  std::string message;
  std::string secondText;
  std::string userName;
  std::string userEnglishName;
  uint32_t loginValue = 1;
  uint32_t companyId = 1;
  uint32_t userId = 0;  // 0: taken from the directory entry of the account
  int8_t sex = -1;  // -1: taken from the directory entry of the account
  std::array<uint32_t, 18> stamps{};
  uint16_t authority = 0;
  std::array<std::pair<uint32_t, uint32_t>, 10> purview{};
  uint32_t displayFlags = 0xffffffff;
  uint32_t editFlags = 0;
  int8_t languageDisplay = 0;
  uint16_t maxGroupMembers = 500;
  uint8_t maxSendFileSize = 20;
  uint8_t statusPollInterval = 30;
  uint16_t maxUsersPerStatusQuery = 400;
  uint16_t aliveInterval = 90;
  uint8_t serverValidityHours = 24;
  uint16_t maxUsersPerContactStatusQuery = 400;
  uint8_t infoAuditPeriod = 0;
  uint8_t messageReceiveFlag = 0;
  uint32_t robotStamp = 0;
  // A faulty server: the answer's body ends after this many bytes (0: whole).
  size_t cutAfter = 0;
};

// Size of the fixed block after the four texts of the login answer.
constexpr size_t kLoginAnswerFixedBytes = 407;

Bytes encodeLoginAnswer(const LoginReply& reply);

}  // namespace imserver
