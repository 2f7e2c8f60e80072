// The values of the login answer that the session keeps, read out of the
// engine's record: the user, the company, the update stamps, the authority
// and its purview dictionary, and the system parameters; and the savers
// that put the parameters into the stored settings and the shared models.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

struct _LoginAck;

namespace session {

// Words of the update-stamp block.
enum LoginStamp {
  kStampCompany = 0, kStampDepts = 1, kStampEmps = 2, kStampEmpDepts = 3, kStampCurUserInfo = 4,
  kStampCommonEmps = 5, kStampCommonDepts = 6, kStampDefaultCommonEmps = 8, kStampEmpLogos = 9,
  kStampCurUserLogo = 10, kStampSystemGroups = 11, kStampRanks = 12, kStampProfs = 13, kStampAreas = 14,
  kStampBlacklist1 = 15, kStampBlacklist2 = 16, kStampServerTime = 17
};

struct LoginAnswer {
  int32_t result = 0;      // 0 success, 3 wrong password, 12 disabled
  std::string serverText;  // the server's message, up to its first zero byte
  std::string userName;
  std::string userNameEng;
  uint32_t companyId = 0;
  uint32_t userId = 0;
  int32_t sex = 0;
  std::array<uint32_t, 18> stamps{};
  uint32_t robotStamp = 0;
  uint16_t authority = 0;
  nlohmann::json purview = nlohmann::json::object();  // key text -> value text; the last of equal keys wins
  uint32_t displayFlags = 0;
  uint32_t editFlags = 0;
  int32_t languageDisplay = 0;
  uint16_t maxGroupMember = 0;
  uint8_t maxSendFileSize = 0;
  uint8_t statusIntervalMinutes = 0;
  uint16_t statusBatchSize = 0;
  uint16_t contactStatusBatchSize = 0;
  uint16_t aliveIntervalSeconds = 0;
  uint8_t serverValidHours = 0;
  uint8_t auditPeriod = 0;
  uint8_t msgSyncFlag = 0;

  // The special-list stamp "<word 15>|<word 16>".
  std::string blacklistStamp() const;
};

LoginAnswer readLoginAnswer(const _LoginAck& record);

// What saveSysParams read back from the stored settings.
struct StoredSysParams {
  int32_t maxGroupMember = 0;
  int32_t aliveIntervalSeconds = 0;
};
// Stores, in order, the display, edit and language flags (shared models),
// the status interval (0 stored as 3 minutes), the two status batch sizes,
// the largest group, the largest file, the alive interval, the server
// address validity and the audit period; answers the largest group and the
// alive interval as stored.
StoredSysParams saveSysParams(const LoginAnswer& answer);
// The authority bits and the purview dictionary into the shared AuthModel.
void saveAuthority(const LoginAnswer& answer);

}  // namespace session
