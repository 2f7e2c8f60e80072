// What the providers hand up to the shell, which lives above this library:
// the office counts of the approvals, notices and reports answers, and the
// signed-in account's profile. The shell installs its receivers at start;
// until then the plain ones keep the last values in memory, which is also
// what the network tests read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace networks {

class OfficeCountsReceiver {
 public:
  virtual ~OfficeCountsReceiver() = default;
  virtual void setOaAppCode(const std::string& code) { oaAppCode = code; }
  virtual void setOaNumber(int32_t n) { oaNumber = n; }
  virtual void setNoticeAppCode(const std::string& code) { noticeAppCode = code; }
  virtual void setNoticeNumber(int32_t n) { noticeNumber = n; }
  virtual void setReportAppCode(const std::string& code) { reportAppCode = code; }
  virtual void setReportNumber(int32_t n) { reportNumber = n; }

  std::string oaAppCode, noticeAppCode, reportAppCode;
  int32_t oaNumber = 0, noticeNumber = 0, reportNumber = 0;

  static OfficeCountsReceiver& current();
  static void install(std::shared_ptr<OfficeCountsReceiver> receiver);  // nullptr: the plain one
};

class AccountProfileReceiver {
 public:
  virtual ~AccountProfileReceiver() = default;
  // The signed-in account's user id (absent before a login).
  virtual std::optional<std::string> userid() { return userid_; }
  // Whether the account holds a user id and a name.
  virtual bool hasProfile() { return profile_.contains("employeeId") && profile_.contains("name"); }
  // Writes the profile fields (text values by account field name; null
  // clears the field) into the account and saves it.
  virtual void saveProfile(const nlohmann::json& fields) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      if (it->is_null()) {
        profile_.erase(it.key());
      } else {
        profile_[it.key()] = it.value();
      }
    }
  }
  const nlohmann::json& profile() const { return profile_; }

  std::optional<std::string> userid_;

  static AccountProfileReceiver& current();
  static void install(std::shared_ptr<AccountProfileReceiver> receiver);

 private:
  nlohmann::json profile_ = nlohmann::json::object();
};

}  // namespace networks
