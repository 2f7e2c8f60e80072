/*
 * Keeps a row of thumbnails in step with three parallel vectors: picture, path and image view
 * share one index, which is also the thumbnail's tag. Adding appends to all three, deleting erases
 * from all three and renumbers the tags, and the tap handlers read the tag at tap time. Edit mode
 * lays an overlay on each thumbnail. The viewer is built anew from the pictures at each opening
 * and reports paging back to the strip as its scroll delegate.
 */
#include "Utils/custom_scroll_view.h"

#include <cstdio>

#include "platform/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

using platform::ui::Rect;

CustomScrollView::CustomScrollView(Rect frame) : ScrollView(frame) {}

CustomScrollView::~CustomScrollView() {
  // The host view can keep the viewer after the strip has gone, and the viewer's delegate is a
  // plain pointer to the strip.
  if (viewer_) viewer_->scrollDelegate = nullptr;
}

// 1536 gives "1.5KB", 1048575 rounds to "1024.0KB" and 1048576 gives "1.0MB". Zero and negative
// sizes also give "1KB".
std::string CustomScrollView::getSizeStr(int64_t bytes) {
  char buf[32];
  if (bytes < 1024) return "1KB";
  if (bytes < 1048576) {
    std::snprintf(buf, sizeof buf, "%.1fKB", static_cast<double>(bytes) / 1024);
  } else {
    std::snprintf(buf, sizeof buf, "%.1fMB", static_cast<double>(bytes) / 1048576);
  }
  return buf;
}

void CustomScrollView::addImagePathWithBigImageView(const std::string& path, bool bigImageView) {
  platform::ui::ImagePtr image = platform::ui::Image::fromFile(path);
  if (!image) return;  // an unreadable file is skipped
  images_.push_back(image);
  _imagePaths.push_back(path);
  auto thumb = std::make_shared<platform::ui::ImageView>(Rect(_beginX, 10, kThumbPoints, kThumbPoints));
  thumb->image = image;
  // _count equals the size of the vectors, so this is the thumbnail's index until deleteAt
  // renumbers it.
  thumb->tag = _count;
  thumb->cornerRadius = 5;
  thumb->clipsToBounds = true;
  thumb->userInteractionEnabled = true;
  thumb->accessibilityLabel = "picture";
  if (bigImageView) {
    // The strip owns the thumbnail, which owns this handler, so strong references would form a
    // cycle. The strip itself must be held by a shared_ptr, or the lock fails and taps do nothing.
    std::weak_ptr<View> weakSelf = weak_from_this();
    std::weak_ptr<View> weakThumb = thumb;
    thumb->addGestureRecognizer(
        std::make_shared<platform::ui::TapGestureRecognizer>([weakSelf, weakThumb](platform::ui::GestureRecognizer&) {
          auto self = std::static_pointer_cast<CustomScrollView>(weakSelf.lock());
          auto t = weakThumb.lock();
          if (self && t && !self->is_edit_) self->openViewer(t->tag);
        }));
  }
  // The first thumbnail covers 25 to 115 and the next starts at 125, so the content width of 125
  // leaves a 10-point margin on the right.
  _beginX += kStepPoints;
  setContentSize({_beginX, frame().size.height});
  addSubview(thumb);
  _addImageViewArray.push_back(thumb);
  // A picture added during editing gets its overlay at once. This comes after the vectors have
  // grown, since addOverlay looks the picture up by index.
  if (is_edit_) addOverlay(*thumb, _addImageViewArray.size() - 1);
  ++_count;
}

void CustomScrollView::addOverlay(platform::ui::ImageView& thumb, size_t index) {
  // Entering edit mode twice must not stack overlays. A result equal to the thumbnail is no
  // overlay but the thumbnail itself, whose index tag can reach 7001.
  if (thumb.viewWithTag(kOverlayTag) && thumb.viewWithTag(kOverlayTag) != &thumb) return;
  const Rect t = thumb.frame();
  auto overlay = std::make_shared<View>(Rect(0, 0, t.size.width, t.size.height));
  overlay->tag = kOverlayTag;
  auto size = std::make_shared<platform::ui::Label>(Rect(0, t.size.height - 20, t.size.width, 20));
  size->backgroundColor = platform::ui::Color::black(0.5);
  size->textColor = platform::ui::Color::white();
  size->textAlignment = platform::ui::TextAlignment::Center;
  // The size shown is that of the picture encoded again as JPEG at full quality, not that of the
  // file on disk. A failed encoding counts as 0 and shows "1KB".
  const std::optional<std::string> jpeg = images_.at(index)->jpegData(1.0);
  size->text = getSizeStr(jpeg ? static_cast<int64_t>(jpeg->size()) : 0);
  overlay->addSubview(size);
  auto remove = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(70, 5, 15, 15));
  remove->setImage(platform::ui::Image::pictureNamed("delete", {15, 15}));
  remove->accessibilityLabel = "delete";
  std::weak_ptr<View> weakSelf = weak_from_this();
  std::weak_ptr<View> weakThumb = thumb.shared_from_this();
  remove->addTarget(
      [weakSelf, weakThumb](platform::ui::Control&) {
        auto self = std::static_pointer_cast<CustomScrollView>(weakSelf.lock());
        // Besides giving the current index, this reference keeps the thumbnail, and with it the
        // tapped button, alive while deleteAt drops it.
        auto t = weakThumb.lock();
        if (self && t) self->deleteAt(static_cast<size_t>(t->tag));
      },
      platform::ui::kTouchUpInside);
  overlay->addSubview(remove);
  thumb.addSubview(overlay);
}

void CustomScrollView::setIsEdit(bool edit) {
  is_edit_ = edit;
  for (size_t i = 0; i < _addImageViewArray.size(); ++i) {
    platform::ui::ImageView& thumb = *_addImageViewArray[i];
    if (edit) {
      addOverlay(thumb, i);
    } else if (View* overlay = thumb.viewWithTag(kOverlayTag); overlay && overlay != &thumb) {
      overlay->removeFromSuperview();
    }
  }
}

// Removes one entry everywhere and closes the gap. An index past the end is ignored.
void CustomScrollView::deleteAt(size_t index) {
  if (index >= _addImageViewArray.size()) return;
  _addImageViewArray[index]->removeFromSuperview();
  images_.erase(images_.begin() + static_cast<std::ptrdiff_t>(index));
  // The block gets a copy of the path before the entry is erased. At that moment images() is
  // already one shorter, while thumbnails() is not.
  const std::string path = _imagePaths[index];
  if (deleteImagePath) deleteImagePath(path);
  _imagePaths.erase(_imagePaths.begin() + static_cast<std::ptrdiff_t>(index));
  _addImageViewArray.erase(_addImageViewArray.begin() + static_cast<std::ptrdiff_t>(index));
  // The animation holds its own references to the thumbnails that move, so later changes to the
  // vector do not affect it.
  std::vector<std::shared_ptr<platform::ui::ImageView>> later(
      _addImageViewArray.begin() + static_cast<std::ptrdiff_t>(index), _addImageViewArray.end());
  // With four pictures, deleting index 1 turns tags 2 and 3 into 1 and 2. Without this, later taps
  // would open or delete the wrong picture.
  for (size_t i = index; i < _addImageViewArray.size(); ++i) _addImageViewArray[i]->tag = static_cast<int>(i);
  platform::ui::animateWithDuration(kSlideSeconds, [later] {
    for (const auto& t : later) {
      Rect f = t->frame();
      f.origin.x -= kStepPoints;
      t->setFrame(f);
    }
  });
  const double width =
      _addImageViewArray.empty() ? kStepPoints : _addImageViewArray.back()->frame().origin.x + kStepPoints;
  setContentSize({width, frame().size.height});
  // The next free place moves back one step, from 325 to 225 when one of three goes, so a new
  // picture follows the last one directly.
  _beginX -= kStepPoints;
  --_count;
}

void CustomScrollView::openViewer(int index) {
  // The viewer goes into the strip's third ancestor, so the strip must sit at least that deep. The
  // check precedes hiding the navigation bar, which would otherwise stay hidden with no viewer to
  // close.
  View* host = superview() && superview()->superview() ? superview()->superview()->superview() : nullptr;
  if (!host || images_.empty()) return;
  if (navigator) navigator->setNavigationBarHidden(true);
  const platform::ui::Size screen = platform::ui::Screen::size();
  viewer_ = std::make_shared<platform::ui::ScrollView>(Rect(0, 0, screen.width, screen.height));
  viewer_->backgroundColor = platform::ui::Color::black();
  viewer_->pagingEnabled = true;
  viewer_->scrollDelegate = this;
  std::weak_ptr<View> weakSelf = weak_from_this();
  for (size_t i = 0; i < images_.size(); ++i) {
    auto page = std::make_shared<platform::ui::ImageView>(
        Rect(screen.width * static_cast<double>(i), 0, screen.width, screen.height));
    page->image = images_[i];
    page->contentMode = platform::ui::ContentMode::ScaleAspectFit;
    page->userInteractionEnabled = true;
    page->accessibilityLabel = "picture " + std::to_string(i + 1);
    page->addGestureRecognizer(std::make_shared<platform::ui::TapGestureRecognizer>([weakSelf](platform::ui::GestureRecognizer&) {
      if (auto self = std::static_pointer_cast<CustomScrollView>(weakSelf.lock())) self->closeViewer();
    }));
    viewer_->addSubview(page);
  }
  viewer_->setContentSize({screen.width * static_cast<double>(images_.size()), screen.height});
  // Opens at the tapped picture: index 2 on a 375-point screen starts at offset 750.
  viewer_->setContentOffset({screen.width * index, 0});
  host->addSubview(viewer_);
  // A sibling of the viewer rather than a child, so it stays in place while the pages scroll, and
  // it is added last to lie on top.
  _pageControl = std::make_shared<platform::ui::PageControl>(Rect(0, screen.height - 44, screen.width, 20));
  _pageControl->setNumberOfPages(static_cast<int>(images_.size()));
  _pageControl->setCurrentPage(index);
  host->addSubview(_pageControl);
}

void CustomScrollView::closeViewer() {
  if (navigator) navigator->setNavigationBarHidden(false);
  if (viewer_) {
    viewer_->scrollDelegate = nullptr;
    viewer_->removeFromSuperview();
  }
  if (_pageControl) _pageControl->removeFromSuperview();
  // The viewer's own tap closes it: it goes once that tap has been handled.
  std::shared_ptr<platform::ui::ScrollView> closing = std::move(viewer_);
  // The empty task exists for its capture, which holds the viewer until the main loop has run it.
  // viewer_ is already null here, so viewer() reports it closed.
  platform::RunLoop::main().post([closing] {});
}

void CustomScrollView::scrollViewDidEndDecelerating(platform::ui::ScrollView& sv) {
  if (!_pageControl) return;
  const double width = platform::ui::Screen::size().width;
  // At rest the offset is a whole number of pages: 750 / 375 gives page 2.
  _pageControl->setCurrentPage(static_cast<int>(sv.contentOffset().x / width));
}
