// The one signed-in portal person: the account record and its store. The
// record lives in the preferences under fixed keys; the login password and
// the gesture digest live in the keychain (services "LoginPasscode" and
// "gesturePasscode", account = the user id).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class REZAAccount {
 public:
  using Text = std::optional<std::string>;

  bool isLogin() const;
  std::string description() const;

  nlohmann::json cookies = nlohmann::json::array();  // the login record in memory
  Text uid;
  Text vid;
  Text loginName;
  Text password;
  Text unitCode;
  std::optional<bool> isSavePasswordStatus;
  Text employeeName;
  int32_t userPermissionType = 0;
  std::optional<double> resignActiveTime;
  Text unitId;
  Text mobilePhoneNumber;
  Text telephoneNumber;
  Text faxNumber;
  Text employeeId;
  Text userid;
  Text imageurl;
  Text name;
  Text apartment;
  Text nameid;
  Text position;
  Text email;
  Text mobile;
  Text tel;
  Text fax;
  Text address;
};

class REZAAccountManager {
 public:
  static REZAAccountManager& sharedInstance();
  // Drops the instance (tests that change the home folder).
  static void releaseInstance();

  std::shared_ptr<REZAAccount> account() const { return account_; }
  void setAccount(std::shared_ptr<REZAAccount> account) { account_ = std::move(account); }

  void loadAccountInfoFromDisk();
  void saveAccountInfoToDisk();
  void clearAccountInfo();
  bool isSettingGesture() const;
  void userLogout();

  static constexpr const char* kLoginPasscodeService = "LoginPasscode";
  static constexpr const char* kGesturePasscodeService = "gesturePasscode";

 private:
  REZAAccountManager();
  std::shared_ptr<REZAAccount> account_;
};
