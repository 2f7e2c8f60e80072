/*
 * Runs plain file downloads, with the manager turning down a URL already in its list. A task makes
 * an api and becomes its delegate; executeDownloadApi then lists that api in allApis, which keeps
 * it alive, and starts it. The request's callbacks send progress, the body or an error through the
 * weak delegate to the task, which passes them to its cell or its own delegate. When the request
 * ends, the api tells its delegate first and leaves the list last.
 */
#include "NetWorks/transfer/download_manager.h"

#include <cstdio>
#include <cstring>

#include "NetWorks/http/download_cache.h"
#include "NetWorks/http/http_queue.h"
#include "platform/console_log.h"
#include "platform/debug_log.h"

namespace {
constexpr double kDownloadTimeoutSeconds = 10;

std::mutex g_manager_mutex;
std::unique_ptr<DownloadManager>& managerSlot() {
  static std::unique_ptr<DownloadManager> slot;
  return slot;
}

bool ok(const networks::HttpRequest& r) { return r.responseStatusCode >= 200 && r.responseStatusCode < 300; }
}  // namespace

namespace networks {
std::string escapedUrl(const std::string& url) {
  static const char* kKeep = "-._~:/?#[]@!$&'()*+,;=%";
  std::string out;
  for (unsigned char c : url) {
    // strchr also matches the terminating zero, so the test above 0x20 keeps a zero byte out of
    // the kept set. The work goes byte by byte: "é" (C3 A9) becomes "%C3%A9", while an existing
    // "%20" stays.
    if (std::isalnum(c) || (c < 0x80 && c > 0x20 && std::strchr(kKeep, c))) {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}
}  // namespace networks

// ---- DownloadApi

DownloadApi::~DownloadApi() {
  if (request) request->clearDelegates();
}

void DownloadApi::start() {
  auto r = std::make_shared<networks::HttpRequest>(networks::escapedUrl(resourceUrl));
  r->timeoutSeconds = kDownloadTimeoutSeconds;
  r->reportProgress = true;
  r->kind = util::FetchKind::kDocument;
  r->downloadDestination = destinationPath;
  r->allowResumeForFileDownloads = true;  // a file download goes on where an interrupted one stopped
  // The api holds the request and the request holds these callbacks, so a strong capture would
  // close a circle that is never freed. The api has to be owned by a shared_ptr, or the callbacks
  // find nothing to lock.
  std::weak_ptr<DownloadApi> weak = weak_from_this();
  r->onProgress = [weak](float p) {
    auto self = weak.lock();
    if (!self) return;
    if (auto d = self->delegate.lock()) d->downloadNewProcess(self.get(), p);
  };
  r->onFinished = [weak](networks::HttpRequest& done) {
    auto self = weak.lock();
    if (!self) return;
    if (ok(done)) {
      if (auto d = self->delegate.lock()) d->downloadFinishResponseData(self.get(), done.responseBody);
    } else {
      platform::Console::log("download failed with HTTP " + std::to_string(done.responseStatusCode) + ": " + done.url);
      networks::RequestError e{networks::kConnectionFailureErrorType,
                               "HTTP status " + std::to_string(done.responseStatusCode)};
      if (auto d = self->delegate.lock()) d->downloadFailedError(self.get(), e);
    }
    // self holds the api until the callback returns, so giving up the list's share here cannot
    // destroy it midway.
    DownloadManager::sharedInstance().remove(self.get());
  };
  r->onFailed = [weak](networks::HttpRequest& done) {
    auto self = weak.lock();
    if (!self) return;
    platform::Console::log("download failed: " + done.url);
    const networks::RequestError e = done.error.value_or(networks::RequestError{});
    if (auto d = self->delegate.lock()) d->downloadFailedError(self.get(), e);
    DownloadManager::sharedInstance().remove(self.get());
  };
  request = r;
  if (!cachePath.empty()) {
    networks::startCachedDownload(cachePath, r);
  } else {
    networks::HttpQueue::shared().start(r);
  }
}

// Leaves allApis alone; the entry goes when onFinished or onFailed calls remove.
void DownloadApi::cancel() {
  if (request) request->cancel();
}

// ---- DownloadManager

DownloadManager& DownloadManager::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_manager_mutex);
  auto& slot = managerSlot();
  if (!slot) slot.reset(new DownloadManager());
  return *slot;
}

void DownloadManager::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_manager_mutex);
  managerSlot().reset();
}

bool DownloadManager::isApiDownloading(const DownloadApi& api) const {
  for (const auto& running : allApis) {
    if (running->resourceUrl == api.resourceUrl) return true;
  }
  return false;
}

void DownloadManager::executeDownloadApi(const std::shared_ptr<DownloadApi>& api) {
  if (!api || isApiDownloading(*api)) return;
  // Listed before it starts: should the request end while start is still running, remove has to
  // find the entry, or it would stay and block its URL.
  allApis.push_back(api);
  api->start();
}

void DownloadManager::cancelDownloadApi(const DownloadApi& api) {
  for (const auto& running : allApis) {
    if (running->resourceUrl == api.resourceUrl) {
      running->cancel();
      return;
    }
  }
}

// Matches by object, not by URL as cancelDownloadApi does, and does nothing for an api that is not
// listed.
void DownloadManager::remove(const DownloadApi* api) {
  for (auto it = allApis.begin(); it != allApis.end(); ++it) {
    if (it->get() == api) {
      std::shared_ptr<DownloadApi> keep = *it;  // the caller may be inside it
      allApis.erase(it);
      return;
    }
  }
}

// ---- DownloadTask

std::shared_ptr<DownloadTask> DownloadTask::initWithDownloadURLAndFileInfoCell(
    const std::string& url, std::shared_ptr<networks::DownloadCell> cell) {
  auto task = std::make_shared<DownloadTask>();
  task->api = std::make_shared<DownloadApi>(url);
  // The delegate is weak, so task and api do not keep each other alive; the owner has to hold the
  // task, or the results reach nobody.
  task->api->delegate = task;
  task->cell = std::move(cell);
  return task;
}

void DownloadTask::downloadNewProcess(DownloadApi*, float progress) {
  // Every chunk reports progress: the line is built only when it goes out.
  if (platform::debugLogEnabled()) platform::Console::log("Process:" + std::to_string(progress));
  // A progress of 0.25 makes the bar 80 points wide.
  if (cell) cell->setProgressFrame(0, progress * networks::kProgressBarFullWidthPoints);
}

void DownloadTask::downloadFinishResponseData(DownloadApi*, const std::string& data) {
  // The delegate may drop the last share of this task inside the call; keep holds it until the
  // method returns.
  std::shared_ptr<DownloadTask> keep = shared_from_this();
  if (delegate) delegate->nextTaskDownloadData(this, data);
}

void DownloadTask::downloadFailedError(DownloadApi*, const networks::RequestError&) {
  std::shared_ptr<DownloadTask> keep = shared_from_this();
  if (delegate) delegate->downloadFailed(this);
}
