// The visibility and messaging rights of one employee, decoded from its
// permission byte written in base 2 (eight digits, positions 0 to 7 from the
// left): 4 no messages, 5 presence hidden, 6 part of the profile hidden,
// 7 hidden. The byte is masked to its low eight bits first, so the
// positions always read the bits they name.
#pragma once

#include <string>

class PermissionModel {
 public:
  void setPermission(int permission);
  std::string getStringByLocation(size_t position) const;

  bool canSendMsg() const { return digit(4) != '1'; }
  bool hideState() const { return digit(5) == '1'; }
  bool isHidePartInfo() const { return digit(6) == '1'; }
  bool isHidden() const { return digit(7) == '1'; }
  bool isHideAllInfo() const { return false; }

  // Stored flags; the rights above never read them.
  void setIsHidden(bool v) { stored_is_hidden_ = v; }
  void setIsHideAllInfo(bool v) { stored_is_hide_all_info_ = v; }
  void setIsHidePartInfo(bool v) { stored_is_hide_part_info_ = v; }
  void setCanSendMsg(bool v) { stored_can_send_msg_ = v; }
  void setHideState(bool v) { stored_hide_state_ = v; }

  const std::string& permissionStr() const { return permission_str_; }
  void setPermissionStr(const std::string& text) { permission_str_ = text; }

 private:
  char digit(size_t position) const {
    return position < permission_str_.size() ? permission_str_[position] : '0';
  }

  bool stored_is_hidden_ = false;
  bool stored_is_hide_all_info_ = false;
  bool stored_is_hide_part_info_ = false;
  bool stored_can_send_msg_ = true;
  bool stored_hide_state_ = false;
  std::string permission_str_;
};
