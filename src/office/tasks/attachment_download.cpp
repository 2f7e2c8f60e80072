/*
 * Ties a download view and an alert together through callbacks: the view's finish and failed
 * handlers close the alert, and the alert's completion cancels an unfinished download. The call
 * returns once the alert is shown; the result comes through saved or a warning.
 */
#include "office/tasks/attachment_download.h"

#include <memory>

#include "office/tasks/task_download_progress_view.h"
#include "platform/atomic_file.h"
#include "platform/ui/alert_view.h"
#include "shell/hud.h"

namespace office {

bool downloadAttachmentWithProgress(const std::string& url, const std::filesystem::path& local,
                                    std::function<void()> saved) {
  auto progress = TaskDownloadProgressView::initWithDownloadURL(url);
  if (!progress) {
    shell::Hud::showWarningWithText("附件地址不可用");
    return false;
  }
  auto alert = platform::ui::AlertView::make("正在下载附件,请稍后!", "", nullptr, "取消");
  alert->contentView = progress;
  // Weak, because the alert holds the progress view, whose handlers hold this closure; a strong
  // pointer would close a cycle and keep both alive.
  std::weak_ptr<platform::ui::AlertView> weakAlert = alert;
  auto close = [weakAlert] {
    if (auto a = weakAlert.lock()) {
      // Cleared before the dismissal, so that closing from here does not run the cancelling
      // handler.
      a->completion = nullptr;
      if (a->isVisible()) a->dismissWithClickedButtonIndex(0, false);
    }
  };
  progress->finish = [local, saved, close](const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(local.parent_path(), ec);
    const bool written = platform::writeFileAtomically(local, bytes);
    close();
    if (written && std::filesystem::exists(local, ec)) {
      if (saved) saved();
    } else {
      // Nothing opens; a later tap downloads again.
      shell::Hud::showWarningWithText("附件保存失败");
    }
  };
  progress->failed = [close] {
    close();
    shell::Hud::showWarningWithText("附件下载失败");
  };
  // Closing the alert before the end stops the download.
  alert->completion = [progress](int) {
    if (progress->progress() < 1) progress->cancelDownload();
  };
  alert->show();
  return true;
}

}  // namespace office
