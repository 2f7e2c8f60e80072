// One HTTP request of the shared queue: what to send, what came back, and
// the calls made on the main run loop when it ends. A cancelled request ends
// with a failure of code kRequestCancelledErrorType and nothing else.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/http_fetch.h"

namespace networks {

enum RequestErrorCode : int {
  kConnectionFailureErrorType = 1,
  kRequestTimedOutErrorType = 2,
  kRequestCancelledErrorType = 4,
  kUnableToCreateRequestErrorType = 5,
  kResponseTooLargeErrorType = 6,
};

struct RequestError {
  int code = 0;
  std::string description;
};

struct FormPart {
  enum class Kind { Text, Data, File };
  Kind kind = Kind::Text;
  std::string name;
  std::string value;      // text, or the bytes of a data part
  std::string filePath;   // file parts
  std::string fileName;   // announced name of data and file parts
  std::string contentType;

  static FormPart text(std::string name, std::string value) {
    FormPart p;
    p.name = std::move(name);
    p.value = std::move(value);
    return p;
  }
};

class HttpRequest {
 public:
  enum class Method { Get, Post };

  explicit HttpRequest(std::string url, Method method = Method::Get)
      : url(std::move(url)), method(method) {}
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // What to send.
  std::string url;
  Method method;
  std::vector<FormPart> form;  // POST fields; multipart once a data or file part is present
  // The fields go as a multipart form even when no data or file part is among them.
  bool multipartForm = false;
  // The raw body of a POST that has no form fields ("application/octet-stream").
  std::optional<std::string> postBody;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string cookieHeader;    // "a=1; b=2", sent besides the shared store's cookies
  double timeoutSeconds = 10;
  int tag = 0;
  bool reportProgress = false;
  std::string downloadDestination;  // when set, a 2xx answer's body is also written there
  // With a destination: what an interrupted download received stays in
  // partialDownloadPath(), and the next download to that destination asks
  // only for the rest ("Range: bytes=N-"); a server that sends the whole
  // file again (200) is as good, one that refuses the range (416) or sends
  // another part ends this download and the next one starts afresh.
  bool allowResumeForFileDownloads = false;
  // What the answer carries: its row of util::kFetchLimits bounds the body
  // unless maxResponseBytes is set.
  util::FetchKind kind = util::FetchKind::kPage;
  // A bound on the answer's body, counted as it inflates (0: the kind's). An
  // answer that grows over it, or announces a length over it, is not read
  // further: the request fails with kResponseTooLargeErrorType and nothing
  // of it is kept (no body, no file, no partial download).
  size_t maxResponseBytes = 0;
  size_t responseBound() const;
  static std::string partialDownloadPath(const std::string& destination) { return destination + ".download"; }

  // Called on the main run loop. Exactly one of finished / failed runs.
  std::function<void(HttpRequest&)> onFinished;
  std::function<void(HttpRequest&)> onFailed;
  std::function<void(HttpRequest&)> onHeaders;
  std::function<void(float)> onProgress;

  // What came back (read on the main loop after the end).
  long responseStatusCode = 0;
  std::string responseBody;
  std::vector<std::pair<std::string, std::string>> responseHeaders;
  std::optional<RequestError> error;

  // Safe from any thread; a request that has not ended yet ends as cancelled.
  void cancel() { cancelled_.store(true); }
  bool isCancelled() const { return cancelled_.load(); }
  // Clears the callbacks so that nothing more is called (a descriptor going
  // away detaches itself this way).
  void clearDelegates();

  bool multipart() const;
  std::string formUrlEncodedBody() const;

 private:
  std::atomic<bool> cancelled_{false};
};

}  // namespace networks
