/*
 * Builds one view class in two forms on top of a zooming page. The page constructor makes the
 * thumbnail, spinner, progress bar and progress text, and the grid constructor runs it first, then
 * switches zooming and scrolling off and lays a button over everything. The view loads nothing
 * itself: its owner sets the images and texts and calls the show and hide methods as a download
 * goes on. layoutPageParts() places the parts again for each new size.
 */
#include "FileAssistant/trevik_photo_view.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/simple_controls.h"
#include "util/StringUtil.h"

using namespace platform::ui;

namespace fileassistant {

std::string downloadProgressText(int64_t received, int64_t expected) {
  return "正在下载" + StringUtil::getDisplayFileSize(received) + "/" + StringUtil::getDisplayFileSize(expected);
}

void setProgressOfLabel(Label& label, double progress) {
  // The cast cuts the fraction off, so 0.429 gives 42% and 100% appears only at a full 1.0.
  label.text = std::to_string(static_cast<int>(progress * 100)) + "%";
}

TrevikPhotoView::TrevikPhotoView(Rect frame) : ZoomingPhotoPage(frame) {
  nail_image_view_ = std::make_shared<ImageView>(Rect(0, 0, 100, 120));
  nail_image_view_->contentMode = ContentMode::ScaleAspectFit;
  nail_image_view_->backgroundColor = Color::clear();
  nail_image_view_->hidden = true;
  addSubview(nail_image_view_);
  activity_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::White);
  nail_image_view_->addSubview(activity_);
  addDownloadProgressView();
  layoutPageParts(frame.size);
}

TrevikPhotoView::TrevikPhotoView(Rect frame, std::function<void(TrevikPhotoView&)> action) : TrevikPhotoView(frame) {
  imageView().contentMode = ContentMode::ScaleAspectFill;
  minimumZoomScale = 1.0;
  maximumZoomScale = 1.0;
  userInteractionEnabled = true;
  scrollEnabled = false;
  button_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 0, 0));
  button_->backgroundColor = Color::clear();
  button_->addTarget([this, action](Control&) { if (action) action(*this); }, kTouchUpInside, this);
  addSubview(button_);
  borderWidth = 1.0;
  borderColor = Color::black(0.25);
  // The page constructor's layout ran before the button existed, so a second pass is needed to
  // give it its size.
  layoutPageParts(frame.size);
}

TrevikPhotoView::~TrevikPhotoView() = default;

void TrevikPhotoView::addDownloadProgressView() {
  progress_view_ = std::make_shared<ProgressView>(Rect(0, 0, 200, 100));
  progress_view_->setProgress(0);
  progress_view_->hidden = true;
  progress_view_->progressTintColor = Color::rgb255(41, 163, 230);
  progress_view_->trackTintColor = Color::white();
  addSubview(progress_view_);
  progress_lab_ = std::make_shared<Label>(Rect(0, 0, 200, 20));
  progress_lab_->backgroundColor = Color::clear();
  progress_lab_->textColor = Color::white();
  progress_lab_->hidden = true;
  progress_lab_->text = kRestingProgressText;
  progress_lab_->font = Font::systemFont(12);
  progress_lab_->textAlignment = TextAlignment::Center;
  addSubview(progress_lab_);
}

void TrevikPhotoView::layoutPageParts(Size size) {
  // Without the progress bar the page's parts aren't built yet and there is nothing to place.
  if (!progress_view_) return;
  const double w = size.width, h = size.height;
  progress_view_->setCenter(Point{w * 0.5, h * 0.5});
  progress_lab_->setCenter(Point{w * 0.5, h * 0.5 - 20});
  // On a 320x480 page the bar is centred at y 240, the text at 220 and the 120 high thumbnail at
  // 130, so it spans 70 to 190 and stays clear of the text.
  nail_image_view_->setCenter(Point{w * 0.5, h * 0.5 - 110});
  if (activity_) {
    const Rect n = nail_image_view_->frame();
    activity_->setCenter(Point{n.width() * 0.5, n.height() * 0.5});
  }
  if (button_) {
    button_->setFrame(Rect(0, 0, w, h));
    // The picture is drawn at the button's size, so each layout makes a new one; an empty size
    // gives none.
    button_->setBackgroundImage(createHighlightImageWithFrame(Rect(0, 0, w, h)), kStateHighlighted);
  }
}

void TrevikPhotoView::showProgrossView() {
  progress_view_->hidden = false;
  progress_lab_->hidden = false;
  nail_image_view_->hidden = false;
}

void TrevikPhotoView::hideProgrossView() {
  // The thumbnail stays as it is, although showProgrossView() unhides it; hideNailImageView() ends
  // that part.
  progress_view_->hidden = true;
  progress_lab_->hidden = true;
  progress_view_->setProgress(0);
  progress_lab_->text = kRestingProgressText;
}

void TrevikPhotoView::showNailImageView() { nail_image_view_->hidden = false; }

void TrevikPhotoView::hideNailImageView() {
  nail_image_view_->image = nullptr;
  nail_image_view_->hidden = true;
}

void TrevikPhotoView::setFullsizeImageViewFrame() {
  imageView().setFrame(Rect(0, 0, frame().width(), frame().height()));
}

void TrevikPhotoView::setThumbnailImageViewFrame() {
  imageView().setFrame(Rect(0, 0, 200, 260));
  imageView().setCenter(Point{160, 200});
}

void TrevikPhotoView::killActivityIndicator() {
  if (!activity_) return;
  activity_->stopAnimating();
  activity_->removeFromSuperview();
  // From here on activity() returns null, so callers must test it.
  activity_.reset();
}

ImagePtr TrevikPhotoView::createHighlightImageWithFrame(Rect rect) {
  if (rect.width() <= 0 || rect.height() <= 0) return nullptr;
  return Image::filled(Color::black(0.4), rect.size);
}

void TrevikPhotoView::pageTapped() {
  if (photoDelegate) photoDelegate->didTapPhotoView(*this);
}

}  // namespace fileassistant
