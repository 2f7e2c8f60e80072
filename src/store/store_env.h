// What the storage core asks of its neighbours: the session layer (the
// connection object's current user, server time, synchronisation stamps,
// the stored account) and the IM file layout. The session layer installs
// its own SessionContext; until then the defaults below answer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace store {

// The synchronisation stamps of the last login answer that the user
// database keeps (one column of "user_info" each).
enum class SyncStamp {
  Comp, Dept, EmpDept, Emp, VGroup, Rank, Prof, Area, DefaultCommonEmp, CommonEmp,
  CommonDept, CurUserInfo, CurUserLogo, EmpLogo, Robot
};

class SessionContext {
 public:
  virtual ~SessionContext() = default;
  // The connection object's user id as decimal text; empty before a login.
  virtual std::string currentUserId() const { return {}; }
  // The server time in whole seconds since 1970 (local clock by default).
  virtual int32_t currentServerTime() const;
  // The stored account (login name), and whether a password matches the
  // one the protected settings hold for it.
  virtual std::string storedAccount() const { return {}; }
  virtual bool storedPasswordMatches(const std::string& /*password*/) const { return false; }
  // The status interval of the stored settings, in seconds.
  virtual int statusIntervalSeconds() const { return 0; }
  // The IM language is Chinese.
  virtual bool isChinese() const { return true; }
  // The robot store's answer for a user id.
  virtual bool isRobotUser(int32_t /*emp_id*/) const { return false; }
  virtual int64_t syncStamp(SyncStamp) const { return 0; }
  virtual std::string blacklistStamp() const { return {}; }
  virtual void setOldDeptUpdateTime(int32_t) {}
  virtual void setOldEmpDeptUpdateTime(int32_t) {}
};

SessionContext& session();
void setSessionContext(std::shared_ptr<SessionContext> context);

// IM file layout: the Documents folder, the per-user folder and the files
// of this library.
std::filesystem::path documentsFolder();
std::filesystem::path userFolder(const std::string& user_id);
std::filesystem::path imDatabasePath(const std::string& user_id);    // <user>/orvix.sqlite
std::filesystem::path userDatabasePath();                            // Documents/orvix_user.sqlite
std::filesystem::path downloadedUserDatabasePath(const std::string& user_id);  // <user>/orvix_user.sqlite

}  // namespace store
