/*
 * Keeps one shared authority, display and edit record, each built on first use. The authority's
 * fields share one mutex, and its getters return copies, so callers hold no reference into guarded
 * data.
 */
#include "store/records/session_records.h"

#include "store/records/binary_text.h"

AuthModel& AuthModel::getModel() {
  static AuthModel model;
  return model;
}

int32_t AuthModel::auth() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return auth_;
}

void AuthModel::setAuth(int32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  auth_ = value;
  // Only the low 16 bits reach the text, while auth_ keeps the full value: 65537 gives
  // "0000000000000001".
  auth_str_ = store::binaryText(static_cast<uint32_t>(value) & 0xFFFFu, 16);
}

std::string AuthModel::authStr() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return auth_str_;
}

nlohmann::json AuthModel::authDic() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return auth_dic_;
}

void AuthModel::setAuthDic(nlohmann::json dic) {
  std::lock_guard<std::mutex> lock(mutex_);
  auth_dic_ = std::move(dic);
}

UserInfoDisplayModel& UserInfoDisplayModel::getModel() {
  static UserInfoDisplayModel model;
  return model;
}

UserInfoEditModel& UserInfoEditModel::getModel() {
  static UserInfoEditModel model;
  return model;
}
