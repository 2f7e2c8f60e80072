// The portal's tool: its folders under the caches, and the navigation bar's
// title and back button.
#pragma once

#include <functional>
#include <string>

namespace platform::ui {
class Label;
class ViewController;
}  // namespace platform::ui

class OATool {
 public:
  static std::string getUserIconPathDirectory();
  static std::string getRebellionImagePathDirectory();

  // The navigation-bar title look: bold 20-point white centred text on a
  // clear background with a black shadow one point down.
  static void setNavigationTitleLabel(const std::string& title, platform::ui::Label& label);
  // A back button of the image "nav_icon_back" as the screen's left bar
  // item; a tap (touch-up inside) runs the action.
  static void setNavigationBackButtonMethodSelf(platform::ui::ViewController& screen,
                                                std::function<void()> action);
};
