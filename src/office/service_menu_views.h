// The views under a service account's stream: the menu bar whose buttons
// the service defines, the pop-up list of a parent menu's sub-menus (one
// shared presenter slides it up from behind the bar, with an arrow at the
// tapped button), the "sending" indicator of a menu command, and the
// sub-menu record. The views know nothing of services: they get titles and
// a block that receives the tapped entry's index.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Utils/small_buttons.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/view.h"

struct MenuItem {
  std::string title;
  bool showIcon = false;
};

// One sub-menu of a parent menu.
struct ServiceMenuInfo {
  std::string sid, serviceResId, name, content, url, submenus, appcode, msgcode;
  int32_t type = 0;
  std::optional<double> updatetime;
  std::string description() const;
};

class ServiceToolbar : public platform::ui::View {
 public:
  static constexpr double kHeightPoints = 44;
  ServiceToolbar(std::vector<MenuItem> items, std::function<void(int)> actionBlock);
  void buttonClicked(int tag) {
    if (actionBlock) actionBlock(tag);
  }
  std::string consoleDescription() const override { return "(菜单)"; }

  std::vector<MenuItem> items;
  std::function<void(int)> actionBlock;
  std::vector<std::shared_ptr<CYButton>> buttons;
  std::vector<std::shared_ptr<platform::ui::ImageView>> separators;
};

class PopView : public platform::ui::View {
 public:
  static constexpr double kRowHeightPoints = 44;
  static constexpr double kArrowHeightPoints = 10;
  PopView(std::vector<std::string> items, std::function<void(int)> actionBlock);
  void buttonClicked(int tag) {
    if (actionBlock) actionBlock(tag);
  }

  std::vector<std::string> items;
  std::shared_ptr<platform::ui::ImageView> backgroundImageView;
  std::vector<std::shared_ptr<platform::ui::Button>> rows;
  std::function<void(int)> actionBlock;
  // Where the arrow points, measured from the list's left edge.
  double arrowX = 0;
};

class ServiceActionPopView {
 public:
  static constexpr double kSlideSeconds = 0.3;
  static constexpr double kCornerRadiusPoints = 5;
  static ServiceActionPopView& sharedInstance();

  void showItemsInViewBelowViewAtPointActionBlock(std::vector<std::string> items, platform::ui::View* inView,
                                                  platform::ui::View* belowView, platform::ui::Point atPoint,
                                                  std::function<void(int)> actionBlock);
  void closePopView();
  // True while the list is in the host (also while it slides away).
  bool isShow() const { return popView && popView->superview() != nullptr; }
  // The list's frame for its size and the anchor, kept inside the host.
  platform::ui::Rect frameForPopView(platform::ui::Size size) const;
  // The list's background for its size, with the arrow at `arrowX` points
  // from its left edge: a white rounded panel over the arrow's height and
  // a downward arrow, both outlined in light grey.
  static platform::ui::ImagePtr backgroundImage(platform::ui::Size size, double arrowX);

  std::vector<std::string> items;
  std::function<void(int)> actionBlock;
  platform::ui::View* showInView = nullptr;  // not owned
  platform::ui::View* belowView = nullptr;   // not owned
  platform::ui::Point showAtPoint;
  std::shared_ptr<PopView> popView;
  std::shared_ptr<platform::ui::View> touchView;

 private:
  ServiceActionPopView() = default;
  void showPopView();
  static void removePopView(const std::shared_ptr<PopView>& view);
};

class MessageLoadingView : public platform::ui::View {
 public:
  MessageLoadingView();
  static std::shared_ptr<MessageLoadingView> loadFromXib() { return std::make_shared<MessageLoadingView>(); }
  void startLoading();
  void stopLoading();

  std::shared_ptr<platform::ui::View> backgroundView;
  std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicator;
  std::shared_ptr<platform::ui::Label> messageLabel;
};
