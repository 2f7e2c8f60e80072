/*
 * Holds the state of the one shared application object: its windows, the URLs it was asked to open
 * and the handlers that decide about them. Windows are plain pointers it does not own, so a window
 * must be removed before it is destroyed.
 */
#include "platform/ui/application.h"

#include <algorithm>

#include "platform/ui/bar_button_item.h"
#include "platform/ui/navigation_controller.h"

namespace platform::ui {

Application& Application::shared() {
  static Application app;
  return app;
}

bool Application::openURL(const std::string& url) {
  // Recorded before the handler is asked, so a URL the handler refuses is listed too.
  opened_.push_back(url);
  return urlHandler ? urlHandler(url) : true;
}

bool Application::canOpenURL(const std::string& url) const {
  return canOpenURLHandler ? canOpenURLHandler(url) : false;
}

void Application::addWindow(Window* w) {
  // A window added again keeps its first place, which firstWindow() depends on.
  if (w && std::find(windows_.begin(), windows_.end(), w) == windows_.end()) windows_.push_back(w);
}

void Application::removeWindow(Window* w) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), w), windows_.end());
  if (key_window_ == w) key_window_ = nullptr;
}

// The windows list holds live windows only and stays: each leaves it as it goes.
void Application::reset() {
  key_window_ = nullptr;
  ignoring_ = 0;
  opened_.clear();
  statusBarStyle = StatusBarStyle::Default;
  statusBarHidden = false;
  applicationIconBadgeNumber = 0;
  networkActivityIndicatorVisible = false;
  urlHandler = nullptr;
  canOpenURLHandler = nullptr;
  // These rules are set through static functions of other classes, so they are cleared by call and
  // not with the members above.
  NavigationItem::setSideItemsRules(nullptr, nullptr);
  NavigationController::setRotationRules(nullptr, nullptr);
}

}  // namespace platform::ui
