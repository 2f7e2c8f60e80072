/*
 * Maps typed settings to entries of the platform's standard store, with one fixed key for each
 * plain setting. Texts and 32-bit integers share a string-based pair of helpers, while storage
 * totals and the buffer size take a second path that stores real numbers. A getter has to follow
 * the path of its setter, because the number path treats a text entry as absent and the text path
 * does the same with a number. The password alone lives in the keychain, and reading it may first
 * move an old copy there. Marks use keys built from ids, and their mere presence is the
 * information.
 */
#include "util/UserDefaults.h"

#include "platform/keychain.h"
#include "platform/user_defaults.h"
#include "util/StringUtil.h"
#include "util/im_services.h"
#include "util/number_text.h"
#include "util/tunables.h"
#include "platform/checked_numbers.h"

namespace {

// The keychain item of the IM login password.
constexpr const char* kPasswordService = "OrvixIMLoginPassword";
// The account is fixed, whichever user logs in, so saving and reading here reach the same keychain
// item.
constexpr const char* kPasswordAccount = "im_user";
// Where older installations kept the password in the clear.
constexpr const char* kLegacyPasswordKey = "user_password";

// Puts the current user's id before the order's timestamp, which keeps the marks of different
// users apart: user 42 with timestamp 1700000000 gives "42_1700000000". A mark is found or deleted
// only while the same user is current.
std::string cleanOrgKey(int32_t timestamp) {
  return util::imServices()->userId() + "_" + std::to_string(timestamp);
}

// Reads an entry stored as a number. A missing entry or one of another type, even the text "12",
// gives nullopt, so callers can tell unknown from 0.
std::optional<int64_t> numberForKey(const std::string& key) {
  auto value = platform::UserDefaults::standard().objectForKey(key);
  if (!value || !value->is_number()) return std::nullopt;
  return platform::jsonInteger<int64_t>(*value);
}

// For nullopt the entry is removed rather than set to 0, so numberForKey reports it as absent
// again.
void setNumber(const std::string& key, std::optional<int64_t> value) {
  if (value) {
    platform::UserDefaults::standard().setInteger(key, *value);
  } else {
    platform::UserDefaults::standard().removeObjectForKey(key);
  }
}

}  // namespace

platform::UserDefaults& UserDefaults::getUserDefaults() { return platform::UserDefaults::standard(); }

// Only nullopt removes the entry; an empty text is stored and reads back as an empty text.
void UserDefaults::setStringValueWithKeyAndNewValue(const std::string& key,
                                                    const std::optional<std::string>& value) {
  if (value) {
    getUserDefaults().setString(key, *value);
  } else {
    getUserDefaults().removeObjectForKey(key);
  }
}

std::optional<std::string> UserDefaults::getStringValueForKey(const std::string& key) {
  auto value = getUserDefaults().objectForKey(key);
  // The type is checked first because get throws on a JSON value that is not a string; such an
  // entry counts as absent.
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

void UserDefaults::setIntValueWithKeyAndNewValue(const std::string& key, int32_t value) {
  setStringValueWithKeyAndNewValue(key, StringUtil::getStringValue(value));
}

// Accepts decimal text, the form setIntValueWithKeyAndNewValue writes, and also a plain integer
// entry. A missing entry or another type gives 0, which callers cannot tell from a stored 0.
int32_t UserDefaults::getIntValueForKey(const std::string& key) {
  auto value = getUserDefaults().objectForKey(key);
  if (!value) return 0;
  if (value->is_string()) return util::intValue(value->get<std::string>());
  if (value->is_number_integer()) return static_cast<int32_t>(value->get<int64_t>());
  return 0;
}

// --- account ---

void UserDefaults::setUserAccount(const std::string& a) {
  setStringValueWithKeyAndNewValue("user_account", a);
}
std::optional<std::string> UserDefaults::getUserAccount() {
  return getStringValueForKey("user_account");
}

void UserDefaults::setUserPassword(const std::string& password) {
  platform::Keychain::shared().setPassword(kPasswordService, kPasswordAccount, password);
  // The clear copy has to go too: getUserPassword looks there first, so one left behind would hide
  // the new password.
  getUserDefaults().removeObjectForKey(kLegacyPasswordKey);
}

std::optional<std::string> UserDefaults::getUserPassword() {
  if (auto legacy = getStringValueForKey(kLegacyPasswordKey)) {
    // Move a password of an older installation out of the clear.
    if (platform::Keychain::shared().setPassword(kPasswordService, kPasswordAccount, *legacy)) {
      // Removed only once the keychain reports success; otherwise the entry stays and the next
      // call tries the move again.
      getUserDefaults().removeObjectForKey(kLegacyPasswordKey);
    }
    return legacy;
  }
  return platform::Keychain::shared().password(kPasswordService, kPasswordAccount);
}

void UserDefaults::setLastUserId(const std::string& id) {
  setStringValueWithKeyAndNewValue("last_user_id", id);
}
std::optional<std::string> UserDefaults::getLastUserId() {
  return getStringValueForKey("last_user_id");
}
void UserDefaults::setLastUserAccount(const std::string& a) {
  setStringValueWithKeyAndNewValue("last_user_accout", a);
}
std::optional<std::string> UserDefaults::getLastUserAccount() {
  return getStringValueForKey("last_user_accout");
}
void UserDefaults::setNewAppVersion(const std::string& v) {
  setStringValueWithKeyAndNewValue("new_app_version", v);
}
// Falls back to the application's own version when no new one is recorded or the recorded text is
// empty, so callers need no check for absence.
std::string UserDefaults::getNewAppVersion() {
  auto v = getStringValueForKey("new_app_version");
  return v && !v->empty() ? *v : StringUtil::getAppVersion();
}
void UserDefaults::setNewVersionUrl(const std::string& u) {
  setStringValueWithKeyAndNewValue("new_version_url", u);
}
std::optional<std::string> UserDefaults::getNewVersionUrl() {
  return getStringValueForKey("new_version_url");
}

// --- server limits ---

void UserDefaults::setGetStatusTimeInterval(int32_t minutes) {
  // Zero and negative minutes are replaced by the default here, on writing; the getter applies no
  // default.
  setIntValueWithKeyAndNewValue("sys_get_status_time_interval",
                                minutes <= 0 ? util::kStatusIntervalDefaultMinutes : minutes);
}
// Converts the stored minutes to seconds: a stored 5 gives 300. Before the first set the result is
// 0.
int32_t UserDefaults::getStatusTimeInterval() {
  return getIntValueForKey("sys_get_status_time_interval") * 60;
}

// Expands to one setter and one getter on the same key, so the two cannot drift apart. Values are
// stored unchecked, and a limit that was never set reads as 0.
#define ORVIX_INT_SETTING(setter, getter, key)                                    \
  void UserDefaults::setter(int32_t v) { setIntValueWithKeyAndNewValue(key, v); } \
  int32_t UserDefaults::getter() { return getIntValueForKey(key); }

ORVIX_INT_SETTING(setMaxGetStatusEmpNumber, getMaxGetStatusEmpNumber,
                  "sys_max_get_status_emp_number")
ORVIX_INT_SETTING(setMaxGetStatusEmpNumberInContactList, getMaxGetStatusEmpNumberInContactList,
                  "sys_max_get_status_emp_number_in_contact_list")
ORVIX_INT_SETTING(setMaxGroupMember, getMaxGroupMember, "sys_max_group_member")
ORVIX_INT_SETTING(setMaxSendFileSize, getMaxSendFileSize, "sys_max_send_file_size")
ORVIX_INT_SETTING(setAliveInterval, getAliveInterval, "sys_alive_time_interval")
ORVIX_INT_SETTING(setServerValidTime, getServerValidTime, "sys_server_valid_time")
ORVIX_INT_SETTING(setModifyUserInfoAuditPeriod, getModifiyUserInfoAuditPeriod,
                  "sys_modify_user_info_audit_period")
ORVIX_INT_SETTING(setCompId, getCompId, "comp_id")
ORVIX_INT_SETTING(setLastConnPort, getLastConnPort, "last_conn_port")
ORVIX_INT_SETTING(setLastConnTime, getLastConnTime, "last_conn_time")
ORVIX_INT_SETTING(setFailConnPort, getFailConnPort, "fail_conn_port")
ORVIX_INT_SETTING(setOverloadAutoConnectTime, getOverloadAutoConnectTime,
                  "overload_auto_connect_time")
#undef ORVIX_INT_SETTING

// --- connection cache ---

void UserDefaults::setLastConnIp(const std::string& ip) {
  setStringValueWithKeyAndNewValue("last_conn_ip", ip);
}
std::optional<std::string> UserDefaults::getLastConnIp() {
  return getStringValueForKey("last_conn_ip");
}
void UserDefaults::setFailConnIp(const std::string& ip) {
  setStringValueWithKeyAndNewValue("fail_conn_ip", ip);
}
std::optional<std::string> UserDefaults::getFailConnIp() {
  return getStringValueForKey("fail_conn_ip");
}

// --- device, storage and marks ---

void UserDefaults::setDeviceToken(const std::string& token) {
  setStringValueWithKeyAndNewValue("device_Token", token);
}
std::optional<std::string> UserDefaults::getDeviceToken() {
  return getStringValueForKey("device_Token");
}
void UserDefaults::setPicStorage(std::optional<int64_t> bytes) { setNumber("pic_storage", bytes); }
std::optional<int64_t> UserDefaults::getPicStorage() { return numberForKey("pic_storage"); }
void UserDefaults::setFileStorage(std::optional<int64_t> bytes) {
  setNumber("file_storage", bytes);
}
std::optional<int64_t> UserDefaults::getFileStorage() { return numberForKey("file_storage"); }
// An unknown total counts as 0: 300 bytes of pictures and no file total give 300.
int64_t UserDefaults::getAllStorage() {
  return getPicStorage().value_or(0) + getFileStorage().value_or(0);
}
void UserDefaults::setMaxBufferSize(int64_t mib) { setNumber("max_buffer_size", mib); }
// The default stands in only for a missing entry; a stored 0 is returned as 0.
int64_t UserDefaults::getMaxBufferSize() {
  return numberForKey("max_buffer_size").value_or(util::kDefaultMaxBufferSizeMiB);
}
void UserDefaults::setLogoutFlag(bool loggedOut) {
  getUserDefaults().setBool("is_logout", loggedOut);
}
bool UserDefaults::isLogout() { return getUserDefaults().boolForKey("is_logout"); }
void UserDefaults::setUserLogoPath(const std::optional<std::string>& path) {
  // A missing path is stored as an empty text, and the getter also gives an empty text when
  // nothing was stored, so the two cases look alike to callers.
  setStringValueWithKeyAndNewValue("user_logo_path", path.value_or(""));
}
std::string UserDefaults::getUserLogoPath() {
  return getStringValueForKey("user_logo_path").value_or("");
}
void UserDefaults::setAppType(const std::string& t) { setStringValueWithKeyAndNewValue("app_type", t); }
std::optional<std::string> UserDefaults::getAppType() { return getStringValueForKey("app_type"); }

// --- marks ---

void UserDefaults::saveModifyGroupNameFlag(const std::string& convId) {
  // The conversation id itself is the key. The 1 carries no meaning, since isGroupNameModify tests
  // only that an entry exists.
  getUserDefaults().setInteger(convId, 1);
}
bool UserDefaults::isGroupNameModify(const std::string& convId) {
  return getUserDefaults().objectForKey(convId).has_value();
}
void UserDefaults::removeModifyGroupNameFlag(const std::string& convId) {
  getUserDefaults().removeObjectForKey(convId);
}

// Records an order once per user: the first call for a timestamp stores the mark and returns true,
// a repeat finds it and returns false. After deleteCleanOrgTimestamp the same order is accepted
// again.
bool UserDefaults::saveCleanOrgTimestamp(int32_t timestamp) {
  const std::string key = cleanOrgKey(timestamp);
  if (getUserDefaults().objectForKey(key)) return false;
  getUserDefaults().setInteger(key, timestamp);
  return true;
}

void UserDefaults::deleteCleanOrgTimestamp(int32_t timestamp) {
  getUserDefaults().removeObjectForKey(cleanOrgKey(timestamp));
}
