// App-platform records used by an app grid: what an app may do inside the
// IM, decoded from its permission value, and the model of one icon button.
#pragma once

#include <memory>
#include <string>

#include "store/side/side_records.h"

class APPPermissionModel {
 public:
  // The value as 16 binary digits, most significant first.
  void setPermission(int32_t permission);
  const std::string& permissionStr() const { return permission_str_; }
  void setPermissionStr(std::string text) { permission_str_ = std::move(text); }
  // The one-character text at the position (0 to 15); empty outside.
  std::string getStringByLocation(int32_t location) const;

  bool canOpenContactList() const { return flagAt(15); }
  bool canInviteChat() const { return flagAt(14); }
  bool canOpenContact() const { return flagAt(13); }
  bool canGetUserStatus() const { return flagAt(12); }
  bool canShare2quendal() const { return flagAt(11); }

 private:
  bool flagAt(int32_t location) const { return getStringByLocation(location) == "1"; }
  std::string permission_str_;
};

class AppListBtnModel {
 public:
  static constexpr int32_t kPlatformAppType = 10;
  std::string appname;
  // 10: an app of the platform (icon and record from appModel); otherwise a
  // fixed entry whose icon is the resource picture named by appicon.
  int32_t apptype = 0;
  bool start_Delete = false;
  std::string appicon;
  std::shared_ptr<APPListModel> appModel;
};
