/*
 * Runs the picture viewer: a pager of zoomable pages, a grid of thumbnails and one loader per
 * picture. Pages, grid cells and loaders are matched by picture index, and a loader's tag carries
 * that index back in its notices. Paging settles current_index_, then preLoadFullSizeImage() shows
 * cached pictures and starts a load only for the current one; the loader's notices fill that page.
 * Pages are built by reloadGallery() and get their frames from layoutViews(). Counts, captions and
 * sources come from source_, which is asked anew at each need. The bar button saves the shown
 * picture or moves the waiting one into place as a chat background.
 */
#include "FileAssistant/trevik_view_controller.h"
#include "FileAssistant/pager_container_view.h"
#include "FileAssistant/photo_pager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/run_loop.h"
#include "platform/user_defaults.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/bars.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/view_transition.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/safe_path.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace fileassistant {

namespace {

// The scroll callbacks page only for a view with this tag; other scroll views are ignored there.
constexpr int kViewerPagerTag = 2;
constexpr double kThumbSide = 75;
// The side of 75 plus a gap of 4 between cells.
constexpr double kThumbStep = 79;

std::string viewerText(const std::string& key) { return StringUtil::getLocalizableString(key); }

void showViewerAlert(const std::string& title) {
  AlertView::make(title, "", nullptr, viewerText("confirm"))->show();
}

}  // namespace

TrevikViewController::TrevikViewController(TrevikViewControllerDelegate* source, int currentIndex)
    : source_(source), current_index_(currentIndex), starting_index_(currentIndex) {
  char id[32];
  std::snprintf(id, sizeof id, "%p", static_cast<const void*>(this));
  gallery_id_ = id;
}

TrevikViewController::TrevikViewController(TrevikViewControllerDelegate* source,
                                           std::vector<BarButtonItemPtr> barItems)
    : TrevikViewController(source, 0) {
  bar_items_ = std::move(barItems);
}

TrevikViewController::~TrevikViewController() {
  for (auto& [index, loader] : photo_loaders_) {
    // The loaders hold a plain pointer to this viewer, so it's cleared before the viewer goes;
    // unloading then stops what still runs.
    loader->delegate = nullptr;
    loader->unloadThumbnail();
    loader->unloadFullsize();
  }
  Application::shared().networkActivityIndicatorVisible = false;
  gallery_id_.clear();
  source_ = nullptr;
  // The scroller may outlive this object through its superview, so it must not keep the pointer
  // either.
  if (scroller_) scroller_->scrollDelegate = nullptr;
  PagerContainerView::detach(*this);
}

int TrevikViewController::numberOfPhotos() {
  // A missing source or a negative answer counts as no pictures, so callers may loop up to the
  // result without a test.
  return source_ ? std::max(0, source_->numberOfPhotosForPhotoGallery(*this)) : 0;
}

// Makes the fixed parts with empty frames. The pages follow in buildViews(), and layoutViews()
// gives everything its size once the container has one.
void TrevikViewController::loadView() {
  setView(PagerContainerView::make([this] { layoutViews(); }));
  inner_container_ = std::make_shared<View>(Rect(0, 0, 0, 0));
  scroller_ = pager::makePager(this, kViewerPagerTag);
  caption_container_ = std::make_shared<View>(Rect(0, 0, 0, 0));
  caption_container_->backgroundColor = Color::black(0.35);
  caption_container_->hidden = true;
  caption_container_->userInteractionEnabled = false;
  caption_ = std::make_shared<Label>(Rect(0, 0, 0, 0));
  caption_->font = Font::systemFont(14);
  caption_->textColor = Color::white();
  caption_->backgroundColor = Color::clear();
  caption_->textAlignment = TextAlignment::Center;
  caption_->shadowColor = Color::black();
  caption_->shadowOffset = Size{1, 1};
  caption_container_->addSubview(caption_);
  thumbs_view_ = std::make_shared<ScrollView>(Rect(0, 0, 0, 0));
  thumbs_view_->backgroundColor = Color::white();
  thumbs_view_->hidden = true;
  thumbs_view_->contentInset = EdgeInsets{4, 4, 4, 4};
  // The toolbar with its arrows is built but stays hidden: the pager pages.
  toolbar_ = std::make_shared<Toolbar>();
  toolbar_->hidden = true;
  toolbar_->addSubview(caption_container_);
  // The arrows go before the caller's items (once, however often the view
  // is built).
  std::erase(bar_items_, prev_button_);
  std::erase(bar_items_, next_button_);
  ImagePtr left = Image::pictureNamed("photo-gallery-left.png");
  prev_button_ = BarButtonItem::withImage(left, BarButtonItemStyle::Plain, [this](BarButtonItem&) { previous(); });
  next_button_ = BarButtonItem::withImage(Image::pictureNamed("photo-gallery-right.png"), BarButtonItemStyle::Plain,
                                          [this](BarButtonItem&) { next(); });
  // Zero when the picture is missing; layoutViews() takes half of this off each item's width.
  prev_next_button_size_ = left ? left->size().width : 0;
  bar_items_.insert(bar_items_.begin(), {prev_button_, next_button_});
  toolbar_->items = bar_items_;
  inner_container_->addSubview(scroller_);
  inner_container_->addSubview(toolbar_);
  view()->addSubview(inner_container_);
  view()->addSubview(thumbs_view_);
}

void TrevikViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  automaticallyAdjustsScrollViewInsets = false;
  reloadGallery();
}

// Needed whenever the pictures may have changed: loaders are found by index, and an old one would
// bring the wrong picture to a new page.
void TrevikViewController::dropPhotoLoaders() {
  for (auto& [index, loader] : photo_loaders_) {
    loader->delegate = nullptr;
    loader->unloadFullsize();
    loader->unloadThumbnail();
  }
  photo_loaders_.clear();
}

// current_index_ is left alone, so the view built next opens on the same picture through
// viewDidLoad() and reloadGallery().
void TrevikViewController::viewDidUnload() {
  destroyViews();
  dropPhotoLoaders();
  // The caller's bar items stay for the view built next; the arrows are
  // made again with it.
  std::erase(bar_items_, prev_button_);
  std::erase(bar_items_, next_button_);
  prev_button_.reset();
  next_button_.reset();
  if (scroller_) scroller_->scrollDelegate = nullptr;
  scroller_.reset();
  caption_.reset();
  caption_container_.reset();
  toolbar_.reset();
  thumbs_view_.reset();
  inner_container_.reset();
  ViewController::viewDidUnload();
}

void TrevikViewController::reloadGallery() {
  is_thumb_view_showing_ = false;
  destroyViews();
  dropPhotoLoaders();
  if (numberOfPhotos() > 0) {
    buildViews();
    // The first move picks the index and starts its load while the pages still have empty frames;
    // layoutViews() then sizes them and moves the scroller to the same page again.
    gotoImageByIndex(current_index_, false);
    layoutViews();
  } else {
    // -1 stands for no picture. viewWillAppear() meets it with next(), which tries index 0 and
    // falls back to -1 while the gallery is still empty.
    current_index_ = -1;
    updateTitle();
  }
}

void TrevikViewController::destroyViews() {
  for (auto& page : photo_views_) page->removeFromSuperview();
  for (auto& thumb : photo_thumbnail_views_) thumb->removeFromSuperview();
  photo_views_.clear();
  photo_thumbnail_views_.clear();
}

// Page i and grid cell i must be added together and in order, since the rest of the class uses one
// index for both. Loaders aren't made here; loaderOf() makes each at its first use.
void TrevikViewController::buildViews() {
  const int n = numberOfPhotos();
  for (int i = 0; i < n; ++i) {
    auto page = std::make_shared<TrevikPhotoView>(Rect(0, 0, 0, 0));
    page->photoDelegate = this;
    pager::addPage(*scroller_, page, i);
    photo_views_.push_back(page);
    auto thumb = std::make_shared<TrevikPhotoView>(Rect(0, 0, 0, 0), [this](TrevikPhotoView& v) { handleThumbClick(v); });
    thumb->imageView().contentMode = ContentMode::ScaleAspectFill;
    thumb->clipsToBounds = true;
    // handleThumbClick() reads the picture's index from here.
    thumb->tag = i;
    thumbs_view_->addSubview(thumb);
    photo_thumbnail_views_.push_back(thumb);
  }
}

void TrevikViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  is_active_ = true;
  setUseThumbnailView();
  if (beginsInThumbnailView && useThumbnailView) {
    toggleThumbnailViewWithAnimation(false);
    loadAllThumbViewPhotos();
  }
  layoutViews();
  // Black translucent: the light-content style of this system.
  Application::shared().statusBarStyle = StatusBarStyle::LightContent;
  if (current_index_ == -1) {
    next();
  } else {
    gotoImageByIndex(current_index_, false);
  }
}

void TrevikViewController::viewWillDisappear(bool animated) {
  is_active_ = false;
  // The status bar and the navigation bar are shared with other screens and would stay hidden
  // there if the viewer left in full screen.
  exitFullscreen();
  ViewController::viewWillDisappear(animated);
}

void TrevikViewController::setUseThumbnailView() {
  // The buttons live in the navigation bar, so without a controller there is nothing to set. The
  // save button exists only while useThumbnailView is on.
  if (!navigationController()) return;
  if (!useThumbnailView) {
    navigationItem().rightBarButtonItems.clear();
    return;
  }
  view()->backgroundColor = Color::black();
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { backButtonPressed(); });
  const std::string title = is_from_chatbackgroud_ ? "使用" : viewerText("chats_talksession_message_photo_save");
  navigationItem().rightBarButtonItems = {
      BarButtonItem::withTitle(title, BarButtonItemStyle::Plain, [this](BarButtonItem&) { handleSaveTouch(); })};
}

// ----- paging -----

void TrevikViewController::gotoImageByIndex(int index, bool animated) {
  const int n = numberOfPhotos();
  if (n == 0) {
    current_index_ = -1;
  } else {
    // Taken as unsigned: -1 from previous() at the first picture is the last.
    if (index < 0 || index >= n) index = n - 1;
    current_index_ = index;
    moveScrollerToCurrentIndexWithAnimation(animated);
    updateTitle();
    if (!animated) preLoadFullSizeImage();
  }
  updateButtons();
  updateCaption();
  if (n == 0) updateTitle();
}

void TrevikViewController::next() {
  const int n = numberOfPhotos();
  // The test lets n itself through, and gotoImageByIndex() brings it back: with 3 pictures at
  // index 2, the call with 3 ends at 2 again. From -1 it reaches the first picture.
  if (current_index_ + 1 <= n) gotoImageByIndex(current_index_ + 1, false);
}

void TrevikViewController::previous() { gotoImageByIndex(current_index_ - 1, false); }

void TrevikViewController::moveScrollerToCurrentIndexWithAnimation(bool animated) {
  if (!scroller_ || current_index_ < 0) return;
  pager::scrollToPage(*scroller_, current_index_, animated);
  // Set after the move, because moving the scroller can call scrollViewDidScroll(), which sets the
  // flag. Left set after a plain jump, it would make didTapPhotoView() ignore taps.
  is_scrolling_ = animated;
}

void TrevikViewController::scrollViewWillBeginDragging(ScrollView& scroll) {
  // Kept for scrollingHasEnded(), which compares it with the offset at the lift to tell a pull on
  // the first picture.
  start_content_offset_x_ = scroll.contentOffset().x;
  if (scroll.tag != kViewerPagerTag) return;
  if (!is_fullscreen_) enterFullscreen();
}

void TrevikViewController::scrollViewDidScroll(ScrollView& scroll) {
  if (scroll.tag == kViewerPagerTag) is_scrolling_ = true;
}

void TrevikViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView& scroll, bool decelerate) {
  if (scroll.tag != kViewerPagerTag) return;
  // Taken as the finger lifts: once the pager has bounced back, the offset no longer shows a pull
  // past the edge. When the pager goes on gliding, scrollViewDidEndDecelerating() finishes the
  // move instead.
  will_end_content_offset_x_ = scroll.contentOffset().x;
  if (!decelerate) scrollingHasEnded();
}

void TrevikViewController::scrollViewDidEndDecelerating(ScrollView& scroll) {
  if (scroll.tag == kViewerPagerTag) scrollingHasEnded();
}

void TrevikViewController::scrollingHasEnded() {
  is_scrolling_ = false;
  const std::optional<int> under = pager::pageUnderOffset(*scroller_);
  // Without a page under the offset the current picture stays.
  if (!under) return;
  int index = *under;
  if (index < 0) index = 0;
  if (index == current_index_) {
    // Pulled right on the first picture: the viewer closes.
    if (current_index_ == 0 && will_end_content_offset_x_ < start_content_offset_x_) dimissTrevikViewController();
    return;
  }
  const int n = numberOfPhotos();
  if (index >= n) index = n - 1;
  // Must run before current_index_ changes, as it looks up the page being left.
  if (auto* old = pageView(current_index_)) old->resetZoom();
  current_index_ = index;
  updateTitle();
  preLoadFullSizeImage();
}

void TrevikViewController::updateTitle() {
  const int n = numberOfPhotos();
  if (hideTitle) {
    setTitle("");
  } else if (n > 1) {
    setTitle(pager::positionTitle(current_index_, n, viewerText("/")));
  } else {
    setTitle(is_from_chatbackgroud_ ? std::string() : viewerText("chats_talksession_message_photo_preview"));
  }
}

void TrevikViewController::updateButtons() {
  const int n = numberOfPhotos();
  if (prev_button_) prev_button_->enabled = current_index_ > 0;
  if (next_button_) next_button_->enabled = current_index_ < n - 1;
}

void TrevikViewController::preloadThumbnailImages() {
  const int n = numberOfPhotos();
  for (int index : {current_index_, current_index_ - 1, current_index_ + 1}) {
    if (index < 0 || index >= n) continue;
    TrevikPhoto* loader = loaderOf(index);
    if (loader && !loader->hasThumbLoaded() && !loader->isThumbLoading()) loader->loadThumbnail();
  }
}

void TrevikViewController::enableApp() { Application::shared().endIgnoringInteractionEvents(); }
void TrevikViewController::disableApp() { Application::shared().beginIgnoringInteractionEvents(); }

void TrevikViewController::updateCaption() {
  const int n = numberOfPhotos();
  if (n <= 0 || !source_ || current_index_ < 0 || !caption_) return;
  const std::string text = source_->photoGalleryCaptionForPhotoAtIndex(*this, current_index_);
  // A single space counts as no caption, just like an empty text.
  if (text.empty() || text == " ") {
    caption_container_->hidden = true;
    return;
  }
  // As many lines as the text needs at the caption's width.
  const double w = view()->bounds().width() - 6;
  const auto measurer = TextMeasurer::current();
  const Size line = measurer->sizeOfLine(text, caption_->font);
  // The text is measured as one line and divided by the width: at a view width of 320, w is 314,
  // and a text 700 wide needs 2.23, so 3 lines. A width of zero or less gives one line and avoids
  // the division.
  const int lines = w > 0 ? std::max(1, static_cast<int>(std::ceil(line.width / w))) : 1;
  const double h = std::trunc((line.height + 3) * lines);
  caption_->text = text;
  caption_->numberOfLines = lines;
  caption_container_->setFrame(Rect(0, -(h + 6), view()->bounds().width(), h + 6));
  caption_->setFrame(Rect(3, 3, w, h));
  caption_container_->hidden = false;
}

// ----- loading -----

TrevikPhoto* TrevikViewController::loaderOf(int index) {
  auto it = photo_loaders_.find(index);
  // Null when there is no source or its type is unknown. Such a result isn't stored, so the source
  // is asked again next time.
  return it != photo_loaders_.end() ? it->second.get() : createGalleryPhotoForIndex(index);
}

TrevikPhoto* TrevikViewController::createGalleryPhotoForIndex(int index) {
  if (!source_) return nullptr;
  const int type = source_->photoGallerySourceTypeForPhotoAtIndex(*this, index);
  std::shared_ptr<TrevikPhoto> loader;
  if (type == kTrevikPhotoSourceLocal) {
    loader = TrevikPhoto::initWithThumbnailPathFullsizePath(
        source_->photoGalleryFilePathForPhotoSizeAtIndex(*this, kTrevikPhotoSizeThumbnail, index),
        source_->photoGalleryFilePathForPhotoSizeAtIndex(*this, kTrevikPhotoSizeFullsize, index), this);
  } else if (type == kTrevikPhotoSourceNetwork) {
    loader = TrevikPhoto::initWithThumbnailUrlFullsizeUrl(
        source_->photoGalleryUrlForPhotoSizeAtIndex(*this, kTrevikPhotoSizeThumbnail, index),
        source_->photoGalleryUrlForPhotoSizeAtIndex(*this, kTrevikPhotoSizeFullsize, index), this);
  } else {
    // A source type the viewer does not know shows nothing for the picture
    // instead of ending the application.
    LogUtil::debug("Invalid photo source type: The specified source type of " + std::to_string(type) + " is invalid");
    return nullptr;
  }
  // Each notice finds its page through this tag, so it must be set before the first load.
  loader->tag = static_cast<uint32_t>(index);
  // The map owns the loader; the pointer returned is good only until the entry is dropped.
  photo_loaders_[index] = loader;
  return loader.get();
}

void TrevikViewController::preLoadFullSizeImage() {
  const int n = numberOfPhotos();
  if (current_index_ < 0 || current_index_ >= n) return;
  for (int index : pager::loadOrder(current_index_, n)) loadFullsizeImageWithIndex(index);
}

void TrevikViewController::loadFullsizeImageWithIndex(int index) {
  TrevikPhoto* loader = loaderOf(index);
  TrevikPhotoView* page = pageView(index);
  if (!loader || !page) return;
  // Looks in the loader's memory and then in the receive folder, so a picture fetched before
  // appears without a request or progress parts.
  if (ImagePtr cached = loader->getLocalFullImage()) {
    // A picture already on the page stays, which spares a return from swapping in the smaller
    // cached copy.
    if (!page->imageView().image) page->imageView().image = cached;
    return;
  }
  // Neighbours only come from the cache; they load when they are shown.
  if (index != current_index_) return;
  // Shown before the load begins, since the loader's notices fill these parts and hide them at the
  // end.
  page->showProgrossView();
  loader->loadFullsize();
}

void TrevikViewController::loadThumbnailImageWithIndex(int index) {
  TrevikPhoto* loader = loaderOf(index);
  TrevikPhotoView* page = pageView(index);
  if (!loader || !page) return;
  ImagePtr thumb = loader->getLocalThumbImage();
  if (!thumb) {
    // The picture comes later, through galleryPhotoDidLoadThumbnail().
    loader->loadThumbnail();
  } else if (!loader->hasFullsizeLoaded()) {
    page->nailImageView().image = thumb;
    if (index < static_cast<int>(photo_thumbnail_views_.size()))
      photo_thumbnail_views_[static_cast<size_t>(index)]->imageView().image = thumb;
  }
}

void TrevikViewController::loadAllThumbViewPhotos() {
  // Makes a loader for each picture. With 20 network pictures and none cached, 20 downloads are
  // queued, and the four serial lanes let at most four run at once.
  for (int i = 0; i < static_cast<int>(photo_views_.size()); ++i) loadThumbnailImageWithIndex(i);
}

TrevikPhoto* TrevikViewController::currentPhoto() const {
  auto it = photo_loaders_.find(current_index_);
  return it != photo_loaders_.end() ? it->second.get() : nullptr;
}

TrevikPhotoView* TrevikViewController::pageView(int index) const {
  // Null for an index outside the pages. Notices rely on this when a loader answers for a page
  // that is gone.
  return index >= 0 && index < static_cast<int>(photo_views_.size()) ? photo_views_[static_cast<size_t>(index)].get()
                                                                    : nullptr;
}

bool TrevikViewController::isLoaded(int index) const {
  TrevikPhotoView* page = pageView(index);
  // Tells whether the page shows a full picture, not what its loader's state is.
  return page && page->imageView().image;
}

// ----- the loaders' notices -----

void TrevikViewController::galleryPhotoWillLoadThumbnailFromUrl(TrevikPhoto& photo, const std::string&) {
  const int index = static_cast<int>(photo.tag.load());
  if (auto* page = pageView(index)) {
    if (page->activity()) page->activity()->startAnimating();
  }
  if (is_thumb_view_showing_ && index >= 0 && index < static_cast<int>(photo_thumbnail_views_.size())) {
    if (auto* spinner = photo_thumbnail_views_[static_cast<size_t>(index)]->activity()) spinner->startAnimating();
  }
}

void TrevikViewController::galleryPhotoWillLoadThumbnailFromPath(TrevikPhoto& photo, const std::string& path) {
  // The path is unused there, so a local thumbnail starts the same spinners as a network one.
  galleryPhotoWillLoadThumbnailFromUrl(photo, path);
}

void TrevikViewController::galleryPhotoWillLoadFullsizeFromUrl(TrevikPhoto& photo, const std::string&) {
  const int index = static_cast<int>(photo.tag.load());
  TrevikPhotoView* page = pageView(index);
  if (!page) return;
  page->nailImageView().image = nullptr;
  // A cached thumbnail is set at once; otherwise its download runs beside the full size. The old
  // picture was cleared above, so the view unhidden next can't show a stale one.
  loadThumbnailImageWithIndex(index);
  page->showNailImageView();
}

void TrevikViewController::galleryPhotoDidLoadThumbnail(TrevikPhoto& photo, const ImagePtr& image) {
  TrevikPhotoView* page = pageView(static_cast<int>(photo.tag.load()));
  if (!page) return;
  // The two sizes load independently, and a thumbnail that comes in last must not bring the
  // preview back.
  if (!photo.hasFullsizeLoaded()) {
    LogUtil::debug("----------" + std::to_string(photo.thumbConnectionResponseStatusCode()));
    page->nailImageView().image = image;
  }
  if (page->activity()) page->activity()->stopAnimating();
}

void TrevikViewController::galleryPhotoDidReceiveResponse(TrevikPhoto& photo, int, int32_t expectedLength) {
  TrevikPhotoView* page = pageView(static_cast<int>(photo.tag.load()));
  if (!page) return;
  // The length is kept on the page because the later progress notices carry only the bytes
  // received.
  page->expectedContentLength = expectedLength;
  page->progressLab().text = downloadProgressText(0, expectedLength);
}

void TrevikViewController::galleryPhotoDidReceiveDataCurrentContentLength(TrevikPhoto& photo, int32_t received) {
  TrevikPhotoView* page = pageView(static_cast<int>(photo.tag.load()));
  if (!page) return;
  const int32_t expected = page->expectedContentLength;
  // 512000 of 2048000 bytes sets the bar to 0.25. An answer without a positive length leaves the
  // bar still, which also avoids dividing by zero, and only the text moves.
  if (expected > 0) page->progressView().setProgress(static_cast<double>(received) / expected, true);
  page->progressLab().text = downloadProgressText(received, expected);
}

void TrevikViewController::galleryPhotoDidFinishLoadingData(TrevikPhoto& photo) {
  TrevikPhotoView* page = pageView(static_cast<int>(photo.tag.load()));
  if (!page) return;
  page->hideProgrossView();
  page->hideNailImageView();
}

void TrevikViewController::galleryPhotoDidLoadFullsize(TrevikPhoto& photo, const ImagePtr& image) {
  const int index = static_cast<int>(photo.tag.load());
  if (index != current_index_) {
    // Arrived after the user paged away: its cache file stays for a return.
    photo.unloadFullsize();
    return;
  }
  TrevikPhotoView* page = pageView(index);
  if (!page || !source_) return;
  if (source_->photoGallerySourceTypeForPhotoAtIndex(*this, index) == kTrevikPhotoSourceLocal) {
    page->imageView().image = image;
    // A file read sends no finish notice, so the progress parts and the thumbnail are hidden here.
    // For a network picture galleryPhotoDidFinishLoadingData() has done it already.
    page->hideProgrossView();
    page->hideNailImageView();
  } else if (image) {
    page->imageView().image = image;
  } else {
    // The answer was good but its body didn't decode. The finish notice has just hidden the
    // thumbnail view, so it's shown again to carry the placeholder.
    page->showNailImageView();
    page->imageView().image = nullptr;
    page->nailImageView().image = Image::pictureNamed("nonexistentPhoto.jpg", Size{100, 120});
  }
}

void TrevikViewController::galleryPhotoDidFailWithError(TrevikPhoto& photo, const std::string*) {
  TrevikPhotoView* page = pageView(static_cast<int>(photo.tag.load()));
  if (!page) return;
  // A transfer error, an oversized picture and a bad status all end here alike; the error text
  // isn't used.
  if (page->activity()) page->activity()->stopAnimating();
  page->showNailImageView();
  page->nailImageView().image = Image::pictureNamed("nonexistentPhoto.jpg", Size{100, 120});
}

// ----- full screen, taps and the grid -----

void TrevikViewController::didTapPhotoView(TrevikPhotoView&) {
  // A single tap is reported with a delay, so it can arrive when the pager is already moving or
  // the viewer is leaving.
  if (is_scrolling_ || !is_active_) return;
  if (is_fullscreen_) {
    exitFullscreen();
  } else {
    enterFullscreen();
  }
}

void TrevikViewController::enterFullscreen() {
  if (is_thumb_view_showing_) return;
  is_fullscreen_ = true;
  Application::shared().statusBarHidden = true;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void TrevikViewController::exitFullscreen() {
  is_fullscreen_ = false;
  Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void TrevikViewController::toggleThumbnailViewWithAnimation(bool animated) {
  if (!thumbs_view_) return;
  constexpr double kCurlSeconds = 0.666;
  const bool show = !is_thumb_view_showing_;
  is_thumb_view_showing_ = show;
  // The cells have empty frames until they are first arranged, and layoutViews() skips them while
  // the grid is hidden, so this has to come before the grid is shown.
  if (show) arrangeThumbs();
  if (!navigationItem().rightBarButtonItems.empty())
    navigationItem().rightBarButtonItems.front()->title = show ? viewerText("Close") : std::string("保存");
  View& grid = *thumbs_view_;
  auto change = [&grid, show] { grid.hidden = !show; };
  if (animated) {
    // The grid uncurls down over the pages and curls up off them.
    transitionWithView(grid, kCurlSeconds,
                       show ? kAnimationOptionTransitionCurlDown : kAnimationOptionTransitionCurlUp, change);
  } else {
    change();
  }
}

void TrevikViewController::arrangeThumbs() {
  if (!thumbs_view_) return;
  const double width = thumbs_view_->frame().width();
  double x = 0, y = 0;
  for (auto& thumb : photo_thumbnail_views_) {
    thumb->backgroundColor = Color::gray();
    thumb->setFrame(Rect(x, y, kThumbSide, kThumbSide));
    x += kThumbStep;
    // Wraps when the next cell would pass the right margin. At a width of 320 cells start at 0,
    // 79, 158 and 237; the last needs 316, which just fits, and a fifth at 316 would need 395, so
    // a row holds four.
    if (x + kThumbSide + 4 > width - 4) {
      x = 0;
      y += kThumbStep;
    }
  }
  // The 8 taken off are the left and right insets of 4 each, so the grid doesn't scroll sideways.
  thumbs_view_->setContentSize(Size{width - 8, y + kThumbSide + 4});
}

void TrevikViewController::handleThumbClick(TrevikPhotoView& thumb) {
  toggleThumbnailViewWithAnimation(true);
  gotoImageByIndex(thumb.tag, false);
}

void TrevikViewController::layoutViews() {
  // The container can ask for a layout before the parts are built or after viewDidUnload() let
  // them go.
  if (!scroller_ || !thumbs_view_ || !toolbar_) return;
  pager::layoutPages(*view(), *inner_container_, *scroller_, photo_views_);
  const Rect c = view()->bounds();
  // Under a black translucent bar the grid starts below it.
  double gridTop = 0;
  if (auto* nav = navigationController()) {
    const NavigationBar& bar = nav->navigationBar();
    if (bar.barStyle == BarStyle::Black && bar.translucent) gridTop = bar.frame().height();
  }
  thumbs_view_->setFrame(Rect(0, gridTop, c.width(), c.height() - gridTop));
  const Rect frame = scroller_->frame();
  toolbar_->setFrame(Rect(0, frame.height() - 40, frame.width(), 40));
  // Every toolbar item as wide as the others.
  if (!bar_items_.empty()) {
    // With a width of 320, four items and an arrow 20 wide this gives 80 - 10 = 70. The caller's
    // test for an empty list guards the division.
    const double itemWidth =
        std::round(toolbar_->frame().width() / static_cast<double>(bar_items_.size()) - prev_next_button_size_ * 0.5);
    for (auto& item : bar_items_) item->width = itemWidth;
  }
  updateCaption();
  if (is_thumb_view_showing_) arrangeThumbs();
  // Comes last because a page's offset depends on the widths set above; after a change of size the
  // old offset would lie between two pages.
  moveScrollerToCurrentIndexWithAnimation(false);
}

void TrevikViewController::resetImageViewZoomLevels() {
  for (auto& page : photo_views_) page->resetZoom();
}

void TrevikViewController::willRotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation,
                                                            double duration) {
  // Done first, so that the pages enter their new layout without a leftover zoom.
  resetImageViewZoomLevels();
  ViewController::willRotateToInterfaceOrientation(orientation, duration);
}

void TrevikViewController::removeImageAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(photo_views_.size())) return;
  if (auto it = photo_loaders_.find(index); it != photo_loaders_.end()) {
    it->second->delegate = nullptr;
    it->second->unloadFullsize();
    it->second->unloadThumbnail();
    photo_loaders_.erase(it);
  }
  // Page and grid cell leave from the same position, so the two lists stay in step.
  photo_views_[static_cast<size_t>(index)]->removeFromSuperview();
  photo_views_.erase(photo_views_.begin() + index);
  photo_thumbnail_views_[static_cast<size_t>(index)]->removeFromSuperview();
  photo_thumbnail_views_.erase(photo_thumbnail_views_.begin() + index);
  layoutViews();
  updateButtons();
  updateTitle();
}

void TrevikViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  LogUtil::debug("[TrevikViewController] didReceiveMemoryWarning! clearing out cached images...");
  // With the grid showing, every full size goes and the thumbnails stay. With the pages showing,
  // all but the current picture go. The image is cleared in the view as well as in the loader,
  // since either reference would keep its memory. Network pictures come back from the receive
  // folder when shown again.
  for (auto& [index, loader] : photo_loaders_) {
    if (is_thumb_view_showing_) {
      loader->unloadFullsize();
      if (auto* page = pageView(index)) page->imageView().image = nullptr;
    } else if (index != current_index_) {
      loader->unloadFullsize();
      loader->unloadThumbnail();
      if (auto* page = pageView(index)) page->imageView().image = nullptr;
      if (index < static_cast<int>(photo_thumbnail_views_.size()))
        photo_thumbnail_views_[static_cast<size_t>(index)]->imageView().image = nullptr;
    }
  }
}

// ----- the bar's buttons -----

void TrevikViewController::backButtonPressed() { dimissTrevikViewController(); }

void TrevikViewController::dimissTrevikViewController() {
  // Popping may drop the last owner of the viewer; this reference keeps it alive until the method
  // returns.
  auto keep = shared_from_this();
  if (source_) source_->photoGalleryClickOnBackBtn(*this);
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void TrevikViewController::handleSaveTouch() {
  if (is_from_chatbackgroud_) {
    useAsChatBackground();
  } else {
    savePhotoToAlbum();
  }
}

void TrevikViewController::savePhotoToAlbum() {
  TrevikPhotoView* page = pageView(current_index_);
  // Only the page's full picture counts. While just the thumbnail shows, there is nothing to save
  // and the alert says so.
  ImagePtr image = page ? page->imageView().image : nullptr;
  if (!image) {
    showViewerAlert("图片未下载,保存失败");
    return;
  }
  // The alert waits for the album's answer: a write that fails (no access,
  // no room) must not be reported as saved.
  std::weak_ptr<ViewController> self = shared_from_this();
  AssetsLibrary().writeImageToSavedPhotosAlbum(image, [self](const std::string&, const MediaError* error) {
    // No alert if the viewer was closed before the album answered; the weak pointer doesn't keep
    // it open.
    if (!self.lock()) return;
    showViewerAlert(viewerText(error ? "save_fail" : "chats_talksession_message_photo_save_success"));
  });
}

void TrevikViewController::useAsChatBackground() {
  auto keep = shared_from_this();
  const fs::path folder = StringUtil::newChatBackgroudPath();
  // The conversation's name is made a plain file name, so the background
  // always lands in the folder.
  const fs::path target =
      folder / (one_chat_imagename_.empty() ? std::string(kAllChatsBackgroundFile)
                                            : util::safeFileComponent(one_chat_imagename_));
  // Its folder is compared with the target's as normalised text, so /a/x/../bg/p.png counts as
  // lying in /a/bg. No links are resolved in that comparison.
  const fs::path picked = image_path_;
  LogUtil::debug("imagePath : " + image_path_ + " \n  picpath: " + target.string());
  std::error_code ec;
  // Only a picture waiting in the same folder moves, and as a file of its
  // own, never through a link.
  const bool waiting = !image_path_.empty() &&
                       picked.lexically_normal().parent_path() == target.lexically_normal().parent_path() &&
                       fs::is_regular_file(fs::symlink_status(picked, ec));
  if (!waiting) {
    LogUtil::debug("Unable to move file: " + image_path_ + " is no picture waiting in " + folder.string());
  } else {
    // The rename replaces the old background in one step, so a move that
    // fails leaves the chat its old picture. Only something that is no
    // file in the target's place is deleted first.
    fs::rename(picked, target, ec);
    // Reached for any failed rename. A regular file in the target's place is left alone, and then
    // only the log tells of the failure.
    if (ec) {
      std::error_code statusError;
      const auto status = fs::symlink_status(target, statusError);
      if (fs::exists(status) && !fs::is_regular_file(status)) {
        std::error_code removeError;
        // Takes away a link itself or an empty directory; a directory with contents stays, and the
        // second rename fails too.
        fs::remove(target, removeError);
        if (removeError) LogUtil::debug("Unable to delete file: " + removeError.message());
        // Overwrites ec, so the log below speaks of this second attempt and stays silent if it
        // worked.
        fs::rename(picked, target, ec);
      }
      if (ec) LogUtil::debug("Unable to move file: " + ec.message());
    }
  }
  auto& defaults = UserDefaults::getUserDefaults();
  defaults.setBool(kChatBackgroundChangedKey, true);
  defaults.synchronize();
  const bool oneChat = !one_chat_imagename_.empty();
  // Locked before the dismissal, so the delegate lives until the last call even if closing the
  // picker drops its other owners.
  auto delegate = predelegete_.lock();
  // Closes the picker this viewer was pushed in.
  dismissViewControllerAnimated(true);
  // Only a background for a single chat leads back to that conversation; one for all chats ends
  // with the picker closed.
  if (oneChat && delegate) delegate->backToTalkSession();
}

}  // namespace fileassistant
