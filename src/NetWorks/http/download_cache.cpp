/*
 * Answers downloads from files named by the MD5 of their URL. startCachedDownload() looks for the
 * entry first; a hit is reported from the main run loop without touching the queue, while a miss
 * wraps the request's onFinished so that the body is stored on the way back.
 */
#include "NetWorks/http/download_cache.h"

#include "NetWorks/http/http_queue.h"
#include "Utils/string_helpers.h"
#include "platform/atomic_file.h"
#include "platform/run_loop.h"

namespace networks {

std::filesystem::path downloadCacheEntry(const std::string& folder, const std::string& url) {
  return std::filesystem::path(folder) / utils::md5(url);
}

std::optional<std::string> cachedDownload(const std::string& folder, const std::string& url) {
  std::error_code ec;
  const std::filesystem::path entry = downloadCacheEntry(folder, url);
  if (!std::filesystem::is_regular_file(entry, ec)) return std::nullopt;
  return platform::readWholeFile(entry);
}

void storeDownload(const std::string& folder, const HttpRequest& request) {
  // onFinished also runs for error statuses, so without this test an error page would answer the
  // URL from then on.
  if (request.responseStatusCode < 200 || request.responseStatusCode >= 300) return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  platform::writeFileAtomically(downloadCacheEntry(folder, request.url), request.responseBody);
}

void startCachedDownload(const std::string& folder, const std::shared_ptr<HttpRequest>& request) {
  if (std::optional<std::string> body = cachedDownload(folder, request->url)) {
    request->responseBody = std::move(*body);
    request->responseStatusCode = 200;
    if (!request->downloadDestination.empty()) {
      platform::writeFileAtomically(request->downloadDestination, request->responseBody);
    }
    // Posted rather than called, so the caller's callbacks do not run before this function
    // returns; the request may be cancelled in between, hence the check inside.
    platform::RunLoop::main().post([request] {
      if (request->isCancelled()) {
        request->error = RequestError{kRequestCancelledErrorType, "The request was cancelled"};
        if (request->onFailed) request->onFailed(*request);
        return;
      }
      if (request->reportProgress && request->onProgress) request->onProgress(1.0f);
      if (request->onFinished) request->onFinished(*request);
    });
    return;
  }
  std::function<void(HttpRequest&)> finished = request->onFinished;
  request->onFinished = [folder, finished](HttpRequest& r) {
    // Stored before the caller's own callback, which gets the request by non-const reference and
    // could change the body.
    storeDownload(folder, r);
    if (finished) finished(r);
  };
  HttpQueue::shared().start(request);
}

}  // namespace networks
