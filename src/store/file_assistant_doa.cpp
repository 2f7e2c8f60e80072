/*
 * Stores the progress of file transfers in two tables, file_upload and file_download, one row per
 * transfer. A transfer adds its row from a dictionary, updates it as it moves on, reads it back
 * into a model and finally deletes it. The row has to be added first, because the updates change
 * nothing when no row has the id. Reading goes through two tolerant helpers that turn missing or
 * unsuitable values into an empty text or 0. The statements that write run on the handle inherited
 * from the base class.
 */
#include "store/file_assistant_doa.h"
#include "platform/checked_numbers.h"

namespace {

// Null and numbers give an empty text too: the type is checked first because get<std::string>
// throws on anything but a string.
std::string assistantTextOf(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Accepts a number or its decimal text, so a file size stored as "2048" reads as 2048. A missing
// key, null or another type gives 0.
int64_t numberOf(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end()) return 0;
  if (it->is_number()) return platform::jsonInteger<int64_t>(*it, 0);
  if (it->is_string()) {
    return platform::leadingInteger<long long>(it->get<std::string>(), 0);
  }
  return 0;
}

}  // namespace

std::shared_ptr<FileAssistantDOA> FileAssistantDOA::getDatabase() {
  // Created on the first call, which C++ makes thread-safe for a local static. The static pointer
  // keeps the object alive after callers drop theirs.
  static std::shared_ptr<FileAssistantDOA> shared = std::make_shared<FileAssistantDOA>();
  return shared;
}

// The columns listed here are the ones saveResultToUploadFileModel reads back; a new column has to
// be added in both places.
bool FileAssistantDOA::addOneFileUploadRecord(const nlohmann::json& info) {
  return operateSqlDatabaseToResult(
      insertTableNewInfoKeys("file_upload", info,
                             {"upload_id", "userid", "filemd5", "filename", "filesize", "type", "token",
                              "upload_start_index", "upload_state"}),
      _handle, nullptr);
}

UploadFileModel FileAssistantDOA::getUploadFileWithUploadid(const std::string& upload_id) {
  UploadFileModel model;
  nlohmann::json rows = querySql({"select * from file_upload where upload_id = ?", {upload_id}});
  if (rows.size() == 1) saveResultToUploadFileModel(rows[0], model);
  return model;
}

// Overwrites all nine fields, so a reused model keeps none of its earlier values for them.
void FileAssistantDOA::saveResultToUploadFileModel(const nlohmann::json& row, UploadFileModel& model) const {
  model.upload_id = assistantTextOf(row, "upload_id");
  model.userid = assistantTextOf(row, "userid");
  model.filemd5 = assistantTextOf(row, "filemd5");
  model.filename = assistantTextOf(row, "filename");
  model.filesize = numberOf(row, "filesize");
  model.type = static_cast<int32_t>(numberOf(row, "type"));
  model.token = assistantTextOf(row, "token");
  model.upload_start_index = numberOf(row, "upload_start_index");
  model.upload_state = static_cast<int32_t>(numberOf(row, "upload_state"));
}

// Token and start index change in one statement, so an interruption cannot leave a new token
// beside the old offset. The upload state is not touched.
void FileAssistantDOA::updateUploadFileModelWithUploadidWithTokenWithStartIndex(const std::string& upload_id,
                                                                                const std::string& token,
                                                                                int64_t start_index) {
  operateSqlDatabaseToResult(
      {"update file_upload set token = ?, upload_start_index = ? where upload_id = ?", {token, start_index, upload_id}},
      _handle, nullptr);
}

// Changes the state alone; the token and the start index stay for a later resume.
void FileAssistantDOA::updateUploadStateWithUploadidWithState(const std::string& upload_id, int state) {
  operateSqlDatabaseToResult({"update file_upload set upload_state = ? where upload_id = ?", {state, upload_id}},
                             _handle, nullptr);
}

// Frees the id, so a new upload can be added under it. Deleting an id that has no row is not an
// error.
void FileAssistantDOA::deleteOneUpload(const std::string& upload_id) {
  operateSqlDatabaseToResult({"delete from file_upload where upload_id = ?", {upload_id}}, _handle, nullptr);
}

// A download row holds only its id and state; unlike an upload, it stores no token or offset.
bool FileAssistantDOA::addOneFileDownloadRecord(const nlohmann::json& info) {
  return operateSqlDatabaseToResult(insertTableNewInfoKeys("file_download", info, {"download_id", "download_state"}),
                                    _handle, nullptr);
}

DownloadFileModel FileAssistantDOA::getDownloadFileWithUploadid(const std::string& download_id) {
  DownloadFileModel model;
  nlohmann::json rows = querySql({"select * from file_download where download_id = ?", {download_id}});
  // The model is filled only for a single match; otherwise it is returned as constructed.
  if (rows.size() == 1) saveResultToDownloadFileModel(rows[0], model);
  return model;
}

void FileAssistantDOA::saveResultToDownloadFileModel(const nlohmann::json& row, DownloadFileModel& model) const {
  model.download_id = assistantTextOf(row, "download_id");
  model.download_state = static_cast<int32_t>(numberOf(row, "download_state"));
}

// Does not create a row, and reports nothing to the caller when the id is unknown.
void FileAssistantDOA::updateDownloadStateWithDownloadidWithState(const std::string& download_id, int state) {
  operateSqlDatabaseToResult(
      {"update file_download set download_state = ? where download_id = ?", {state, download_id}}, _handle, nullptr);
}

void FileAssistantDOA::deleteOneDownloadRecord(const std::string& download_id) {
  operateSqlDatabaseToResult({"delete from file_download where download_id = ?", {download_id}}, _handle,
                             nullptr);
}
