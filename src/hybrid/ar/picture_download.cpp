/*
 * Fetches a picture in the background and hands the decoded result, or null on failure, to a
 * callback. The returned object owns the download: destroying it detaches and cancels the request,
 * and the callback is then not called.
 */
#include "hybrid/ar/picture_download.h"

#include "NetWorks/http/http_queue.h"
#include "platform/debug_log.h"
#include "util/http_fetch.h"

namespace hybrid::ar {

std::unique_ptr<PictureDownload> PictureDownload::start(const std::string& url, double scale, Done done) {
  std::unique_ptr<PictureDownload> d(new PictureDownload());
  auto request = std::make_shared<networks::HttpRequest>(url);
  request->timeoutSeconds = kPictureDownloadTimeoutSeconds;
  request->maxResponseBytes = kPictureDownloadMaxBytes;
  // Held weakly, the flag also shows whether the download object still exists; once it is gone,
  // both callbacks return before reaching `done`.
  std::weak_ptr<bool> finished = d->finished_;
  auto shared = std::make_shared<Done>(std::move(done));
  request->onFinished = [finished, shared, scale](networks::HttpRequest& r) {
    auto flag = finished.lock();
    if (!flag) return;
    *flag = true;
    platform::ui::ImagePtr picture;
    // The size is tested again before decoding, in addition to the limit set on the request. An
    // error status or an oversized body leaves the picture null.
    if (r.responseStatusCode >= 200 && r.responseStatusCode < 300 && r.responseBody.size() <= kPictureDownloadMaxBytes) {
      picture = platform::ui::Image::decode(r.responseBody, scale);
    }
    if (!picture) {
      platform::debugLog("ar picture: no picture at %s (status %ld, %zu bytes)", util::urlWithoutQuery(r.url).c_str(),
                         r.responseStatusCode, r.responseBody.size());
    }
    (*shared)(picture);
  };
  request->onFailed = [finished, shared](networks::HttpRequest& r) {
    auto flag = finished.lock();
    if (!flag) return;
    *flag = true;
    platform::debugLog("ar picture: download of %s failed (%d)", util::urlWithoutQuery(r.url).c_str(),
                       r.error ? r.error->code : 0);
    (*shared)(nullptr);
  };
  d->request_ = request;
  networks::HttpQueue::shared().start(request);
  return d;
}

PictureDownload::~PictureDownload() {
  if (!request_) return;
  // Callbacks are detached first, so the cancel cannot report a failure to the owner.
  request_->clearDelegates();
  request_->cancel();
}

}  // namespace hybrid::ar
