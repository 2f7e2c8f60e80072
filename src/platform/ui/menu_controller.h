// The edit menu (copy, forward, delete ...) that a long press shows over a
// message: items with titles and actions, pointed at a rectangle in a view.
// Before it shows, the menu asks each item whether it can perform now and
// shows only those that can; it posts the will-show and did-show (will-hide
// and did-hide) notifications around a change of its visibility.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace platform::ui {

class View;

inline constexpr const char* kMenuControllerWillShowMenuNotification = "UIMenuControllerWillShowMenuNotification";
inline constexpr const char* kMenuControllerDidShowMenuNotification = "UIMenuControllerDidShowMenuNotification";
inline constexpr const char* kMenuControllerWillHideMenuNotification = "UIMenuControllerWillHideMenuNotification";
inline constexpr const char* kMenuControllerDidHideMenuNotification = "UIMenuControllerDidHideMenuNotification";

struct MenuItem {
  std::string title;
  std::function<void()> action;
  // Asked before the menu shows (the screen's can-perform check for this
  // item's action); absent means the item can always perform.
  std::function<bool()> canPerform = {};
};

class MenuController {
 public:
  static MenuController& shared();

  // Every item the menu may offer.
  std::vector<MenuItem> menuItems;
  // The items on show: those of menuItems that could perform when the menu
  // last showed (or was updated).
  const std::vector<MenuItem>& visibleMenuItems() const { return shown_; }
  void setTargetRectInView(Rect rect, View* view);
  Rect targetRect() const { return target_rect_; }
  View* targetView() const { return target_view_; }
  bool isMenuVisible() const { return visible_; }
  // Showing asks the items; with none that can perform the menu stays hidden
  // and posts nothing.
  void setMenuVisible(bool visible, bool animated = false);
  // Asks the items again while the menu shows; hides it when none is left.
  void update();
  // The user picks a shown item: its action runs, then the menu hides (the
  // will-hide observers run after the action, as screens expect).
  bool tapItemAtIndex(int index);
  // Called whenever the menu hides.
  std::function<void()> onHide;

 private:
  std::vector<MenuItem> performable() const;
  void hide();
  Rect target_rect_;
  View* target_view_ = nullptr;
  bool visible_ = false;
  std::vector<MenuItem> shown_;
};

}  // namespace platform::ui
