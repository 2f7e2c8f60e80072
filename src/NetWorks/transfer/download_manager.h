// Plain file downloads outside the portal's request road (no base
// parameters, no cookies, no answer parsing). The one manager never runs two
// downloads of the same URL at once and cancels by URL; a cancelled or
// failed download leaves the running list, so its URL can be loaded again.
// An answer that is not 2xx is a failure: an error page is never handed on
// as the file.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "NetWorks/http/http_request.h"

class DownloadApi;

// Every operation is optional.
class DownloadApiDelegate {
 public:
  virtual ~DownloadApiDelegate() = default;
  virtual void downloadFinishResponseData(DownloadApi* /*api*/, const std::string& /*data*/) {}
  virtual void downloadFailedError(DownloadApi* /*api*/, const networks::RequestError& /*error*/) {}
  virtual void downloadNewProcess(DownloadApi* /*api*/, float /*progress*/) {}
};

class DownloadApi : public std::enable_shared_from_this<DownloadApi> {
 public:
  explicit DownloadApi(std::string url) : resourceUrl(std::move(url)) {}
  ~DownloadApi();
  DownloadApi(const DownloadApi&) = delete;
  DownloadApi& operator=(const DownloadApi&) = delete;

  void start();
  void cancel();

  std::string resourceUrl;
  std::string cachePath;        // folder of the download cache, optional
  std::string destinationPath;  // file to write into, optional
  std::weak_ptr<DownloadApiDelegate> delegate;
  std::shared_ptr<networks::HttpRequest> request;
};

class DownloadManager {
 public:
  static DownloadManager& sharedInstance();
  static void releaseInstance();

  bool isApiDownloading(const DownloadApi& api) const;
  void executeDownloadApi(const std::shared_ptr<DownloadApi>& api);
  void cancelDownloadApi(const DownloadApi& api);
  void remove(const DownloadApi* api);

  std::vector<std::shared_ptr<DownloadApi>> allApis;

 private:
  DownloadManager() = default;
};

namespace networks {
// The URL with percent escapes for UTF-8: blanks, control and non-ASCII
// bytes are escaped; the URL's own punctuation and existing escapes stay.
std::string escapedUrl(const std::string& url);

// What a download drives in its list cell: the progress bar (320 points
// wide at 100 %) and the status label.
class DownloadCell {
 public:
  virtual ~DownloadCell() = default;
  virtual void setProgressFrame(double /*x*/, double /*width*/) {}
  virtual double progressWidth() const { return 0; }
  // "已下载" shown in the status label, the status icon hidden.
  virtual void showDownloadedStatus(const std::string& /*text*/) {}
  virtual void setIsDownloading(bool /*downloading*/) {}
  // The download failed: the cell shows its state before it again.
  virtual void showDownloadFailed() {}
  // The bytes came but could not be written to the disk.
  virtual void showDownloadNotSaved() { showDownloadFailed(); }
};
constexpr double kProgressBarFullWidthPoints = 320;
}  // namespace networks

class DownloadTask;

class DownloadTaskDelegate {
 public:
  virtual ~DownloadTaskDelegate() = default;
  virtual void nextTaskDownloadData(DownloadTask* /*task*/, const std::string& /*data*/) {}
  virtual void downloadFailed(DownloadTask* /*task*/) {}
};

// One document download bound to a list cell; its owner hands `api` to the
// manager.
class DownloadTask : public DownloadApiDelegate, public std::enable_shared_from_this<DownloadTask> {
 public:
  static std::shared_ptr<DownloadTask> initWithDownloadURLAndFileInfoCell(
      const std::string& url, std::shared_ptr<networks::DownloadCell> cell);

  void downloadFinishResponseData(DownloadApi* api, const std::string& data) override;
  void downloadFailedError(DownloadApi* api, const networks::RequestError& error) override;
  void downloadNewProcess(DownloadApi* api, float progress) override;

  std::shared_ptr<DownloadApi> api;
  std::shared_ptr<networks::DownloadCell> cell;
  DownloadTaskDelegate* delegate = nullptr;  // not owned; clears itself before it goes
};
