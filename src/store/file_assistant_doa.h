// The state of resumable uploads and downloads of message files, keyed by
// the message's local record id as decimal text, so transfers survive a
// restart.
#pragma once

#include <memory>
#include <string>

#include "store/orvix.h"
#include "store/records/upload_file_model.h"

class FileAssistantDOA : public Orvix {
 public:
  static std::shared_ptr<FileAssistantDOA> getDatabase();

  // The upload and download rows' id of a record: a mass record's is named
  // apart ("mass_" and its id), since the main store's ids are the same
  // numbers.
  static std::string transferIdOf(int32_t msg_id, bool mass_record) {
    return mass_record ? "mass_" + std::to_string(msg_id) : std::to_string(msg_id);
  }

  // Inserts one row from a dictionary keyed by the nine column names (a
  // missing key stores NULL). A second row with the same id fails.
  bool addOneFileUploadRecord(const nlohmann::json& info);
  // Filled from the row when exactly one row has the id; else empty.
  UploadFileModel getUploadFileWithUploadid(const std::string& upload_id);
  void saveResultToUploadFileModel(const nlohmann::json& row, UploadFileModel& model) const;
  void updateUploadFileModelWithUploadidWithTokenWithStartIndex(const std::string& upload_id,
                                                               const std::string& token, int64_t start_index);
  void updateUploadStateWithUploadidWithState(const std::string& upload_id, int state);
  void deleteOneUpload(const std::string& upload_id);

  bool addOneFileDownloadRecord(const nlohmann::json& info);
  DownloadFileModel getDownloadFileWithUploadid(const std::string& download_id);
  void saveResultToDownloadFileModel(const nlohmann::json& row, DownloadFileModel& model) const;
  void updateDownloadStateWithDownloadidWithState(const std::string& download_id, int state);
  void deleteOneDownloadRecord(const std::string& download_id);
};
