#include "NetWorks/transfer/task_file_upload.h"

#include "NetWorks/http/http_queue.h"
#include "NetWorks/providers/answer_values.h"
#include "NetWorks/server_info.h"

namespace {
constexpr double kUploadTimeoutSeconds = 20;
}

std::shared_ptr<networks::HttpRequest> REZADataServerForUpFile::requestWithURLParamsBlock(const std::string& path,
                                                                                          const nlohmann::json& params,
                                                                                          Block block) {
  auto request = std::make_shared<networks::HttpRequest>(ServerQZInfo::sharedInstance().hosts().production + path,
                                                         networks::HttpRequest::Method::Post);
  request->timeoutSeconds = kUploadTimeoutSeconds;
  std::optional<networks::FormPart> file;
  if (params.is_object()) {
    for (auto it = params.begin(); it != params.end(); ++it) {
      const nlohmann::json& v = it.value();
      if (v.is_object()) {
        if (v.empty()) continue;
        networks::FormPart part;
        part.kind = networks::FormPart::Kind::File;
        part.name = "filename";
        part.filePath = networks::textOf(v, "filepath").value_or("");
        part.fileName = networks::textOf(v, "filename").value_or("");
        part.contentType = "zip";
        file = part;  // the one handled last wins
      } else if (v.is_string()) {
        request->form.push_back(networks::FormPart::text(it.key(), v.get<std::string>()));
      } else if (!v.is_null() && !v.is_binary()) {
        request->form.push_back(networks::FormPart::text(it.key(), v.dump()));
      }
    }
  }
  if (file) request->form.push_back(*file);
  auto shared = std::make_shared<Block>(std::move(block));
  request->onFinished = [shared](networks::HttpRequest& done) {
    if (!*shared) return;
    nlohmann::json answer = nlohmann::json::parse(done.responseBody, nullptr, false);
    const bool ok = answer.is_object() && answer.contains("status") && answer["status"].is_number() &&
                    answer["status"].get<double>() == 0;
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
