// The edit menu (copy, forward, delete ...) that a long press shows over a
// message: items with titles and actions, pointed at a rectangle in a view.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace platform::ui {

class View;

struct MenuItem {
  std::string title;
  std::function<void()> action;
};

class MenuController {
 public:
  static MenuController& shared();

  std::vector<MenuItem> menuItems;
  void setTargetRectInView(Rect rect, View* view);
  Rect targetRect() const { return target_rect_; }
  View* targetView() const { return target_view_; }
  bool isMenuVisible() const { return visible_; }
  void setMenuVisible(bool visible, bool animated = false);
  // The user picks an item: the menu hides, then the item's action runs.
  bool tapItemAtIndex(int index);
  // Called whenever the menu hides.
  std::function<void()> onHide;

 private:
  Rect target_rect_;
  View* target_view_ = nullptr;
  bool visible_ = false;
};

}  // namespace platform::ui
