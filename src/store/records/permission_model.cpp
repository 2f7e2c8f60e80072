/*
 * Turns a permission number into digit text, so 5 becomes "00000101", and serves single digits,
 * empty past its end.
 */
#include "store/records/permission_model.h"

#include "store/records/binary_text.h"

void PermissionModel::setPermission(int permission) {
  permission_str_ = store::binaryText(static_cast<unsigned>(permission) & 0xFFu, 8);
}

std::string PermissionModel::getStringByLocation(size_t position) const {
  if (position >= permission_str_.size()) return {};
  return permission_str_.substr(position, 1);
}
