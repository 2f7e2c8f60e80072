// One shared document in a list: its title, who shared it, its date, and a
// status icon that downloads its package, replaced by "下载中" or
// "已下载", with the download's progress bar.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "NetWorks/transfer/download_manager.h"
#include "Utils/controls/rt_label.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class FileInfoCell : public platform::ui::TableViewCell, public networks::DownloadCell {
 public:
  static constexpr const char* kReuseIdentifier = "fileCell";
  static constexpr double kRowHeight = 65;
  FileInfoCell();
  static std::shared_ptr<FileInfoCell> loadFromXib() { return std::make_shared<FileInfoCell>(); }

  // The row's download state: downloaded, or the icon that starts one.
  void showDownloadIcon();
  void showDownloading();

  void setProgressFrame(double x, double width) override;
  double progressWidth() const override;
  void showDownloadedStatus(const std::string& text) override;
  void setIsDownloading(bool downloading) override { isDownloading = downloading; }
  void showDownloadFailed() override;
  // The package came but could not be written: the row is as before the
  // download, and a warning says the document was not saved.
  void showDownloadNotSaved() override;

  void layoutSubviews() override;

  std::shared_ptr<platform::ui::Label> fileNameLab;
  // The title with the searched keyword marked (search results only; hidden
  // elsewhere).
  std::shared_ptr<QZRTLabel> SearchLab;
  std::shared_ptr<platform::ui::Label> lastRefreshlab;
  std::shared_ptr<platform::ui::Label> createTimeLab;
  std::shared_ptr<platform::ui::ImageView> typeIcon;
  std::shared_ptr<platform::ui::ImageView> arrowIcon;
  std::shared_ptr<platform::ui::Button> downStatusIcon;
  std::shared_ptr<platform::ui::Label> downStatusLab;
  std::shared_ptr<platform::ui::View> progressView;
  bool isDownloading = false;
  // False where the page hides the status icon and label (the document
  // picker): a failed download then leaves them hidden.
  bool showsStatus = true;
  // A tap on the status icon; a failed download.
  std::function<void(FileInfoCell&)> onDownload;
  std::function<void(FileInfoCell&)> onFailed;
};
