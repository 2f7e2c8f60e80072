/*
 * Asks the file service for an upload token or a file's status, blocking the caller, and turns a
 * failed exchange into an empty result or 0 instead of throwing an error of its own.
 */
#include "FileAssistant/file_assistant_conn.h"

#include <atomic>

#include "FileAssistant/transfer/transfer_urls.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/http_fetch.h"
#include "platform/json_text.h"

namespace {

// Zero or less selects the StringUtil time-out. It is atomic because requests may read it on
// another thread than the one that sets it.
std::atomic<int> g_test_timeout{0};

int timeoutSeconds() {
  int t = g_test_timeout.load();
  return t > 0 ? t : StringUtil::getRequestTimeout();
}

}  // namespace

void FileAssistantConn::setTimeoutSecondsForTesting(int seconds) { g_test_timeout = seconds; }

std::optional<nlohmann::json> FileAssistantConn::getUploadFileToken(const UploadFileModel& model) {
  const std::string url = fileassistant::uploadTokenUrl(model);
  auto answer = util::httpRequest(url, util::FetchKind::kServiceAnswer, timeoutSeconds());
  if (!answer) {
    // The query is left out of the log, as it carries the request's parameters.
    LogUtil::debug("+[FileAssistantConn getUploadFileToken:] no answer from " + util::urlWithoutQuery(url));
    return std::nullopt;
  }
  auto parsed = platform::parseJsonText(answer->body);
  // Valid JSON that is an array or a plain value is refused too, so callers can look up keys
  // directly.
  if (parsed.is_discarded() || !parsed.is_object()) {
    LogUtil::debug("+[FileAssistantConn getUploadFileToken:] answer is no JSON object, status " +
                   std::to_string(answer->status));
    return std::nullopt;
  }
  return parsed;
}

int FileAssistantConn::getStatusCodeOfValidatingFileWithURLString(const std::string& url) {
  auto answer = util::httpRequest(url, util::FetchKind::kServiceAnswer, timeoutSeconds());
  return answer ? answer->status : 0;
}
