// Deleting records with the files they own, whole conversations, and one
// group member. A record names its files by stored and peer-given text (a
// server key, a file name); each name passes the path sanitiser, so a
// delete never reaches outside the folder of received files.
#include <filesystem>

#include "store/conv/conv_dao.h"
#include "store/directory/org_values.h"
#include "store/file_assistant_doa.h"
#include "store/store_log.h"
#include "util/StringUtil.h"
#include "util/safe_path.h"

using nlohmann::json;
using store::idValue;
using store::rowInt;
using store::rowText;

namespace fs = std::filesystem;

namespace {

// Removes one plain file of the folder; folders are never removed.
void removeInFolder(const fs::path& folder, const std::string& name) {
  if (name.empty()) return;
  fs::path path = folder / util::safeFileComponent(name);
  std::error_code ec;
  auto status = fs::symlink_status(path, ec);
  if (ec || fs::is_directory(status) || !fs::exists(status)) return;
  StringUtil::deleteFile(path.string());
}

}  // namespace

void ConvDAO::deleteMsgFile(const json& row) {
  const fs::path folder = StringUtil::newRcvFilePath();
  const std::string body = rowText(row, "msg_body");
  switch (rowInt(row, "msg_type")) {
    case 1: {
      if (body.empty()) return;
      std::string name = body + ".png";
      removeInFolder(folder, name);
      removeInFolder(folder, "small" + name);
      store::storeLog("delete smallfile small" + util::safeFileComponent(name));
      break;
    }
    case 2:
      removeInFolder(folder, rowText(row, "file_name"));
      break;
    case 7:
      if (!body.empty()) removeInFolder(folder, body + ".txt");
      break;
    case 4: {
      const std::string file_name = rowText(row, "file_name");
      const std::string head = body.substr(0, body.find('_'));
      // Every record whose key has the same head names the same local file.
      // substr and length count characters, so the key may hold any text.
      json rows = querySql({"select count(*) as n from conv_records where file_name = ?1 and "
                            "(msg_body = ?2 or substr(msg_body, 1, length(?3)) = ?3)",
                            {file_name, head, head + "_"}});
      if (!rows.empty() && rowInt(rows[0], "n") == 1 && !file_name.empty()) {
        removeInFolder(folder, util::receivedFileLocalName(file_name, body));
      }
      break;
    }
    default:
      break;
  }
}

void ConvDAO::deleteOneMsg(const std::string& msg_id) {
  const int32_t id = idValue(msg_id);
  json rows = querySql({"select * from conv_records where id = ?", {id}});
  std::string conv_id;
  if (!rows.empty()) {
    deleteMsgFile(rows[0]);
    conv_id = rowText(rows[0], "conv_id");
  }
  run({"delete from conv_records where id = ?", {id}});
  json conv = querySql({"select last_msg_id from conversation where conv_id = ?", {conv_id}});
  if (!rows.empty() && !conv.empty() && rowInt(conv[0], "last_msg_id") == id) updateConvLastRecord(conv_id);
  auto files = FileAssistantDOA::getDatabase();
  files->deleteOneUpload(msg_id);
  files->deleteOneDownloadRecord(msg_id);
}

void ConvDAO::deleteConvRecordBy(const std::string& conv_id) {
  for (const json& row : querySql({"select * from conv_records where conv_id = ?", {conv_id}})) deleteMsgFile(row);
  run({"delete from conv_records where conv_id = ?", {conv_id}});
  run({"update conversation set last_msg_body = '', last_msg_type = 0 where conv_id = ?", {conv_id}});
  sendNewConvNotificationAndCmdType({{"conv_id", conv_id}}, 7);
}

void ConvDAO::deleteConvAndConvRecordsBy(const std::string& conv_id) {
  for (const json& row : querySql({"select * from conv_records where conv_id = ?", {conv_id}})) deleteMsgFile(row);
  run({"delete from conv_records where conv_id = ?", {conv_id}});
  run({"delete from conversation where conv_id = ?", {conv_id}});
  deleteConvEmpBy(conv_id);
  sendNewConvNotificationAndCmdType({{"conv_id", conv_id}}, 6);
}

void ConvDAO::deleteGroupMemberEmpid(const std::string& conv_id, int32_t emp_id) {
  run({"update conv_emp set is_valid = 1 where conv_id = ? and emp_id = ?", {conv_id, emp_id}});
}
