// The progress of one attachment download, shown inside the download alert:
// the percentage above a thin green bar that grows with the bytes received.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "NetWorks/transfer/download_manager.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class TaskDownloadProgressView : public platform::ui::View, public DownloadApiDelegate {
 public:
  static constexpr double kWidthPoints = 250;
  static constexpr double kHeightPoints = 40;

  // A view whose download of the address starts at once; nullptr (nothing
  // fetched) when the portal's link policy refuses the address.
  static std::shared_ptr<TaskDownloadProgressView> initWithDownloadURL(const std::string& url);
  TaskDownloadProgressView();
  ~TaskDownloadProgressView() override;

  void cancelDownload();
  float progress() const { return progress_; }
  // Shows the percentage and the bar for a progress of 0 to 1.
  void setProgress(float progress);

  void downloadNewProcess(DownloadApi* api, float progress) override;
  void downloadFinishResponseData(DownloadApi* api, const std::string& data) override;
  void downloadFailedError(DownloadApi* api, const networks::RequestError& error) override;

  // The downloaded bytes.
  std::function<void(const std::string&)> finish;
  // The download failed (the view itself keeps its last progress).
  std::function<void()> failed;
  std::shared_ptr<platform::ui::Label> numberLabel;
  std::shared_ptr<platform::ui::View> bar;
  std::shared_ptr<DownloadApi> download;

 private:
  float progress_ = 0;
};
