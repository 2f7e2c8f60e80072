// The full-screen picture gallery: one page per picture, opened at a given
// index, paged sideways, the shown picture and its neighbours loaded ahead
// (from the receive folder's cache, else from the file service), zoomed by a
// double tap, saved to the photo album from the bar below.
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

// The gallery's pictures, by index; size 0 is the thumbnail, 1 the picture.
class VistelPhotoSource {
 public:
  virtual ~VistelPhotoSource() = default;
  virtual int numberOfPhotosForPhotoGallery(VistelViewController& gallery) = 0;
  virtual std::string photoGalleryUrlForPhotoSizeAtIndex(VistelViewController& gallery, int size, int index) = 0;
  // The back button, before the gallery leaves.
  virtual std::string photoGalleryClickOnBackBtn(VistelViewController& gallery) {
    (void)gallery;
    return "";
  }
};

class VistelViewController : public platform::ui::ViewController, public platform::ui::ScrollViewDelegate {
 public:
  static constexpr double kMaxZoom = 2.0;
  // The pictures loaded ahead on each side of the shown one.
  static constexpr int kPreload = 1;

  VistelViewController(VistelPhotoSource* source, int currentIndex);
  ~VistelViewController() override;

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
};

}  // namespace fileassistant
