// One multipart form POST to the portal with plain fields and an optional
// zipped file, outside the descriptor road (no base parameters, no cookies,
// no client statuses). The answer is judged by its "status" alone; the
// block runs on the main run loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "NetWorks/http/http_request.h"

namespace networks {
// A refused or unreadable answer: its domain is the whole answer text.
struct UploadError {
  std::string domain;
  int code = 0;
};
}  // namespace networks

class REZADataServerForUpFile {
 public:
  using Block = std::function<void(const std::optional<nlohmann::json>& answer,
                                   const std::optional<networks::UploadError>& error)>;

  // path follows the portal base address directly ("/m/taskInsert.do").
  // params: a text or number is a form field; a dictionary with entries is
  // the file part "filename" (file "filepath", announced as "filename",
  // content type "zip"; a later one replaces an earlier); an empty
  // dictionary is nothing; raw bytes are the body of a request without
  // fields or file.
  static std::shared_ptr<networks::HttpRequest> requestWithURLParamsBlock(const std::string& path,
                                                                          const nlohmann::json& params, Block block);
  static std::string requestMethod() { return "POST"; }
  static std::string subURL() { return "/m/taskForFillOver.do"; }
};

// One attachment of a project's task to "/m/addTaskAccessory.do": the form
// field "userInfo" (the signed-in login name) and the file part "document"
// (content type "zip"). The block gets the parsed answer whatever its
// "status" (the caller reads "status", "download_url" and "msg"), nothing
// for an answer that is no JSON object, or the transport error.
class TaskAccessoryUpload {
 public:
  using Block = std::function<void(const std::optional<nlohmann::json>& answer,
                                   const std::optional<networks::UploadError>& error)>;
  static std::shared_ptr<networks::HttpRequest> uploadFileNameUserInfo(const std::string& filePath,
                                                                       const std::string& fileName,
                                                                       const std::string& userInfo, Block block);
};
