// The user database "orvix_user.sqlite" in the Documents folder, shared by
// every IM user of the device: one "user_info" row per user who has logged
// in (synchronisation stamps, alert settings; never a password) and one
// "table_server_config" row with the server configuration.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "store/krv_sqlite.h"
#include "store/records/server_config.h"
#include "store/records/session_records.h"
#include "store/store_env.h"

class OrvixUser : public KRVSqlite {
 public:
  static std::shared_ptr<OrvixUser> getDatabase();

  void initDatabase();
  void createTable();
  void saveCurUser();
  // Sets a stamp column of the current user's row. Only the stamp columns
  // of "user_info" are accepted.
  bool saveUpdateTimeWithKeyAndValue(const std::string& column, int64_t value);
  bool saveTextUpdateTimeWithKeyAndValue(const std::string& column, const std::string& value);
  std::optional<nlohmann::json> searchUserByUserid(const std::string& user_id);
  std::shared_ptr<UserInfo> searchUserObjectByUserid(const std::string& user_id);
  std::optional<nlohmann::json> searchUserByAccountAndPasswd(const std::string& account,
                                                             const std::string& password);
  int getUserIdByUserAccount(const std::string& account);
  void updateReceiverModeState(int flag, const std::string& user_id);
  void updateVoiceRemindState(int flag, const std::string& user_id);
  void updateVibrateRemindState(int flag, const std::string& user_id);
  bool needVoiceAlert();
  // The shared configuration, filled from the table (defaults when empty).
  ServerConfig getServerConfig();
  void saveServerConfig(const ServerConfig& config);
  nlohmann::json querySql(const SqlStatement& sql);
  // Takes the directory stamps of the downloaded user database and removes
  // it; NO (file and stamps left as they were) when it is missing or is not
  // a readable database.
  bool saveUpdateTimeFromDownloadUserDb();
  bool needDownloadOrgDb();
  void initOrgUpdateTime();

  // Each stores the connection object's stamp of the last login answer;
  // an argument, where there is one, is ignored.
  void saveCompUpdateTime(int ignored = 0);
  void saveDeptUpdateTime(int ignored = 0);
  void saveEmpDeptUpdateTime(int ignored = 0);
  void saveEmpUpdateTime(int ignored = 0);
  void saveVGroupUpdateTime(int ignored = 0);
  void saveRankUpdateTime(int ignored = 0);
  void saveProfUpdateTime(int ignored = 0);
  void saveAreaUpdateTime(int ignored = 0);
  void saveBlacklistUpdateTime(int ignored = 0);
  void saveDefaultCommomEmpUpdateTime();
  void saveCommomEmpUpdateTime();
  void saveCommomDeptUpdateTime();
  void saveCurUserInfoUpdateTime();
  void saveCurUserLogoUpdateTime();
  void saveEmpLogoUpdateTime();
  void saveRobotUpdateTime();

 private:
  bool runUpdate(const SqlStatement& sql);
  void updateFlag(const char* column, int flag, const std::string& user_id);
  void saveStamp(const char* column, store::SyncStamp which);
};
