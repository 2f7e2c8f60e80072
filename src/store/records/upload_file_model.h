// One resumable upload as the file transfer state store keeps it
// ("file_upload"): the file's digest, the upload token and the offset
// reached. A new record has empty texts and zero numbers.
#pragma once

#include <cstdint>
#include <string>

struct UploadFileModel {
  std::string upload_id;
  std::string userid;
  std::string filemd5;
  std::string filename;
  std::string filepath;  // no operation fills it; not stored
  int64_t filesize = 0;
  int32_t type = 0;  // 1 picture; 2 voice clip, file or long message
  std::string rc;    // no operation fills it; not stored
  std::string token;
  int64_t upload_start_index = 0;
  int32_t upload_state = 0;  // 1 uploaded, 2 uploading, 3 failed
};

// One download's state ("file_download"). A new record: no id, state 0.
struct DownloadFileModel {
  std::string download_id;
  int32_t download_state = 0;  // 0 not yet, 1 downloaded, 3 downloading, 4 failed, 5 stopped, 6 gone (404)
};
