/*
 * Builds a document row and switches its right side between a download button and a status text.
 * The two share the same area and are toggled as a pair, so showing one hides the other. Whoever
 * holds the row as a networks::DownloadCell moves the bar and reports the outcome, while taps and
 * failures go out to the page through onDownload and onFailed. The row does not know which
 * document it shows, so a page that reuses one has to refill it.
 */
#include "office/documents/file_info_cell.h"

#include "platform/ui/image.h"
#include "shell/hud.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;
}  // namespace

FileInfoCell::FileInfoCell()
    : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kReuseIdentifier) {
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  typeIcon = std::make_shared<platform::ui::ImageView>();
  typeIcon->image = platform::ui::Image::pictureNamed("oa_file_icon");
  typeIcon->accessibilityLabel = "oa_file_icon";
  fileNameLab = std::make_shared<platform::ui::Label>();
  fileNameLab->font = platform::ui::Font::systemFont(15);
  fileNameLab->textColor = Color::rgb255(0x54, 0x5c, 0x69);
  SearchLab = std::make_shared<QZRTLabel>();
  SearchLab->setLineBreakMode(4);  // truncates at the tail
  // SearchLab has the same frame as fileNameLab, so a page that shows it must hide the other.
  SearchLab->hidden = true;
  lastRefreshlab = std::make_shared<platform::ui::Label>();
  lastRefreshlab->font = platform::ui::Font::systemFont(12);
  lastRefreshlab->textColor = Color::rgb255(160, 165, 174);
  createTimeLab = std::make_shared<platform::ui::Label>();
  createTimeLab->font = platform::ui::Font::systemFont(12);
  createTimeLab->textColor = Color::rgb255(160, 165, 174);
  arrowIcon = std::make_shared<platform::ui::ImageView>();
  arrowIcon->hidden = true;
  downStatusIcon = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom);
  downStatusIcon->setImage(platform::ui::Image::pictureNamed("download1"));
  downStatusIcon->accessibilityLabel = "下载";
  // The handler reads onDownload at the moment of the tap, so a page can set or replace it after
  // construction.
  downStatusIcon->addTarget(
      [this](platform::ui::Control&) {
        if (onDownload) onDownload(*this);
      },
      platform::ui::kTouchUpInside, this);
  downStatusLab = std::make_shared<platform::ui::Label>();
  downStatusLab->font = platform::ui::Font::systemFont(12);
  downStatusLab->textColor = Color::rgb255(48, 145, 49);
  downStatusLab->hidden = true;
  progressView = std::make_shared<platform::ui::View>();
  progressView->backgroundColor = Color::rgb255(48, 145, 49);
  for (auto v : std::initializer_list<std::shared_ptr<platform::ui::View>>{
           typeIcon, fileNameLab, SearchLab, lastRefreshlab, createTimeLab, arrowIcon, downStatusIcon, downStatusLab, progressView}) {
    contentView().addSubview(v);
  }
}

void FileInfoCell::showDownloadIcon() {
  // Returning here touches neither view, so both stay as the page left them.
  if (!showsStatus) return;
  downStatusIcon->hidden = false;
  downStatusLab->hidden = true;
}

void FileInfoCell::showDownloading() {
  downStatusIcon->hidden = true;
  downStatusLab->hidden = false;
  downStatusLab->text = "下载中";
}

// A bar at y 63 that is 2 points high fills the bottom edge of a 65-point row; width 0 makes it
// disappear.
void FileInfoCell::setProgressFrame(double x, double width) { progressView->setFrame(Rect(x, 63, width, 2)); }

double FileInfoCell::progressWidth() const { return progressView->frame().size.width; }

void FileInfoCell::showDownloadedStatus(const std::string& text) {
  downStatusIcon->hidden = true;
  downStatusLab->hidden = false;
  downStatusLab->text = text;
}

void FileInfoCell::showDownloadFailed() {
  setProgressFrame(0, 0);
  showDownloadIcon();
  // Runs last, so the callback finds the row already reset and its changes are not overwritten.
  if (onFailed) onFailed(*this);
}

void FileInfoCell::showDownloadNotSaved() {
  setProgressFrame(0, 0);
  showDownloadIcon();
  // The warning is shown here and onFailed is not called, so the page's own failure message does
  // not appear as well.
  shell::Hud::showWarningWithText("文档保存失败");
}

// No frame is set for progressView, so a layout pass during a download keeps the bar's width.
void FileInfoCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width;
  typeIcon->setFrame(Rect(12, 14, 36, 36));
  fileNameLab->setFrame(Rect(58, 10, w - 130, 22));
  SearchLab->setFrame(Rect(58, 10, w - 130, 22));
  // The two lower labels share w - 130 points, the left one getting 40 more. At w = 320 the left
  // runs from 58 to 173 and the right from 173 to 248.
  lastRefreshlab->setFrame(Rect(58, 36, (w - 130) / 2 + 20, 18));
  createTimeLab->setFrame(Rect(58 + (w - 130) / 2 + 20, 36, (w - 130) / 2 - 20, 18));
  downStatusIcon->setFrame(Rect(w - 60, 12, 44, 40));
  downStatusLab->setFrame(Rect(w - 64, 22, 56, 20));
}
