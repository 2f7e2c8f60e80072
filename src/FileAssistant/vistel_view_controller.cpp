/*
 * Builds a paged picture gallery and fills its pages as they are shown. viewDidLoad lays out the
 * pages and the bar, then hands over to moveToPhotoAtIndex, which a finished swipe also reaches;
 * it sets the shown index and asks load for that page and its neighbours. load takes a local or
 * cached file at once, or fetches on a detached thread whose result returns through the main run
 * loop to loaded. The loading and loaded maps keep a page from being fetched twice at a time or
 * read again. Saving and zooming act on the shown page.
 */
#include "FileAssistant/vistel_view_controller.h"

#include <filesystem>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/run_loop.h"
#include "platform/user_defaults.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/http_fetch.h"
#include "util/safe_path.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace fileassistant {

namespace {
constexpr double kGalleryBarHeight = 44;
std::string galleryLocalized(const std::string& key) { return StringUtil::getLocalizableString(key); }
}  // namespace

// Shared by the gallery and its running downloads, so a download that finishes late can tell that
// the gallery is gone without touching it.
struct VistelViewController::Alive {
  bool alive = true;
};

VistelViewController::VistelViewController(VistelPhotoSource* source, int currentIndex)
    : source_(source), current_(currentIndex), alive_(std::make_shared<Alive>()) {}

VistelViewController::~VistelViewController() { alive_->alive = false; }

// Builds the same path for the same URL, so load and savePhoto find one file. With the key "abc"
// the picture is "abc.png" and the thumbnail "smallabc.png".
std::string VistelViewController::cachePathForUrl(const std::string& url, bool small) {
  // The key comes from the service: made a plain file name before it names
  // a file.
  const std::string key = util::safeFileComponent(StringUtil::getKeyStrOfPicUrl(url));
  return (fs::path(StringUtil::newRcvFilePath()) / ((small ? "small" : "") + key + ".png")).string();
}

void VistelViewController::loadView() {
  ViewController::loadView();
  view()->backgroundColor = Color::black();
}

void VistelViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  count_ = source_ ? std::max(0, source_->numberOfPhotosForPhotoGallery(*this)) : 0;
  // An index outside the pictures opens the first one, not the nearest: 7 of 5 gives 0. With no
  // pictures the index is 0 as well.
  if (current_ < 0 || current_ >= count_) current_ = 0;
  navigationItem().leftBarButtonItems = {
      BarButtonItem::withTitle(galleryLocalized("back"), BarButtonItemStyle::Plain, [this](BarButtonItem&) { backAction(); })};
  const Rect b = view()->bounds();
  const double w = b.width();
  // Confirming a background needs no save bar: the picture fills the screen.
  const double h = b.height() - (is_from_chatbackgroud_ ? 0 : kGalleryBarHeight);
  pages_ = std::make_shared<ScrollView>(Rect(0, 0, w, h));
  pages_->pagingEnabled = true;
  pages_->showsHorizontalScrollIndicator = false;
  pages_->backgroundColor = Color::black();
  pages_->scrollDelegate = this;
  pages_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  // One page width per picture: 3 pictures at a width of 320 give 960, and page i starts at 320 *
  // i.
  pages_->setContentSize(Size{w * count_, h});
  view()->addSubview(pages_);
  for (int i = 0; i < count_; ++i) {
    auto page = std::make_shared<ImageView>(Rect(w * i, 0, w, h));
    page->contentMode = ContentMode::ScaleAspectFit;
    page->autoresizingMask = kFlexibleHeight;
    page->userInteractionEnabled = true;
    auto doubleTap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { toggleZoom(); });
    doubleTap->numberOfTapsRequired = 2;
    page->addGestureRecognizer(doubleTap);
    page->accessibilityLabel = std::to_string(i + 1) + "/" + std::to_string(count_);
    pages_->addSubview(page);
    page_views_.push_back(page);
  }
  // In chat-background mode h is the whole height, so the bar starts below the view and is hidden
  // further down. It is built all the same, because tip_ sits in it and load writes to tip_.
  auto bar = std::make_shared<View>(Rect(0, h, w, kGalleryBarHeight));
  bar->backgroundColor = Color::rgb255(30, 30, 30);
  bar->autoresizingMask = kFlexibleWidth | kFlexibleTopMargin;
  view()->addSubview(bar);
  // The button ends 8 points from the right edge (w - 78 + 70). The tip label below ends at w -
  // 92, which leaves 14 points between the two.
  save_button_ = std::make_shared<Button>(ButtonType::Custom, Rect(w - 78, 7, 70, 30));
  save_button_->setTitle(galleryLocalized("save"));
  save_button_->setTitleColor(Color::white());
  save_button_->addTarget([this](Control&) { savePhoto(); }, kTouchUpInside, this);
  bar->addSubview(save_button_);
  if (is_from_chatbackgroud_) {
    // Confirming a picked background: "使用" takes the place of saving.
    bar->hidden = true;
    navigationItem().rightBarButtonItems = {
        BarButtonItem::withTitle("使用", BarButtonItemStyle::Plain, [this](BarButtonItem&) { handleSaveTouch(); })};
  }
  tip_ = std::make_shared<Label>(Rect(8, 7, w - 100, 30));
  tip_->textColor = Color::white();
  tip_->font = Font::systemFont(13);
  bar->addSubview(tip_);
  // Comes last because it may load pictures at once, which needs the page views and tip_ in place.
  moveToPhotoAtIndex(current_);
}

// The number is shown from 1: index 2 of 5 reads "3/5". A single picture, or none, gets a fixed
// title instead.
void VistelViewController::updateTitle() {
  if (count_ > 1) {
    setTitle(std::to_string(current_ + 1) + "/" + std::to_string(count_));
  } else {
    setTitle(is_from_chatbackgroud_ ? std::string() : galleryLocalized("chats_talksession_message_photo_preview"));
  }
}

// Clamps the index, so next() on the last page and previous() on the first stay where they are.
void VistelViewController::moveToPhotoAtIndex(int index) {
  if (count_ == 0) {
    updateTitle();
    return;
  }
  index = std::clamp(index, 0, count_ - 1);
  // Must run before current_ changes: toggleZoom resizes the page at current_, so afterwards it
  // would resize the new page and leave the old one enlarged.
  if (index != current_ && zoom_ != 1.0) toggleZoom();
  current_ = index;
  if (pages_) pages_->setContentOffset(Point{pages_->frame().width() * index, 0});
  updateTitle();
  // With one neighbour on each side, index 0 of 5 loads pages 0 and 1, and index 2 loads 1, 2 and
  // 3.
  for (int i = index - kPreload; i <= index + kPreload; ++i) {
    if (i >= 0 && i < count_) load(i);
  }
}

void VistelViewController::scrollViewDidEndDecelerating(ScrollView& scroll) {
  const double w = scroll.frame().width();
  if (w <= 0) return;
  // Rounds to the nearest page, so an offset that is slightly off still counts: 639.5 at a width
  // of 320 gives page 2, where cutting off would give 1.
  moveToPhotoAtIndex(static_cast<int>(std::lround(scroll.contentOffset().x / w)));
}

bool VistelViewController::isLoaded(int index) const {
  auto it = loaded_.find(index);
  return it != loaded_.end() && it->second;
}

ImageView* VistelViewController::pageView(int index) const {
  return index >= 0 && index < static_cast<int>(page_views_.size()) ? page_views_[index].get() : nullptr;
}

bool VistelViewController::isLocal(int index) {
  return source_ && source_->photoGallerySourceTypeForPhotoAtIndex(*this, index) == kVistelPhotoSourceLocal;
}

// Mirrors the choice load makes, so for a loaded page this names the file its picture was read
// from.
std::string VistelViewController::fullPathOf(int index) {
  if (!source_) return "";
  if (isLocal(index)) return source_->photoGalleryFilePathForPhotoSizeAtIndex(*this, 1, index);
  return cachePathForUrl(source_->photoGalleryUrlForPhotoSizeAtIndex(*this, 1, index), false);
}

// Does nothing for a page that is loaded or being fetched, so it can be called on every page
// change.
void VistelViewController::load(int index) {
  if (isLoaded(index) || loading_[index] || !source_) return;
  if (isLocal(index)) {
    const std::string path = source_->photoGalleryFilePathForPhotoSizeAtIndex(*this, 1, index);
    std::error_code ec;
    if (!path.empty() && fs::exists(path, ec)) loaded(index, path);
    // Asks isLoaded and not whether the file exists, since loaded() also gives up on a file that
    // is no readable picture.
    if (!isLoaded(index) && index == current_) tip_->text = galleryLocalized("pic_download_fail");
    return;
  }
  const std::string url = source_->photoGalleryUrlForPhotoSizeAtIndex(*this, 1, index);
  const std::string thumbUrl = source_->photoGalleryUrlForPhotoSizeAtIndex(*this, 0, index);
  const std::string path = cachePathForUrl(url, false);
  std::error_code ec;
  if (fs::exists(path, ec)) {
    loaded(index, path);
    return;
  }
  // Until the picture is there, its thumbnail when the chat has it.
  if (const std::string small = cachePathForUrl(thumbUrl, true); fs::exists(small, ec)) {
    if (auto image = Image::fromFile(small)) page_views_[index]->image = image;
  }
  // Without a URL there is nothing to fetch; a thumbnail set just above stays on the page.
  if (url.empty()) return;
  // Set before the thread starts, so that paging back and forth meanwhile starts no second
  // download of this page.
  loading_[index] = true;
  std::shared_ptr<Alive> alive = alive_;
  const int timeout = StringUtil::getRequestTimeout();
  // The thread works on copies of the URL, path and timeout and uses no member, so it may outlive
  // the gallery.
  std::thread([this, alive, index, url, path, timeout] {
    auto bytes = util::httpGet(url, timeout);
    // The order matters: only bytes that decode as a picture reach the cache, where a later load
    // would take the file as it is. Any step that fails ends the chain with ok false.
    bool ok = bytes && Image::decode(*bytes) && platform::writeFileAtomically(path, *bytes);
    // The maps and views are changed on the main run loop, not on the download thread.
    platform::RunLoop::main().post([this, alive, index, path, ok] {
      // Has to come before any member is used, as `this` may already be destroyed here.
      if (!alive->alive) return;
      // Cleared after a failure too, so the next visit to the page or its neighbour tries again.
      loading_[index] = false;
      if (ok) {
        loaded(index, path);
      } else if (index == current_) {
        tip_->text = galleryLocalized("pic_download_fail");
      }
    });
  }).detach();
}

// Marks the page as loaded only once the file has been read as a picture; otherwise the page keeps
// what it shows, such as a thumbnail.
void VistelViewController::loaded(int index, const std::string& path) {
  auto image = Image::fromFile(path);
  if (!image) return;
  loaded_[index] = true;
  page_views_[index]->image = image;
  // A neighbour that arrives must not wipe the message belonging to the shown page.
  if (index == current_) tip_->text.clear();
}

void VistelViewController::toggleZoom() {
  ImageView* page = pageView(current_);
  if (!page) return;
  const Rect b = pages_->frame();
  zoom_ = zoom_ == 1.0 ? kMaxZoom : 1.0;
  // The page grows about its middle; the scroll view pages on as before.
  const double w = b.width() * zoom_, h = b.height() * zoom_;
  // For page 1 of 320 by 436 at zoom 2, the frame is 640 by 872 at x = 320 - 160 = 160 and y =
  // -218. Its middle stays at x 480 and y 218, as before the zoom.
  page->setFrame(Rect(b.width() * current_ - (w - b.width()) / 2, -(h - b.height()) / 2, w, h));
}

// True means that saving was started; the outcome arrives later in the callback and is shown in
// tip_.
bool VistelViewController::savePhoto() {
  if (!isLoaded(current_) || !source_) return false;
  const std::string path = fullPathOf(current_);
  // Held weakly, so a pending save does not keep a closed gallery alive; the callback then returns
  // before it uses tip_.
  std::weak_ptr<ViewController> self = shared_from_this();
  AssetsLibrary().writeImageFileToSavedPhotosAlbum(path, [this, self](const std::string&, const MediaError* error) {
    if (!self.lock()) return;
    tip_->text = galleryLocalized(error ? "save_fail" : "save_success");
  });
  return true;
}

void VistelViewController::handleSaveTouch() {
  if (is_from_chatbackgroud_) {
    useAsChatBackground();
  } else {
    savePhoto();
  }
}

void VistelViewController::useAsChatBackground() {
  // Keeps the gallery alive to the end of this method, since the dismissal below may drop its last
  // other owner.
  auto keep = shared_from_this();
  const fs::path folder = StringUtil::newChatBackgroudPath();
  // The conversation's name is made a plain file name, so the background
  // always lands in the folder.
  const fs::path target =
      folder / (one_chat_imagename_.empty() ? std::string(kAllChatsBackgroundFile)
                                            : util::safeFileComponent(one_chat_imagename_));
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
    if (ec) {
      std::error_code statusError;
      const auto status = fs::symlink_status(target, statusError);
      if (fs::exists(status) && !fs::is_regular_file(status)) {
        std::error_code removeError;
        // Removes a link itself, not what it points to, and a directory only when it is empty. If
        // the removal fails, the rename is still tried, and its error is the one logged last.
        fs::remove(target, removeError);
        if (removeError) LogUtil::debug("Unable to delete file: " + removeError.message());
        fs::rename(picked, target, ec);
      }
      if (ec) LogUtil::debug("Unable to move file: " + ec.message());
    }
  }
  auto& defaults = UserDefaults::getUserDefaults();
  defaults.setBool(kChatBackgroundChangedKey, true);
  defaults.synchronize();
  const bool oneChat = !one_chat_imagename_.empty();
  // Locked before the dismissal, so the delegate cannot disappear between the check and the call
  // below.
  auto delegate = predelegete_.lock();
  // Closes the picker this gallery was pushed in.
  dismissViewControllerAnimated(true);
  if (oneChat && delegate) delegate->backToTalkSession();
}

void VistelViewController::backAction() {
  // The source is told while the gallery is still on the navigation stack; its answer is not used.
  if (source_) source_->photoGalleryClickOnBackBtn(*this);
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace fileassistant
