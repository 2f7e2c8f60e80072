#include "platform/ui/menu_controller.h"

namespace platform::ui {

MenuController& MenuController::shared() {
  static MenuController menu;
  return menu;
}

void MenuController::setTargetRectInView(Rect rect, View* view) {
  target_rect_ = rect;
  target_view_ = view;
}

void MenuController::setMenuVisible(bool visible, bool) {
  if (visible && menuItems.empty()) visible = false;
  bool was = visible_;
  visible_ = visible;
  if (was && !visible) {
    target_view_ = nullptr;
    if (onHide) onHide();
  }
}

bool MenuController::tapItemAtIndex(int index) {
  if (!visible_ || index < 0 || index >= static_cast<int>(menuItems.size())) return false;
  auto action = menuItems[index].action;
  setMenuVisible(false);
  if (action) action();
  return true;
}

}  // namespace platform::ui
