// The picker's full-screen preview: pages sideways through the pictures its
// source lists, shows the position ("3 / 12") and a tick button that ticks or
// unticks the picture on screen through the source.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/assets_library.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {
class Button;
class ImageView;
}  // namespace platform::ui

namespace fileassistant {

class ZelmImagePreViewViewController;

class ZelmImagePreViewViewControllerDelegate {
 public:
  virtual ~ZelmImagePreViewViewControllerDelegate() = default;
  virtual int numberOfPhotosForZelmImagePreViewViewController(ZelmImagePreViewViewController& preview) = 0;
  virtual platform::ui::AssetPtr imagePreViewViewControllerAssetAtIndex(ZelmImagePreViewViewController& preview,
                                                                        int index) = 0;
  virtual bool imagePreViewViewControllerIsSelectedAtIndex(ZelmImagePreViewViewController& preview, int index) = 0;
  // Toggles the tick; whether it is ticked afterwards.
  virtual bool imagePreViewViewControllerDidSelectAtIndex(ZelmImagePreViewViewController& preview, int index) = 0;
};

class ZelmImagePreViewViewController : public platform::ui::ViewController, public platform::ui::ScrollViewDelegate {
 public:
  explicit ZelmImagePreViewViewController(int index);

  void setPhotoSource(ZelmImagePreViewViewControllerDelegate* source) { photoSource_ = source; }
  int currentIndex() const { return currentIndex_; }
  void gotoImageByIndex(int index);
  void next() { gotoImageByIndex(currentIndex_ + 1); }
  void clickOnSelectBtn();
  platform::ui::Button* selectBtn() const { return selectBtn_.get(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scroll) override;

 private:
  int count();
  void updateTitle();
  void updateSelectBtn();
  void load(int index);

  int currentIndex_;
  ZelmImagePreViewViewControllerDelegate* photoSource_ = nullptr;  // not owned
  std::shared_ptr<platform::ui::ScrollView> scroller_;
  std::vector<std::shared_ptr<platform::ui::ImageView>> photoViews_;
  std::shared_ptr<platform::ui::Button> selectBtn_;
};

}  // namespace fileassistant
