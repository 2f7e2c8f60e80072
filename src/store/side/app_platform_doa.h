// The company apps the server announces, their push notices and the log of
// the user's operations on apps. An app whose showflag is 1 has a
// conversation of type 4 (id = the app id) whose last message is its
// newest notice.
//
// New notice and record ids are taken by their own insert inside the
// transaction; a failed insert answers NO and leaves nothing behind. An
// app's folder is named through the path sanitiser and always lies inside
// the user's "appIcons" folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/side/side_records.h"
#include "store/side/side_store.h"

class APPPlatformDOA : public store::SideStore {
 public:
  static std::shared_ptr<APPPlatformDOA> getDatabase();

  // --- Apps ---
  bool saveAPPListInfo(const std::vector<std::shared_ptr<APPListModel>>& list);
  bool updateAPPInfoWithNewAppModel(const APPListModel& stored, const APPListModel& fresh);
  bool addOneAPPInfo(const APPListModel& app);
  std::vector<std::shared_ptr<APPListModel>> getAPPList();
  std::vector<std::shared_ptr<APPListModel>> getAPPListWithAppShowflag(int32_t flag);
  // Never null: an app that is not stored answers an empty model.
  std::shared_ptr<APPListModel> getAPPModelByAppid(const std::string& appid);
  void updateHasAddedOfAPPModelWithAppShowflag(const std::string& appid, int32_t flag);
  void setAPPModelRead(const std::string& appid);
  void setAPPModelDownLoadFlag(const std::string& appid);
  int32_t getAllNewAppsCount();
  // The app's folder, its notices, its conversation and its row.
  void deleteAPPModel(const APPListModel& app);
  // <user>/appIcons/<app id made safe>; never "appIcons" itself.
  static std::filesystem::path getAPPResPath(const std::string& appid);

  // --- Notices ---
  bool saveAPPPushNotification(APPPushNotification& notice);
  int32_t getMaxMsgId();
  std::vector<std::shared_ptr<APPPushNotification>> getAPPPushNotificationWithAppid(const std::string& appid);
  std::vector<std::shared_ptr<APPPushNotification>> getAPPPushNotificationWithAppidAndLimitAndOffset(
      const std::string& appid, int32_t limit, int32_t offset);
  int32_t getMsgCountByAppId(const std::string& appid);
  int32_t getAllNewPushNotiCountWithAppid(const std::string& appid);
  int32_t getAllNewPushNotiCount();
  int32_t getAllNewPushNotiCountOutOfMine();
  int32_t getAllNewPushCountOfAPPInContactList();
  void updateReadFlagOfAPPNoti(const std::string& appid);
  void updateReadFlagOfAPPPushNotification(const APPPushNotification& notice);
  void setAllAppMsgInContactListToRead();
  void deleteAPPPushNotification(const APPPushNotification& notice);
  void deleteAPPPushByAppid(const std::string& appid);

  // --- Operation records ---
  bool saveOneAPPStateRecord(APPStateRecord& record);
  int32_t getMaxStateRecord();
  // Never null: an empty record when the app has none.
  std::shared_ptr<APPStateRecord> getLatestAPPStateRecordOfApp(const std::string& appid);

  static void saveResultToAPPModel(const nlohmann::json& row, APPListModel& app);
  static void saveResultToAPPNotification(const nlohmann::json& row, APPPushNotification& notice);
  static void saveResultToAPPStateRecord(const nlohmann::json& row, APPStateRecord& record);

 private:
  void addAppConversationIfMissing(const APPListModel& app);
  std::vector<std::shared_ptr<APPPushNotification>> notices(const SqlStatement& sql);
};
