// Small records passed between the IM layers: the payload of every IM
// notification, the user's settings as the user database gives them, the
// holders of a few login-answer values, and a received file in a local
// file list.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/preview_item.h"
#include "store/records/atomic_property.h"

// The object of every IM notification; screens switch on cmdId.
struct OrvixNotification {
  int32_t cmdId = 0;
  nlohmann::json info = nlohmann::json::object();
};

struct UserInfo {
  store::AtomicProperty<int32_t> userId;
  store::AtomicProperty<std::string> userName;
  store::AtomicProperty<std::string> userEmail;
  // Empty when read from the user database, which keeps no password.
  store::AtomicProperty<std::string> userPasswd;
  store::AtomicProperty<std::string> tel;
  store::AtomicProperty<std::string> mobile;
  store::AtomicProperty<int32_t> compId;
  store::AtomicProperty<int32_t> sex;
  store::AtomicProperty<std::string> title;
  store::AtomicProperty<int32_t> status;
  store::AtomicProperty<std::string> logo;
  store::AtomicProperty<int32_t> voiceFlag;
  store::AtomicProperty<int32_t> vibrateFlag;
  store::AtomicProperty<int32_t> sendreadFlag;
  store::AtomicProperty<int32_t> noticeFlag;
  store::AtomicProperty<int32_t> receiver_model_Flag;
};

// The authority value of the login answer and its ten key-value pairs.
class AuthModel {
 public:
  static AuthModel& getModel();
  int32_t auth() const;
  // Stores the value and its text in base 2: 16 digits, most significant
  // first.
  void setAuth(int32_t value);
  std::string authStr() const;
  nlohmann::json authDic() const;
  void setAuthDic(nlohmann::json dic);

 private:
  mutable std::mutex mutex_;
  int32_t auth_ = 0;
  std::string auth_str_;
  nlohmann::json auth_dic_ = nlohmann::json::object();
};

struct UserInfoDisplayModel {
  static UserInfoDisplayModel& getModel();
  std::atomic<int32_t> iDisplay{0};
};

struct UserInfoEditModel {
  static UserInfoEditModel& getModel();
  std::atomic<int32_t> iEdit{0};
};

// One received file in a local file list, as a document-preview item: the
// preview shows the file at its full path under its name.
struct LocalFileObject : public platform::ui::PreviewItem {
  std::string fileName;
  std::string fileFullPath;
  std::string fileCreateDate;
  int32_t fileSize = 0;
  bool isFileSelect = false;

  std::string previewItemTitle() const override { return fileName; }
  std::filesystem::path previewItemURL() const override { return fileFullPath; }
};
