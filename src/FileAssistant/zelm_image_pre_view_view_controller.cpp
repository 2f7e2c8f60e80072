#include "FileAssistant/zelm_image_pre_view_view_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "util/StringUtil.h"

using namespace platform::ui;

namespace fileassistant {

ZelmImagePreViewViewController::ZelmImagePreViewViewController(int index) : currentIndex_(index) {}

int ZelmImagePreViewViewController::count() {
  return photoSource_ ? std::max(0, photoSource_->numberOfPhotosForZelmImagePreViewViewController(*this)) : 0;
}

void ZelmImagePreViewViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  view()->backgroundColor = Color::black();
  scroller_ = std::make_shared<ScrollView>(view()->bounds());
  scroller_->tag = 2;
  scroller_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  scroller_->pagingEnabled = true;
  scroller_->showsHorizontalScrollIndicator = false;
  scroller_->showsVerticalScrollIndicator = false;
  scroller_->scrollDelegate = this;
  view()->addSubview(scroller_);
  const int n = count();
  const Rect b = view()->bounds();
  for (int i = 0; i < n; ++i) {
    auto page = std::make_shared<ImageView>(Rect(b.width() * i, 0, b.width(), b.height()));
    page->contentMode = ContentMode::ScaleAspectFit;
    page->autoresizingMask = kFlexibleHeight;
    scroller_->addSubview(page);
    photoViews_.push_back(page);
  }
  scroller_->setContentSize(Size{b.width() * n, b.height()});
  selectBtn_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 44, 44));
  selectBtn_->addTarget([this](Control&) { clickOnSelectBtn(); }, kTouchUpInside, this);
  navigationItem().rightBarButtonItems = {BarButtonItem::withCustomView(selectBtn_)};
  navigationItem().leftBarButtonItems = {BarButtonItem::withTitle(
      StringUtil::getLocalizableString("back"), BarButtonItemStyle::Plain, [this](BarButtonItem&) {
        if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
      })};
  if (n == 0) currentIndex_ = -1;
}

void ZelmImagePreViewViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  gotoImageByIndex(currentIndex_);
}

void ZelmImagePreViewViewController::gotoImageByIndex(int index) {
  const int n = count();
  if (n == 0) {
    currentIndex_ = -1;
    updateTitle();
    return;
  }
  currentIndex_ = std::clamp(index, 0, n - 1);
  if (scroller_) scroller_->setContentOffset(Point{scroller_->frame().width() * currentIndex_, 0});
  for (int i = currentIndex_ - 1; i <= currentIndex_ + 1; ++i) load(i);
  updateTitle();
  updateSelectBtn();
}

void ZelmImagePreViewViewController::load(int index) {
  if (index < 0 || index >= static_cast<int>(photoViews_.size()) || photoViews_[index]->image) return;
  if (auto asset = photoSource_->imagePreViewViewControllerAssetAtIndex(*this, index)) {
    photoViews_[index]->image = asset->fullScreenImage();
  }
}

void ZelmImagePreViewViewController::scrollViewDidEndDecelerating(ScrollView& scroll) {
  if (scroll.tag != 2 || scroll.frame().width() <= 0) return;
  gotoImageByIndex(static_cast<int>(std::lround(scroll.contentOffset().x / scroll.frame().width())));
}

void ZelmImagePreViewViewController::clickOnSelectBtn() {
  if (!photoSource_ || currentIndex_ < 0) return;
  photoSource_->imagePreViewViewControllerDidSelectAtIndex(*this, currentIndex_);
  updateSelectBtn();
}

void ZelmImagePreViewViewController::updateTitle() {
  const int n = count();
  setTitle(n == 0 ? std::string() : std::to_string(currentIndex_ + 1) + " / " + std::to_string(n));
}

void ZelmImagePreViewViewController::updateSelectBtn() {
  if (!selectBtn_ || !photoSource_ || currentIndex_ < 0) return;
  const bool ticked = photoSource_->imagePreViewViewControllerIsSelectedAtIndex(*this, currentIndex_);
  selectBtn_->setImage(Image::pictureNamed(ticked ? "photo_Selection_ok.png" : "photo_Selection.png", Size{30, 30}));
  selectBtn_->accessibilityLabel = ticked ? "ticked" : "not ticked";
}

}  // namespace fileassistant
