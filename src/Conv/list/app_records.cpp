/*
 * Keeps a permission as binary digits read by position: 5 ends in 0101, so positions 13 and 15
 * hold "1" and their flags are true.
 */
#include "Conv/list/app_records.h"

#include "util/StringUtil.h"

void APPPermissionModel::setPermission(int32_t permission) {
  // The permission is an unsigned 16-bit field.
  permission_str_ = StringUtil::toBinaryStrAndByteCount(permission & 0xFFFF, 2);
}

std::string APPPermissionModel::getStringByLocation(int32_t location) const {
  if (location < 0 || static_cast<size_t>(location) >= permission_str_.size()) return "";
  return permission_str_.substr(static_cast<size_t>(location), 1);
}
