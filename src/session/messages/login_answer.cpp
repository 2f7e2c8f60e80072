/*
 * Turns the engine's login record into a LoginAnswer that owns its values, and copies parts of
 * that answer into process-wide settings. readLoginAnswer only reads the record and changes no
 * shared state. The two savers work from the LoginAnswer alone, so the record is no longer needed
 * once it has been read. They write through the shared models and UserDefaults, which other code
 * reads later.
 */
#include "session/messages/login_answer.h"

#include <cstring>

#include "engine/commands/session.h"
#include "store/records/session_records.h"
#include "store/records/shared_records.h"
#include "util/UserDefaults.h"
#include "util/utf8.h"

namespace session {

namespace {

// A fixed text field up to its first zero byte; empty when it is not UTF-8.
template <size_t N>
std::string loginFieldText(const char (&text)[N]) {
  // strnlen stops at N, so a field filled to its last byte with no zero is still read within its
  // bounds.
  std::string s(text, strnlen(text, N));
  return util::isValidUtf8(s) ? s : std::string();
}

}  // namespace

std::string LoginAnswer::blacklistStamp() const {
  // The words are held unsigned but printed signed, so 0xFFFFFFFF appears as -1; words 5 and 7
  // give "5|7".
  return std::to_string(static_cast<int32_t>(stamps[kStampBlacklist1])) + "|" +
         std::to_string(static_cast<int32_t>(stamps[kStampBlacklist2]));
}

LoginAnswer readLoginAnswer(const _LoginAck& r) {
  LoginAnswer a;
  a.result = r.result;
  a.serverText = loginFieldText(r.message.text);
  a.userName = loginFieldText(r.userName.text);
  a.userNameEng = loginFieldText(r.englishName.text);
  a.companyId = r.companyId;
  a.userId = r.userId;
  a.sex = r.sex;
  // The copy length comes from the destination, so a stamp block of another size must stop the
  // build. The LoginStamp values index 32-bit words of this block.
  static_assert(sizeof(r.stamps) == sizeof(a.stamps));
  std::memcpy(a.stamps.data(), &r.stamps, sizeof(a.stamps));
  a.robotStamp = r.robotUpdateStamp;
  a.authority = r.authority;
  for (const _Employee_purview& p : r.purview) {
    uint32_t key = p.key;
    uint32_t value = p.value;
    // No entry is skipped, so one with key 0 is stored under "0" like any other; key 3 with value
    // 1 becomes "3": "1".
    a.purview[std::to_string(key)] = std::to_string(value);
  }
  a.displayFlags = r.displayFlags;
  a.editFlags = r.editFlags;
  a.languageDisplay = r.languageDisplay;
  a.maxGroupMember = r.maxGroupMembers;
  a.maxSendFileSize = r.maxSendFileSize;
  a.statusIntervalMinutes = r.statusPollInterval;
  a.statusBatchSize = r.maxUsersPerStatusQuery;
  a.contactStatusBatchSize = r.maxUsersPerContactStatusQuery;
  a.aliveIntervalSeconds = r.aliveInterval;
  a.serverValidHours = r.serverValidityHours;
  a.auditPeriod = r.userInfoAuditPeriod;
  a.msgSyncFlag = r.messageReceiveFlag;
  return a;
}

StoredSysParams saveSysParams(const LoginAnswer& a) {
  UserInfoDisplayModel::getModel().iDisplay = static_cast<int32_t>(a.displayFlags);
  UserInfoEditModel::getModel().iEdit = static_cast<int32_t>(a.editFlags);
  LanguageDisplayModel::getModel().setILanDisplay(a.languageDisplay);
  UserDefaults::setGetStatusTimeInterval(a.statusIntervalMinutes);
  UserDefaults::setMaxGetStatusEmpNumber(a.statusBatchSize);
  UserDefaults::setMaxGetStatusEmpNumberInContactList(a.contactStatusBatchSize);
  UserDefaults::setMaxGroupMember(a.maxGroupMember);
  StoredSysParams stored;
  // Read back after the set, because the caller is to get what the settings hold, which need not
  // equal what the server sent.
  stored.maxGroupMember = UserDefaults::getMaxGroupMember();
  UserDefaults::setMaxSendFileSize(a.maxSendFileSize);
  UserDefaults::setAliveInterval(a.aliveIntervalSeconds);
  stored.aliveIntervalSeconds = UserDefaults::getAliveInterval();
  UserDefaults::setServerValidTime(a.serverValidHours);
  UserDefaults::setModifyUserInfoAuditPeriod(a.auditPeriod);
  return stored;
}

void saveAuthority(const LoginAnswer& a) {
  AuthModel::getModel().setAuth(a.authority);
  AuthModel::getModel().setAuthDic(a.purview);
}

}  // namespace session
