// A container screen that shows one child at a time and switches between
// them with a bar of image tab buttons (top or bottom, of a chosen height),
// an indicator sliding under the selected tab, and a sideways slide of the
// pages when the switch is animated.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view_controller.h"

class ZRTabBarController;

// Every operation is optional.
class ZRTabBarControllerDelegate {
 public:
  virtual ~ZRTabBarControllerDelegate() = default;
  virtual bool zr_tabBarControllerShouldSelectViewControllerAtIndex(ZRTabBarController&,
                                                                   platform::ui::ViewController&, uint32_t) {
    return true;
  }
  virtual void zr_tabBarControllerDidSelectViewControllerAtIndex(ZRTabBarController&, platform::ui::ViewController&,
                                                                uint32_t) {}
  // Whether the delegate gives each tab its own height.
  virtual bool respondsToHeightAtIndex() const { return false; }
  virtual double zr_tabBarControllerHeightAtIndex(ZRTabBarController&, double /*index*/) { return 0; }
};

class ZRTabBarController : public platform::ui::ViewController {
 public:
  static constexpr uint32_t kNotFound = 0x7FFFFFFF;
  static constexpr int kButtonTagBase = 1000;
  static constexpr int kIconTagOffset = 1000;
  static constexpr double kDefaultTabBarHeightPoints = 44;
  static constexpr double kSlideSeconds = 0.3;

  ZRTabBarController() = default;
  ~ZRTabBarController() override;

  const std::vector<std::shared_ptr<platform::ui::ViewController>>& viewControllers() const { return children_; }
  // A missing (null) entry is never inserted: the list keeps the others.
  void setViewControllers(const std::vector<std::shared_ptr<platform::ui::ViewController>>& list);
  uint32_t selectedIndex() const { return selected_; }
  void setSelectedIndex(uint32_t index) { setSelectedIndexAnimated(index, false); }
  void setSelectedIndexAnimated(uint32_t index, bool animated);
  platform::ui::ViewController* selectedViewController() const;
  void setSelectedViewController(const platform::ui::ViewController* vc) { setSelectedViewControllerAnimated(vc, false); }
  void setSelectedViewControllerAnimated(const platform::ui::ViewController* vc, bool animated);
  // Yes only when every child supports the orientation.
  bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) override;

  ZRTabBarControllerDelegate* delegate = nullptr;  // not owned
  // Under the bar's background picture (set before the view loads).
  platform::ui::Color barBackgroundColor = platform::ui::Color::clear();
  std::vector<platform::ui::ImagePtr> buttonsImageArray;
  std::vector<platform::ui::ImagePtr> buttonsSelectedImageArray;
  std::vector<platform::ui::ImagePtr> iconsImageArray;
  std::vector<platform::ui::ImagePtr> iconsSelectedImageArray;
  platform::ui::ImagePtr indicateImage;
  platform::ui::ImagePtr bgImage;
  int32_t position = 0;  // 1: the bar at the bottom; anything else: at the top
  double tabBarHeight = 0;
  // Room kept free under every icon (points), for a title its owner puts
  // there; the icon then keeps its proportions in the rest of the tab.
  double iconBottomInset = 0;

  std::shared_ptr<platform::ui::View> tabButtonsContainerView;
  std::shared_ptr<platform::ui::View> contentContainerView;
  std::shared_ptr<platform::ui::View> tabIconsContainerView;
  std::shared_ptr<platform::ui::ImageView> indicatorImageView;

  void loadView() override;
  // The platform let the view go: the containers and the indicator go with it.
  void viewDidUnload() override;
  platform::ui::ViewController* frontmostChild() override;
  // The layout pass of the controller's view: the tab buttons and icons.
  void layoutTabButtons();
  // Shows or hides the whole bar (background, buttons, icons); while it is
  // hidden the pages take its place too.
  void setTabBarShown(bool shown);
  bool isTabBarShown() const { return bar_shown_; }

 protected:
  std::vector<platform::ui::ViewController*> appearanceChildren() override;

 private:
  void reloadTabButtons();
  void removeTabButtons();
  void addTabButtons();
  void selectTabButton(uint32_t index, bool selected);
  void centreIndicatorOnButton(const platform::ui::View& button);
  platform::ui::Button* tabButton(uint32_t index) const;
  static platform::ui::ImagePtr entry(const std::vector<platform::ui::ImagePtr>& list, size_t index);

  std::vector<std::shared_ptr<platform::ui::ViewController>> children_;
  uint32_t selected_ = 0;
  std::shared_ptr<platform::ui::ImageView> background_;
  bool bar_shown_ = true;
  // The appearance ends of the slide still running, and its number: a new
  // choice ends that slide's appearances at once, and the slide's own
  // completion then ends none.
  std::function<void()> slideEnd_;
  uint64_t slideSerial_ = 0;
};
