// The picture viewer: a series of pictures, one full-screen zooming page
// each, paged sideways. The shown picture and two on each side are filled
// from the picture cache; only the shown one is downloaded, its page showing
// the thumbnail and the download's progress meanwhile. The save button of
// the navigation bar saves the shown picture to the photo album, or, in
// chat-background mode ("使用"), makes it the chat background. A pull to the
// right on the first picture closes the viewer; a tap toggles full screen.
#pragma once

#include "platform/ui/bar_button_item.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileAssistant/trevik_photo.h"
#include "FileAssistant/trevik_photo_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {
class Label;
class Toolbar;
}  // namespace platform::ui

namespace fileassistant {

class TrevikViewController;

// The chat background files, in the user's chat-background folder, and the
// stored flag that tells the chats a background changed.
inline constexpr const char* kChatBackgroundChangedKey = "is_chat_backgroud_change";
inline constexpr const char* kAllChatsBackgroundFile = "ChatBackground.jpg";

enum TrevikPhotoSourceType { kTrevikPhotoSourceNetwork = 0, kTrevikPhotoSourceLocal = 1 };
enum TrevikPhotoSize { kTrevikPhotoSizeThumbnail = 0, kTrevikPhotoSizeFullsize = 1 };

// The viewer's pictures, by index.
class TrevikViewControllerDelegate {
 public:
  virtual ~TrevikViewControllerDelegate() = default;
  virtual int numberOfPhotosForPhotoGallery(TrevikViewController& gallery) = 0;
  virtual int photoGallerySourceTypeForPhotoAtIndex(TrevikViewController& gallery, int index) = 0;
  virtual std::string photoGalleryCaptionForPhotoAtIndex(TrevikViewController& gallery, int index) {
    (void)gallery;
    (void)index;
    return "";
  }
  virtual std::string photoGalleryFilePathForPhotoSizeAtIndex(TrevikViewController& gallery, int size, int index) {
    (void)gallery;
    (void)size;
    (void)index;
    return "";
  }
  virtual std::string photoGalleryUrlForPhotoSizeAtIndex(TrevikViewController& gallery, int size, int index) {
    (void)gallery;
    (void)size;
    (void)index;
    return "";
  }
  // The back button, before the viewer leaves.
  virtual std::string photoGalleryClickOnBackBtn(TrevikViewController& gallery) {
    (void)gallery;
    return "";
  }
};

// A viewer of one picture on the device with a blank caption, as the
// profile screens show a head picture full screen.
class OneLocalPhotoGalleryDelegate : public TrevikViewControllerDelegate {
 public:
  int numberOfPhotosForPhotoGallery(TrevikViewController&) override { return 1; }
  int photoGallerySourceTypeForPhotoAtIndex(TrevikViewController&, int) override { return kTrevikPhotoSourceLocal; }
  std::string photoGalleryFilePathForPhotoSizeAtIndex(TrevikViewController&, int, int) override {
    return galleryPhotoPath();
  }
  std::string photoGalleryCaptionForPhotoAtIndex(TrevikViewController&, int) override { return " "; }

 protected:
  virtual std::string galleryPhotoPath() const = 0;
};

// Told after a picture became one conversation's background.
class TrevikChatBackgroundDelegate {
 public:
  virtual ~TrevikChatBackgroundDelegate() = default;
  virtual void backToTalkSession() = 0;
};

class TrevikViewController : public platform::ui::ViewController,
                             public platform::ui::ScrollViewDelegate,
                             public TrevikPhotoDelegate,
                             public TrevikPhotoViewDelegate {
 public:
  TrevikViewController(TrevikViewControllerDelegate* source, int currentIndex);
  explicit TrevikViewController(TrevikViewControllerDelegate* source) : TrevikViewController(source, 0) {}
  // The caller's toolbar items follow the previous and next arrows.
  TrevikViewController(TrevikViewControllerDelegate* source, std::vector<platform::ui::BarButtonItemPtr> barItems);
  ~TrevikViewController() override;

  // Chat-background mode, set before the viewer is shown: the picked
  // picture's file (waiting in the chat-background folder), the background
  // file it becomes (empty: every chat's "ChatBackground.jpg") and the
  // screen told when one conversation's background was set.
  void setIs_from_chatbackgroud(bool on) { is_from_chatbackgroud_ = on; }
  bool is_from_chatbackgroud() const { return is_from_chatbackgroud_; }
  void setImagePath(const std::string& path) { image_path_ = path; }
  const std::string& imagePath() const { return image_path_; }
  void setOne_chat_imagename(const std::string& name) { one_chat_imagename_ = name; }
  const std::string& one_chat_imagename() const { return one_chat_imagename_; }
  void setPredelegete(std::weak_ptr<TrevikChatBackgroundDelegate> delegate) { predelegete_ = std::move(delegate); }
  // The source goes away before the viewer (none: no pictures).
  void setPhotoSource(TrevikViewControllerDelegate* source) { source_ = source; }
  bool hideTitle = false;
  bool useThumbnailView = true;
  bool beginsInThumbnailView = false;
  const std::string& galleryID() const { return gallery_id_; }

  int currentIndex() const { return current_index_; }
  int startingIndex() const { return starting_index_; }
  int numberOfPhotos();
  // To a picture; an index at or past the end (so -1 too) shows the last.
  void gotoImageByIndex(int index, bool animated);
  void next();
  void previous();
  void reloadGallery();
  void removeImageAtIndex(int index);
  TrevikPhoto* currentPhoto() const;
  void resetImageViewZoomLevels();
  // Every page back at its smallest zoom before the turn.
  void willRotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation, double duration) override;
  bool turnsEveryWayInItsContainers() const override { return true; }
  // The thumbnails of the current picture and its two neighbours.
  void preloadThumbnailImages();
  // Full sizes are kept until a memory warning: nothing to drop here.
  void unloadFullsizeImageWithIndex(int index) { (void)index; }
  // End or begin ignoring touches application-wide.
  static void enableApp();
  static void disableApp();
  platform::ui::Toolbar* toolBar() const { return toolbar_.get(); }
  const std::vector<platform::ui::BarButtonItemPtr>& barItems() const { return bar_items_; }
  platform::ui::BarButtonItem* prevButton() const { return prev_button_.get(); }
  platform::ui::BarButtonItem* nextButton() const { return next_button_.get(); }
  void toggleThumbnailViewWithAnimation(bool animated);
  bool isThumbViewShowing() const { return is_thumb_view_showing_; }
  bool isFullscreen() const { return is_fullscreen_; }
  void enterFullscreen();
  void exitFullscreen();
  // The right bar button: saves the shown picture (or, in chat-background
  // mode, makes it the background).
  void handleSaveTouch();
  void backButtonPressed();
  void dimissTrevikViewController();
  void didReceiveMemoryWarning() override;

  // The pages, and whether a page holds its full-size picture.
  TrevikPhotoView* pageView(int index) const;
  bool isLoaded(int index) const;
  const std::map<int, std::shared_ptr<TrevikPhoto>>& photoLoaders() const { return photo_loaders_; }
  platform::ui::ScrollView* scroller() const { return scroller_.get(); }
  platform::ui::ScrollView* thumbsView() const { return thumbs_view_.get(); }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The pager's events.
  void scrollViewWillBeginDragging(platform::ui::ScrollView& scroll) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scroll) override;
  void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& scroll, bool decelerate) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scroll) override;

  // TrevikPhotoDelegate
  void galleryPhotoDidLoadThumbnail(TrevikPhoto& photo, const platform::ui::ImagePtr& image) override;
  void galleryPhotoDidLoadFullsize(TrevikPhoto& photo, const platform::ui::ImagePtr& image) override;
  void galleryPhotoWillLoadThumbnailFromUrl(TrevikPhoto& photo, const std::string&) override;
  void galleryPhotoWillLoadThumbnailFromPath(TrevikPhoto& photo, const std::string&) override;
  void galleryPhotoWillLoadFullsizeFromUrl(TrevikPhoto& photo, const std::string&) override;
  void galleryPhotoDidReceiveResponse(TrevikPhoto& photo, int status, int32_t expectedLength) override;
  void galleryPhotoDidReceiveDataCurrentContentLength(TrevikPhoto& photo, int32_t received) override;
  void galleryPhotoDidFinishLoadingData(TrevikPhoto& photo) override;
  void galleryPhotoDidFailWithError(TrevikPhoto& photo, const std::string* error) override;
  // TrevikPhotoViewDelegate
  void didTapPhotoView(TrevikPhotoView& view) override;

 private:
  void destroyViews();
  // Every page's loader stopped, told nothing more and let go.
  void dropPhotoLoaders();
  void buildViews();
  void layoutViews();
  void arrangeThumbs();
  void moveScrollerToCurrentIndexWithAnimation(bool animated);
  void updateTitle();
  void updateCaption();
  void updateButtons();
  void setUseThumbnailView();
  void preLoadFullSizeImage();
  void loadFullsizeImageWithIndex(int index);
  void loadThumbnailImageWithIndex(int index);
  void loadAllThumbViewPhotos();
  TrevikPhoto* createGalleryPhotoForIndex(int index);
  TrevikPhoto* loaderOf(int index);
  void scrollingHasEnded();
  void handleThumbClick(TrevikPhotoView& thumb);
  void useAsChatBackground();
  void savePhotoToAlbum();

  TrevikViewControllerDelegate* source_;  // not owned
  std::string gallery_id_;
  int current_index_ = 0;
  int starting_index_ = 0;
  bool is_active_ = false;
  bool is_fullscreen_ = false;
  bool is_scrolling_ = false;
  bool is_thumb_view_showing_ = false;
  double start_content_offset_x_ = 0;
  double will_end_content_offset_x_ = 0;
  std::shared_ptr<platform::ui::View> inner_container_;
  std::shared_ptr<platform::ui::Toolbar> toolbar_;
  std::vector<platform::ui::BarButtonItemPtr> bar_items_;
  platform::ui::BarButtonItemPtr prev_button_;
  platform::ui::BarButtonItemPtr next_button_;
  double prev_next_button_size_ = 0;
  std::shared_ptr<platform::ui::ScrollView> thumbs_view_;
  std::shared_ptr<platform::ui::ScrollView> scroller_;
  std::shared_ptr<platform::ui::View> caption_container_;
  std::shared_ptr<platform::ui::Label> caption_;
  std::map<int, std::shared_ptr<TrevikPhoto>> photo_loaders_;
  std::vector<std::shared_ptr<TrevikPhotoView>> photo_thumbnail_views_;
  std::vector<std::shared_ptr<TrevikPhotoView>> photo_views_;
  bool is_from_chatbackgroud_ = false;
  std::string image_path_;
  std::string one_chat_imagename_;
  std::weak_ptr<TrevikChatBackgroundDelegate> predelegete_;
};

}  // namespace fileassistant
