/*
 * Pages through the pictures of a photo source and keeps the title, tick button and loaded images
 * in step with the page on screen. Each appearance rebuilds the pages from the source's count,
 * lays them out and then jumps to the current index, in that order. Jumps and finished swipes both
 * end by setting that index, refreshing title and tick, and loading pictures for the pages around
 * it. An index of -1 means no picture is current. Ticks are not stored here: they are read from
 * the source's thumbnails and changed through the source.
 */
#include "FileAssistant/zelm_image_pre_view_view_controller.h"
#include "FileAssistant/pager_container_view.h"
#include "FileAssistant/photo_pager.h"

#include <algorithm>
#include <cmath>

#include "FileAssistant/elc_image_picker_controller.h"
#include "FileAssistant/zelm_asset_table_picker.h"
#include "platform/console_log.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "util/StringUtil.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

namespace fileassistant {

namespace {
// The scroll callbacks compare against this tag, so events of other scroll views are ignored.
constexpr int kPagerTag = 2;
ImagePtr previewTick(bool ticked) {
  return Image::pictureNamed(ticked ? "photo_Selection_ok.png" : "photo_Selection.png", Size{30, 30});
}
}  // namespace

ZelmImagePreViewViewController::ZelmImagePreViewViewController(int index) : current_index_(index) {}

// The scroller is shared and calls back through a plain pointer, so that pointer is cleared in
// case something else keeps the scroller alive longer than this object.
ZelmImagePreViewViewController::~ZelmImagePreViewViewController() {
  Application::shared().networkActivityIndicatorVisible = false;
  photoSource = nullptr;
  if (scroller_) scroller_->scrollDelegate = nullptr;
  PagerContainerView::detach(*this);
}

// A missing source or a negative answer counts as no pictures, so callers need to test only for
// zero.
int ZelmImagePreViewViewController::count() {
  return photoSource ? std::max(0, photoSource->numberOfPhotosForZelmImagePreViewViewController(*this)) : 0;
}

void ZelmImagePreViewViewController::loadView() {
  // The callback can come before viewDidLoad has made the pager; layoutViews returns early in that
  // case.
  setView(PagerContainerView::make([this] { layoutViews(); }));
}

void ZelmImagePreViewViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  automaticallyAdjustsScrollViewInsets = false;
  inner_container_ = std::make_shared<View>(Rect(0, 0, 0, 0));
  scroller_ = pager::makePager(this, kPagerTag);
  inner_container_->addSubview(scroller_);
  view()->addSubview(inner_container_);
}

// The pages leave the scroller while it still exists. Resetting both pointers lets the null tests
// in the other methods turn late calls into no-ops. The tick button is kept and used again on the
// next appearance.
void ZelmImagePreViewViewController::viewDidUnload() {
  destroyViews();
  if (scroller_) scroller_->scrollDelegate = nullptr;
  scroller_.reset();
  inner_container_.reset();
  ViewController::viewDidUnload();
}

void ZelmImagePreViewViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  setTitle(StringUtil::getLocalizableString("chats_talksession_message_photo_preview"));
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { back(); });
  if (!select_btn_) {
    select_btn_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 44, 44));
    select_btn_->addTarget([this](Control&) { clickOnSelectBtn(); }, kTouchUpInside, this);
  }
  // The tick is in the bar only when a source can give the thumbnails it
  // ticks.
  if (photoSource) {
    navigationItem().rightBarButtonItems = {BarButtonItem::withCustomView(select_btn_)};
  } else {
    navigationItem().rightBarButtonItems.clear();
  }
  // Pages must exist and have frames before the jump below can scroll to one and load its picture.
  reloadGallery();
  layoutViews();
  Application::shared().statusBarStyle = StatusBarStyle::BlackOpaque;
  // next() turns -1 into min(-1 + 1, n - 1) = 0, the first picture. Passing -1 to gotoImageByIndex
  // would open the last one instead.
  if (current_index_ == -1) {
    next();
  } else {
    gotoImageByIndex(current_index_, false);
  }
}

void ZelmImagePreViewViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // The picker's send button stays usable under the preview.
  if (auto* picker = dynamic_cast<ELCImagePickerController*>(navigationController())) {
    // In full screen the toolbar was hidden on purpose and stays so.
    if (!is_fullscreen_) picker->setToolbarHidden(false);
  }
}

void ZelmImagePreViewViewController::back() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The old pages go before the count is tested, so a source that has become empty leaves none
// behind.
void ZelmImagePreViewViewController::reloadGallery() {
  destroyViews();
  if (count() < 1 || !scroller_) return;
  buildViews();
}

void ZelmImagePreViewViewController::destroyViews() {
  // The scroller holds its subviews too, so clearing the list alone would leave the pages on
  // screen.
  for (auto& page : photo_views_) page->removeFromSuperview();
  photo_views_.clear();
}

void ZelmImagePreViewViewController::buildViews() {
  const int n = count();
  for (int i = 0; i < n; ++i) {
    auto page = std::make_shared<ELCImagePreView>(Rect(0, 0, 0, 0));
    page->photoDelegate = this;
    pager::addPage(*scroller_, page, i);
    photo_views_.push_back(page);
  }
}

// New page sizes move every page's offset, so the scroller is put back on the current page without
// animation after each layout.
void ZelmImagePreViewViewController::layoutViews() {
  if (!scroller_ || !inner_container_) return;
  pager::layoutPages(*view(), *inner_container_, *scroller_, photo_views_);
  moveScrollerToCurrentIndexWithAnimation(false);
}

void ZelmImagePreViewViewController::moveScrollerToCurrentIndexWithAnimation(bool animated) {
  if (current_index_ < 0 || !scroller_) return;
  pager::scrollToPage(*scroller_, current_index_, animated);
  // Set after the scroll, because moving the scroller can itself report scrollViewDidScroll, which
  // raises the flag. An unanimated jump is over at once and must not leave taps blocked.
  is_scrolling_ = animated;
}

// An index out of range on either side means the last picture: with 5 pictures both -3 and 9 give
// 4. With no pictures the index becomes -1. The index is set first because the title, tick and
// loading steps all read it.
void ZelmImagePreViewViewController::gotoImageByIndex(int index, bool animated) {
  const int n = count();
  if (n == 0) {
    current_index_ = -1;
    updateTitle();
    return;
  }
  current_index_ = index < 0 || index >= n ? n - 1 : index;
  moveScrollerToCurrentIndexWithAnimation(animated);
  updateTitle();
  updateSelectBtn();
  if (!animated) preLoadFullSizeImage();
}

// At the last of 5 pictures, min(4 + 1, 4) stays at 4.
void ZelmImagePreViewViewController::next() {
  const int n = count();
  if (n == 0) {
    current_index_ = -1;
    updateTitle();
    return;
  }
  gotoImageByIndex(std::min(current_index_ + 1, n - 1), false);
}

void ZelmImagePreViewViewController::next(Control&) { platform::Console::log("2112422422255"); }

// Takes the page the pager came to rest on as the current one. The flag is cleared before the
// early returns, so taps work again even if the swipe fell back to the same page; that page also
// keeps its zoom.
void ZelmImagePreViewViewController::scrollingHasEnded() {
  is_scrolling_ = false;
  if (!scroller_) return;
  const std::optional<int> under = pager::pageUnderOffset(*scroller_);
  if (!under) return;
  int index = *under;
  if (index == current_index_) return;
  const int n = count();
  // The offset can point past either end, so the index is held to 0 up to n - 1. If the source has
  // become empty this ends at -1, which the later steps accept as no picture.
  if (index < 0) index = 0;
  if (index >= n) index = n - 1;
  // The page being left goes back to its smallest zoom, so this must run before the index changes.
  resizeImageViewAtIndex(current_index_);
  current_index_ = index;
  updateTitle();
  updateSelectBtn();
  preLoadFullSizeImage();
}

void ZelmImagePreViewViewController::scrollViewDidScroll(ScrollView& scroll) {
  if (scroll.tag == kPagerTag) is_scrolling_ = true;
}

// A drag that will still glide is not finished here; scrollViewDidEndDecelerating ends it, so each
// swipe is settled once.
void ZelmImagePreViewViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView& scroll, bool decelerate) {
  if (scroll.tag == kPagerTag && !decelerate) scrollingHasEnded();
}

void ZelmImagePreViewViewController::scrollViewDidEndDecelerating(ScrollView& scroll) {
  if (scroll.tag == kPagerTag) scrollingHasEnded();
}

void ZelmImagePreViewViewController::updateTitle() {
  const int n = count();
  if (hideTitle) {
    setTitle("");
  } else if (n >= 2) {
    setTitle(pager::positionTitle(current_index_, n, StringUtil::getLocalizableString("/")));
  } else {
    setTitle(StringUtil::getLocalizableString("chats_talksession_message_photo_preview"));
  }
}

// Reads the tick from the grid's own thumbnail, so a change made in the grid shows here. A missing
// thumbnail counts as unticked.
void ZelmImagePreViewViewController::updateSelectBtn() {
  if (!select_btn_ || !photoSource || current_index_ < 0) return;
  ZelmAsset* thumb = photoSource->imagePreViewViewControllerZelmAssetAtIndex(*this, current_index_);
  const bool ticked = thumb && thumb->selected();
  // The same picture goes to all three states, so the mark doesn't change while the button is
  // pressed.
  for (unsigned state : {kStateNormal, kStateHighlighted, kStateSelected}) select_btn_->setImage(previewTick(ticked), state);
  select_btn_->accessibilityLabel = ticked ? "photo_Selection_ok" : "photo_Selection";
}

// The source decides, and the button shows its answer, not the opposite of what it showed before.
// A refused tick therefore stays unticked, as does a preview without a source.
void ZelmImagePreViewViewController::clickOnSelectBtn() {
  if (current_index_ < 0) return;
  bool ticked = false;
  if (photoSource) ticked = photoSource->imagePreViewViewControllerDidSelectAtIndex(*this, current_index_);
  platform::Console::log("isSelect-----------" + std::to_string(ticked ? 1 : 0));
  if (!select_btn_) return;
  for (unsigned state : {kStateNormal, kStateHighlighted, kStateSelected}) select_btn_->setImage(previewTick(ticked), state);
  select_btn_->accessibilityLabel = ticked ? "photo_Selection_ok" : "photo_Selection";
}

void ZelmImagePreViewViewController::selectCurrentImage() { clickOnSelectBtn(); }

void ZelmImagePreViewViewController::preLoadFullSizeImage() {
  for (int index : pager::loadOrder(current_index_, static_cast<int>(photo_views_.size())))
    loadFullsizeImageWithIndex(index);
}

// A page that already has its picture is skipped, which makes repeated preloads cheap. A fetch
// that gave null is tried again the next time, and it still adds its index to the load order.
void ZelmImagePreViewViewController::loadFullsizeImageWithIndex(int index) {
  if (index < 0 || index >= static_cast<int>(photo_views_.size()) || !photoSource) return;
  ImageView& picture = photo_views_[static_cast<size_t>(index)]->imageView();
  if (picture.image) return;
  ZelmAsset* thumb = photoSource->imagePreViewViewControllerZelmAssetAtIndex(*this, index);
  load_order_.push_back(index);
  picture.image = thumb && thumb->asset() && thumb->asset()->asset ? thumb->asset()->asset->fullScreenImage() : nullptr;
}

void ZelmImagePreViewViewController::resizeImageViewAtIndex(int index) {
  if (index >= 0 && index < static_cast<int>(photo_views_.size())) photo_views_[static_cast<size_t>(index)]->resetZoom();
}

// Later pages move down by one: after page 2 of 0 to 4 is removed, the old page 3 is page 2. The
// page is erased before the layout so that the gap closes. The title takes its total from the
// photo source, not from the pages left here.
void ZelmImagePreViewViewController::removeImageAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(photo_views_.size())) return;
  photo_views_[static_cast<size_t>(index)]->removeFromSuperview();
  photo_views_.erase(photo_views_.begin() + index);
  layoutViews();
  updateTitle();
  updateSelectBtn();
}

void ZelmImagePreViewViewController::enableApp() { Application::shared().endIgnoringInteractionEvents(); }
void ZelmImagePreViewViewController::disableApp() { Application::shared().beginIgnoringInteractionEvents(); }

void ZelmImagePreViewViewController::resetImageViewZoomLevels() {
  for (auto& page : photo_views_) page->resetZoom();
}

void ZelmImagePreViewViewController::willRotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation,
                                                                      double duration) {
  resetImageViewZoomLevels();
  ViewController::willRotateToInterfaceOrientation(orientation, duration);
}

// A tap during a swipe is ignored, so the bars don't jump while the pages move.
void ZelmImagePreViewViewController::didTapELCImagePreView(ELCImagePreView&) {
  if (is_scrolling_) return;
  if (is_fullscreen_) {
    exitFullscreen();
  } else {
    enterFullscreen();
  }
}

// The flag is also read by viewDidAppear, which would otherwise bring the toolbar back. Only the
// picker has that toolbar, so any other navigation controller just loses its bar.
void ZelmImagePreViewViewController::enterFullscreen() {
  is_fullscreen_ = true;
  Application::shared().statusBarHidden = true;
  if (auto* nav = navigationController()) {
    nav->setNavigationBarHidden(true, false);
    if (auto* picker = dynamic_cast<ELCImagePickerController*>(nav)) picker->setToolbarHidden(true);
  }
}

// Undoes each step of enterFullscreen; a bar hidden there has to be shown again here.
void ZelmImagePreViewViewController::exitFullscreen() {
  is_fullscreen_ = false;
  Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) {
    nav->setNavigationBarHidden(false, false);
    if (auto* picker = dynamic_cast<ELCImagePickerController*>(nav)) picker->setToolbarHidden(false);
  }
}

// Frees every picture but the one on screen. The emptied pages are filled again by a later
// preload, which loads wherever the image is null.
void ZelmImagePreViewViewController::didReceiveMemoryWarning() {
  platform::Console::log("[TrevikViewController] didReceiveMemoryWarning! clearing out cached images...");
  for (size_t i = 0; i < photo_views_.size(); ++i) {
    if (static_cast<int>(i) != current_index_) photo_views_[i]->imageView().image = nullptr;
  }
  ViewController::didReceiveMemoryWarning();
}

}  // namespace fileassistant
