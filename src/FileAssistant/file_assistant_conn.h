// The two small blocking exchanges of the resumable file service that come
// before an upload or a forward: the upload token request and the file
// existence check. Both block for up to the request time-out; callers run
// them on a serial queue of their own, never on the main thread.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "store/records/upload_file_model.h"

class FileAssistantConn {
 public:
  FileAssistantConn() = delete;

  // The parsed answer ("result", "token", "uploadsize"), or nothing when no
  // answer came or its body is no JSON object. Only "result" decides; the
  // status is not looked at.
  static std::optional<nlohmann::json> getUploadFileToken(const UploadFileModel& model);
  // The answer's status (200 held, 404 gone), 0 when no answer came.
  static int getStatusCodeOfValidatingFileWithURLString(const std::string& url);

  // Seconds without data before either gives up (default: the request
  // time-out of StringUtil); tests set it small.
  static void setTimeoutSecondsForTesting(int seconds);
};
