// The picker's full-screen preview: pages sideways through the grid
// thumbnails its photo source lists, each picture at screen size on a
// zooming page, shows the position ("3 / 12") and a tick button that ticks
// or unticks the picture on screen through the source. A tap on a picture
// hides or shows every bar.
#pragma once

#include <memory>
#include <vector>

#include "FileAssistant/elc_image_pre_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {
class Button;
class Control;
}

namespace fileassistant {

class ZelmAsset;
class ZelmImagePreViewViewController;

class ZelmImagePreViewViewControllerDelegate {
 public:
  virtual ~ZelmImagePreViewViewControllerDelegate() = default;
  virtual int numberOfPhotosForZelmImagePreViewViewController(ZelmImagePreViewViewController& preview) = 0;
  virtual ZelmAsset* imagePreViewViewControllerZelmAssetAtIndex(ZelmImagePreViewViewController& preview,
                                                                 int index) = 0;
  // Toggles that picture's tick; whether it is ticked afterwards (a source at
  // its limit refuses and answers false).
  virtual bool imagePreViewViewControllerDidSelectAtIndex(ZelmImagePreViewViewController& preview, int index) {
    (void)preview;
    (void)index;
    return false;
  }
};

class ZelmImagePreViewViewController : public platform::ui::ViewController,
                                       public platform::ui::ScrollViewDelegate,
                                       public ELCImagePreViewDelegate {
 public:
  explicit ZelmImagePreViewViewController(int index);
  ~ZelmImagePreViewViewController() override;

  ZelmImagePreViewViewControllerDelegate* photoSource = nullptr;  // not retained
  bool hideTitle = false;

  int currentIndex() const { return current_index_; }
  void gotoImageByIndex(int index, bool animated);
  // The next picture (the last one stays).
  void next();
  // The bar action of that name: writes a trace line and does nothing else.
  void next(platform::ui::Control& sender);
  void back();
  // What a tap on the tick button does (the picker's send uses it).
  void selectCurrentImage();
  void clickOnSelectBtn();
  platform::ui::Button* selectBtn() const { return select_btn_.get(); }
  bool isFullscreen() const { return is_fullscreen_; }
  void enterFullscreen();
  void exitFullscreen();
  // The pages, one per picture.
  const std::vector<std::shared_ptr<ELCImagePreView>>& photoViews() const { return photo_views_; }
  platform::ui::ScrollView* scroller() const { return scroller_.get(); }
  void resetImageViewZoomLevels();
  // That page back at its smallest zoom.
  void resizeImageViewAtIndex(int index);
  // Takes that page out of the pager, then lays out again and updates the
  // title and the tick button.
  void removeImageAtIndex(int index);
  // Let touches into the application again / stop them all.
  static void enableApp();
  static void disableApp();
  // Every page back at its smallest zoom before the turn.
  void willRotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation, double duration) override;
  bool turnsEveryWayInItsContainers() const override { return true; }
  // The order pictures were loaded in, for the preload's order.
  const std::vector<int>& loadOrder() const { return load_order_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void didReceiveMemoryWarning() override;
  void viewDidUnload() override;

  // The pager's events.
  void scrollViewDidScroll(platform::ui::ScrollView& scroll) override;
  void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& scroll, bool decelerate) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scroll) override;
  // A page's single tap.
  void didTapELCImagePreView(ELCImagePreView& page) override;

 private:
  int count();
  void reloadGallery();
  void buildViews();
  void destroyViews();
  void layoutViews();
  void moveScrollerToCurrentIndexWithAnimation(bool animated);
  void scrollingHasEnded();
  void updateTitle();
  void updateSelectBtn();
  void preLoadFullSizeImage();
  void loadFullsizeImageWithIndex(int index);

  int current_index_;
  std::vector<std::shared_ptr<ELCImagePreView>> photo_views_;
  std::shared_ptr<platform::ui::Button> select_btn_;
  std::shared_ptr<platform::ui::View> inner_container_;
  std::shared_ptr<platform::ui::ScrollView> scroller_;
  bool is_fullscreen_ = false;
  bool is_scrolling_ = false;
  std::vector<int> load_order_;
};

}  // namespace fileassistant
