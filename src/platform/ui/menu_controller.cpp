/*
 * Takes one shared menu through showing, updating and hiding. shown_ is a snapshot of the items
 * that could perform, and a tap's index counts in it, not in menuItems. Every way of closing ends
 * in hide, which does nothing when the menu is already down.
 */
#include "platform/ui/menu_controller.h"

#include "platform/notification_center.h"

namespace platform::ui {

MenuController& MenuController::shared() {
  // Lives until exit: screens that go while the process ends (the window
  // goes with the application's delegate) may still close it.
  static MenuController* menu = new MenuController();
  return *menu;
}

void MenuController::setTargetRectInView(Rect rect, View* view) {
  target_rect_ = rect;
  target_view_ = view;
}

std::vector<MenuItem> MenuController::performable() const {
  std::vector<MenuItem> out;
  for (const auto& item : menuItems) {
    if (!item.canPerform || item.canPerform()) out.push_back(item);
  }
  return out;
}

void MenuController::setMenuVisible(bool visible, bool) {
  if (!visible) {
    hide();
    return;
  }
  if (visible_) {
    update();
    return;
  }
  auto items = performable();
  if (items.empty()) return;
  auto& center = NotificationCenter::defaultCenter();
  center.post(kMenuControllerWillShowMenuNotification);
  shown_ = std::move(items);
  visible_ = true;
  center.post(kMenuControllerDidShowMenuNotification);
}

void MenuController::update() {
  if (!visible_) return;
  shown_ = performable();
  if (shown_.empty()) hide();
}

void MenuController::hide() {
  if (!visible_) return;
  auto& center = NotificationCenter::defaultCenter();
  // Goes out while the shown items and the target view are still set, so observers can read what
  // is about to go.
  center.post(kMenuControllerWillHideMenuNotification);
  visible_ = false;
  shown_.clear();
  target_view_ = nullptr;
  center.post(kMenuControllerDidHideMenuNotification);
  if (onHide) onHide();
}

bool MenuController::tapItemAtIndex(int index) {
  if (!visible_ || index < 0 || index >= static_cast<int>(shown_.size())) return false;
  // Copied out, because the action may itself update or hide the menu and so replace shown_; the
  // hide below then returns early if the menu is already down.
  auto action = shown_[index].action;
  if (action) action();
  hide();
  return true;
}

}  // namespace platform::ui
