// One picture of the picture viewer. The page form zooms (1x to 3x, a
// double tap on a point, a single tap reported half a second later) and,
// while the full size downloads, shows the thumbnail with an activity
// indicator, a progress bar and the text "正在下载12.50K/1.50M". The grid form
// is a fixed framed cell with an invisible button over it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "FileAssistant/zooming_photo_page.h"

namespace platform::ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class ProgressView;
}  // namespace platform::ui

namespace fileassistant {

class TrevikPhotoView;

class TrevikPhotoViewDelegate {
 public:
  virtual ~TrevikPhotoViewDelegate() = default;
  virtual void didTapPhotoView(TrevikPhotoView& view) = 0;
};

// The progress text of a download: "正在下载%@/%@" with display sizes.
std::string downloadProgressText(int64_t received, int64_t expected);
// A label as the receiver of a transfer's progress (0 to 1): "42%".
void setProgressOfLabel(platform::ui::Label& label, double progress);

class TrevikPhotoView : public ZoomingPhotoPage {
 public:
  static constexpr const char* kRestingProgressText = "正在下载0k/0k";

  // The page form.
  explicit TrevikPhotoView(platform::ui::Rect frame);
  // The grid form: a tap anywhere runs the action.
  TrevikPhotoView(platform::ui::Rect frame, std::function<void(TrevikPhotoView&)> action);
  ~TrevikPhotoView() override;

  TrevikPhotoViewDelegate* photoDelegate = nullptr;  // not owned
  platform::ui::ImageView& nailImageView() const { return *nail_image_view_; }
  platform::ui::Button* button() const { return button_.get(); }
  platform::ui::ActivityIndicatorView* activity() const { return activity_.get(); }
  platform::ui::ProgressView& progressView() const { return *progress_view_; }
  platform::ui::Label& progressLab() const { return *progress_lab_; }
  int32_t expectedContentLength = 0;
  int32_t currentContentLength = 0;

  void showProgrossView();
  void hideProgrossView();
  void showNailImageView();
  void hideNailImageView();
  void setFullsizeImageViewFrame();
  void setThumbnailImageViewFrame();
  void killActivityIndicator();
  // Black at 0.4 opacity of the rectangle's size; none for an empty one.
  static platform::ui::ImagePtr createHighlightImageWithFrame(platform::ui::Rect rect);

 protected:
  void pageTapped() override;
  void layoutPageParts(platform::ui::Size size) override;

 private:
  void addDownloadProgressView();

  std::shared_ptr<platform::ui::ImageView> nail_image_view_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> activity_;
  std::shared_ptr<platform::ui::Button> button_;
  std::shared_ptr<platform::ui::ProgressView> progress_view_;
  std::shared_ptr<platform::ui::Label> progress_lab_;
};

}  // namespace fileassistant
