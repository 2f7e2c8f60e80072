/*
 * Sends form POSTs to the production host and turns each outcome into one call of the caller's
 * block. Both entry points build the form, set the callbacks, start the request on the shared
 * queue and return it to the caller. They differ in how they judge the answer: the general one
 * accepts only a status of 0, while the attachment one passes on an answer object whatever its
 * status. A failed request reaches the block as an error made from the request's own description
 * and code.
 */
#include "NetWorks/transfer/task_file_upload.h"

#include <cerrno>
#include <cstdlib>

#include "NetWorks/http/http_queue.h"
#include "NetWorks/providers/answer_values.h"
#include "NetWorks/server_info.h"
#include "platform/checked_numbers.h"
#include "platform/json_text.h"

namespace {
constexpr double kUploadTimeoutSeconds = 20;

// The answer's "status" read as an integer: a number cut to its whole part,
// or a text holding a whole number. A text that is no number has no status,
// so it never passes for a success.
std::optional<long long> uploadStatus(const nlohmann::json& answer) {
  if (!answer.is_object()) return std::nullopt;
  auto it = answer.find("status");
  if (it == answer.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<long long>();
  if (it->is_number()) {
    const double d = it->get<double>();
    // Converting a double outside the long long range is undefined, so it is refused first. The
    // negated form also refuses NaN, for which both comparisons are false. A number 0.5 passes and
    // is cut to 0.
    if (!(d > -9.2e18 && d < 9.2e18)) return std::nullopt;
    return static_cast<long long>(d);
  }
  if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    // strtoll reports overflow through errno but does not clear it on success, so an older ERANGE
    // would spoil a good value.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE) return std::nullopt;
    while (*end == ' ') ++end;
    // Blanks after the number are allowed, anything else is not: "0 " gives 0, while "0.5" stops
    // at the point and has no status.
    if (*end != '\0') return std::nullopt;
    return v;
  }
  return std::nullopt;
}
}  // namespace

// The block may be empty; the request is still sent and its outcome dropped. Params that are no
// object give a form without fields.
std::shared_ptr<networks::HttpRequest> REZADataServerForUpFile::requestWithURLParamsBlock(const std::string& path,
                                                                                          const nlohmann::json& params,
                                                                                          Block block) {
  auto request = std::make_shared<networks::HttpRequest>(ServerQZInfo::sharedInstance().hosts().production + path,
                                                         networks::HttpRequest::Method::Post);
  request->timeoutSeconds = kUploadTimeoutSeconds;
  request->multipartForm = true;  // the task forms are multipart, with or without their archive
  std::optional<networks::FormPart> file;
  if (params.is_object()) {
    // A json object is walked in key order, not in the order of insertion, so with two file
    // entries the one with the greater key is sent.
    for (auto it = params.begin(); it != params.end(); ++it) {
      const nlohmann::json& v = it.value();
      if (v.is_object()) {
        if (v.empty()) continue;
        networks::FormPart part;
        part.kind = networks::FormPart::Kind::File;
        // The part name is fixed; the key under which the dictionary stood in params is not sent.
        part.name = "filename";
        part.filePath = networks::textOf(v, "filepath").value_or("");
        part.fileName = networks::textOf(v, "filename").value_or("");
        part.contentType = "zip";
        file = part;  // the one handled last wins
      } else if (v.is_binary()) {
        // Raw bytes are the request's body; as with any form, fields or a
        // file built into the body take its place.
        request->postBody = std::string(v.get_binary().begin(), v.get_binary().end());
      } else if (v.is_string()) {
        request->form.push_back(networks::FormPart::text(it.key(), v.get<std::string>()));
      } else if (!v.is_null()) {
        // Numbers, booleans and arrays go as their JSON text, so 5 is sent as "5" and true as
        // "true"; a null entry is left out.
        request->form.push_back(networks::FormPart::text(it.key(), platform::dumpReplacing(v)));
      }
    }
  }
  // Added after the loop, so the file follows the text fields wherever its key stood.
  if (file) request->form.push_back(*file);
  // Both callbacks share one block instead of each holding its own copy.
  auto shared = std::make_shared<Block>(std::move(block));
  request->onFinished = [shared](networks::HttpRequest& done) {
    if (!*shared) return;
    nlohmann::json answer = platform::parseJsonText(done.responseBody);
    // An empty optional never equals 0, so an answer without a readable status takes the error
    // branch, with the whole body as domain and code 0.
    const bool ok = uploadStatus(answer) == 0;
    if (ok) {
      (*shared)(answer, std::nullopt);
    } else {
      (*shared)(std::nullopt, networks::UploadError{done.responseBody, 0});
    }
  };
  request->onFailed = [shared](networks::HttpRequest& done) {
    if (!*shared) return;
    const networks::RequestError e = done.error.value_or(networks::RequestError{});
    (*shared)(std::nullopt, networks::UploadError{e.description, e.code});
  };
  networks::HttpQueue::shared().start(request);
  return request;
}

std::shared_ptr<networks::HttpRequest> TaskAccessoryUpload::uploadFileNameUserInfo(const std::string& filePath,
                                                                                  const std::string& fileName,
                                                                                  const std::string& userInfo,
                                                                                  Block block) {
  auto request = std::make_shared<networks::HttpRequest>(
      ServerQZInfo::sharedInstance().hosts().production + "/m/addTaskAccessory.do", networks::HttpRequest::Method::Post);
  request->timeoutSeconds = kUploadTimeoutSeconds;
  request->form.push_back(networks::FormPart::text("userInfo", userInfo));
  networks::FormPart part;
  part.kind = networks::FormPart::Kind::File;
  part.name = "document";
  part.filePath = filePath;
  part.fileName = fileName;
  part.contentType = "zip";
  request->form.push_back(part);
  auto shared = std::make_shared<Block>(std::move(block));
  request->onFinished = [shared](networks::HttpRequest& done) {
    if (!*shared) return;
    nlohmann::json answer = platform::parseJsonText(done.responseBody);
    // The block has three outcomes here: a status of 1 still arrives as the answer, an array or
    // plain text leaves both arguments empty, and a failed request gives only the error. A missing
    // error therefore does not mean success.
    if (answer.is_object()) {
      (*shared)(answer, std::nullopt);
    } else {
      (*shared)(std::nullopt, std::nullopt);
    }
  };
  request->onFailed = [shared](networks::HttpRequest& done) {
    if (!*shared) return;
    const networks::RequestError e = done.error.value_or(networks::RequestError{});
    (*shared)(std::nullopt, networks::UploadError{e.description, e.code});
  };
  networks::HttpQueue::shared().start(request);
  return request;
}
