// UserDefaults: typed access to the IM's stored settings. Texts are stored
// as strings, integers as decimal text read back as 32-bit values, storage
// totals as numbers and marks as booleans. The login password is the one
// value kept in the keychain instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {
class UserDefaults;
}

class UserDefaults {
 public:
  UserDefaults() = delete;

  static platform::UserDefaults& getUserDefaults();

  // The pairs every text and integer key rests on.
  static void setStringValueWithKeyAndNewValue(const std::string& key,
                                               const std::optional<std::string>& value);
  static std::optional<std::string> getStringValueForKey(const std::string& key);
  static void setIntValueWithKeyAndNewValue(const std::string& key, int32_t value);
  static int32_t getIntValueForKey(const std::string& key);

  // --- account ---
  static void setUserAccount(const std::string& account);
  static std::optional<std::string> getUserAccount();
  static void setUserPassword(const std::string& password);
  static std::optional<std::string> getUserPassword();
  static void setLastUserId(const std::string& userId);
  static std::optional<std::string> getLastUserId();
  static void setLastUserAccount(const std::string& account);
  static std::optional<std::string> getLastUserAccount();
  static void setNewAppVersion(const std::string& version);
  static std::string getNewAppVersion();
  static void setNewVersionUrl(const std::string& url);
  static std::optional<std::string> getNewVersionUrl();

  // --- server limits of the login answer ---
  static void setGetStatusTimeInterval(int32_t minutes);
  static int32_t getStatusTimeInterval();  // in seconds
  static void setMaxGetStatusEmpNumber(int32_t n);
  static int32_t getMaxGetStatusEmpNumber();
  static void setMaxGetStatusEmpNumberInContactList(int32_t n);
  static int32_t getMaxGetStatusEmpNumberInContactList();
  static void setMaxGroupMember(int32_t n);
  static int32_t getMaxGroupMember();
  static void setMaxSendFileSize(int32_t mib);
  static int32_t getMaxSendFileSize();
  static void setAliveInterval(int32_t seconds);
  static int32_t getAliveInterval();
  static void setServerValidTime(int32_t hours);
  static int32_t getServerValidTime();
  static void setModifyUserInfoAuditPeriod(int32_t period);
  static int32_t getModifiyUserInfoAuditPeriod();
  static void setCompId(int32_t compId);
  static int32_t getCompId();

  // --- connection cache of the access step ---
  static void setLastConnIp(const std::string& ip);
  static std::optional<std::string> getLastConnIp();
  static void setLastConnPort(int32_t port);
  static int32_t getLastConnPort();
  static void setLastConnTime(int32_t seconds);
  static int32_t getLastConnTime();
  static void setFailConnIp(const std::string& ip);
  static std::optional<std::string> getFailConnIp();
  static void setFailConnPort(int32_t port);
  static int32_t getFailConnPort();
  static void setOverloadAutoConnectTime(int32_t seconds);
  static int32_t getOverloadAutoConnectTime();

  // --- device, storage and marks ---
  static void setDeviceToken(const std::string& token);
  static std::optional<std::string> getDeviceToken();
  static void setPicStorage(std::optional<int64_t> bytes);
  static std::optional<int64_t> getPicStorage();
  static void setFileStorage(std::optional<int64_t> bytes);
  static std::optional<int64_t> getFileStorage();
  static int64_t getAllStorage();
  static void setMaxBufferSize(int64_t mib);
  static int64_t getMaxBufferSize();
  static void setLogoutFlag(bool loggedOut);
  static bool isLogout();
  static void setUserLogoPath(const std::optional<std::string>& path);
  static std::string getUserLogoPath();
  static void setAppType(const std::string& appType);
  static std::optional<std::string> getAppType();

  // --- per-conversation and per-order marks ---
  static void saveModifyGroupNameFlag(const std::string& convId);
  static bool isGroupNameModify(const std::string& convId);
  static void removeModifyGroupNameFlag(const std::string& convId);
  // False when this clean-organisation order was already handled.
  static bool saveCleanOrgTimestamp(int32_t timestamp);
  static void deleteCleanOrgTimestamp(int32_t timestamp);
};
