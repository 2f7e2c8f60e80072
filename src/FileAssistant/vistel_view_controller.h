// The full-screen picture gallery: one page per picture, opened at a given
// index, paged sideways, the shown picture and its neighbours loaded ahead
// (from the receive folder's cache, else from the file service, or from a
// local file), zoomed by a double tap, saved to the photo album from the bar
// below. In chat-background mode it confirms a picked picture instead: its
// right bar button "使用" makes the picture the chat background.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

namespace fileassistant {

class VistelViewController;

// The chat background files, in the user's chat-background folder, and the
// stored flag that tells the chats a background changed.
inline constexpr const char* kChatBackgroundChangedKey = "is_chat_backgroud_change";
inline constexpr const char* kAllChatsBackgroundFile = "ChatBackground.jpg";

enum VistelPhotoSourceType { kVistelPhotoSourceNetwork = 0, kVistelPhotoSourceLocal = 1 };

// The gallery's pictures, by index; size 0 is the thumbnail, 1 the picture.
class VistelPhotoSource {
 public:
  virtual ~VistelPhotoSource() = default;
  virtual int numberOfPhotosForPhotoGallery(VistelViewController& gallery) = 0;
  // A network picture comes from its URL, a local one from its file.
  virtual int photoGallerySourceTypeForPhotoAtIndex(VistelViewController& gallery, int index) {
    (void)gallery;
    (void)index;
    return kVistelPhotoSourceNetwork;
  }
  virtual std::string photoGalleryUrlForPhotoSizeAtIndex(VistelViewController& gallery, int size, int index) = 0;
  virtual std::string photoGalleryFilePathForPhotoSizeAtIndex(VistelViewController& gallery, int size, int index) {
    (void)gallery;
    (void)size;
    (void)index;
    return "";
  }
  // The back button, before the gallery leaves.
  virtual std::string photoGalleryClickOnBackBtn(VistelViewController& gallery) {
    (void)gallery;
    return "";
  }
};

// Told after a picture became one conversation's background.
class VistelChatBackgroundDelegate {
 public:
  virtual ~VistelChatBackgroundDelegate() = default;
  virtual void backToTalkSession() = 0;
};

class VistelViewController : public platform::ui::ViewController, public platform::ui::ScrollViewDelegate {
 public:
  static constexpr double kMaxZoom = 2.0;
  // The pictures loaded ahead on each side of the shown one.
  static constexpr int kPreload = 1;

  VistelViewController(VistelPhotoSource* source, int currentIndex);
  ~VistelViewController() override;

  // Chat-background mode, set before the gallery is shown: the picked
  // picture's file (waiting in the chat-background folder), the background
  // file it becomes (empty: every chat's "ChatBackground.jpg") and the
  // screen told when one conversation's background was set.
  void setIs_from_chatbackgroud(bool on) { is_from_chatbackgroud_ = on; }
  bool is_from_chatbackgroud() const { return is_from_chatbackgroud_; }
  void setImagePath(const std::string& path) { image_path_ = path; }
  const std::string& imagePath() const { return image_path_; }
  void setOne_chat_imagename(const std::string& name) { one_chat_imagename_ = name; }
  const std::string& one_chat_imagename() const { return one_chat_imagename_; }
  void setPredelegete(std::weak_ptr<VistelChatBackgroundDelegate> delegate) { predelegete_ = std::move(delegate); }
  // The source goes away before the gallery (none: no pictures).
  void setPhotoSource(VistelPhotoSource* source) { source_ = source; }

  int currentIndex() const { return current_; }
  int numberOfPhotos() const { return count_; }
  // Shows the page (a swipe's end, or the console).
  void moveToPhotoAtIndex(int index);
  void next() { moveToPhotoAtIndex(current_ + 1); }
  void previous() { moveToPhotoAtIndex(current_ - 1); }
  // A double tap: zoomed in, or back to the whole picture.
  void toggleZoom();
  double zoomScale() const { return zoom_; }
  // Saves the shown picture to the album; false when it is not loaded.
  bool savePhoto();
  // The right bar button: in chat-background mode the picture becomes the
  // background and the picker holding the gallery closes; otherwise the
  // same as savePhoto.
  void handleSaveTouch();
  void backAction();
  // The picture of a page, once loaded; the page's image view.
  bool isLoaded(int index) const;
  platform::ui::ImageView* pageView(int index) const;
  // Where a picture's URL is cached in the receive folder.
  static std::string cachePathForUrl(const std::string& url, bool small);

  void loadView() override;
  void viewDidLoad() override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scroll) override;

 private:
  struct Alive;
  void load(int index);
  void loaded(int index, const std::string& path);
  void updateTitle();
  void useAsChatBackground();
  bool isLocal(int index);
  std::string fullPathOf(int index);

  VistelPhotoSource* source_;  // not owned
  int current_ = 0;
  int count_ = 0;
  double zoom_ = 1.0;
  std::shared_ptr<platform::ui::ScrollView> pages_;
  std::vector<std::shared_ptr<platform::ui::ImageView>> page_views_;
  std::map<int, bool> loaded_;
  std::map<int, bool> loading_;
  std::shared_ptr<platform::ui::Button> save_button_;
  std::shared_ptr<platform::ui::Label> tip_;
  std::shared_ptr<Alive> alive_;
  bool is_from_chatbackgroud_ = false;
  std::string image_path_;
  std::string one_chat_imagename_;
  std::weak_ptr<VistelChatBackgroundDelegate> predelegete_;
};

}  // namespace fileassistant
