// The IM's back button, whose title also tells the unread total: "back(3)",
// capped at "(99+)". APPBackButtonUtil is the second look, without the cap.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/button.h"

class PSBackButtonUtil {
 public:
  static constexpr double kMinWidthPoints = 70;
  static constexpr double kHeightPoints = 40;
  static constexpr double kTitleFontSize = 17;
  static constexpr int kCountCap = 99;

  // A new back button; the localised "back" for an empty title.
  static std::shared_ptr<platform::ui::Button> initBackButton(const std::string& title);
  static std::shared_ptr<platform::ui::Button> initBackButton() { return initBackButton(""); }
  // 70 points, or wider by as much as the title is wider than "back".
  static double getLeftButtonWidth(const std::string& title);
  // Retitles the button for the current unread total and resizes it
  // (origin and height kept). The first argument is not used.
  static void showNoReadNumAndButtonAndBtnTitle(int unused, platform::ui::Button& button, const std::string& title);
  static void showNoReadNumAndButton(int unused, platform::ui::Button& button) {
    showNoReadNumAndButtonAndBtnTitle(unused, button, "");
  }
  // The counted title for a base title and a count.
  static std::string countedTitle(const std::string& base, int count);
};

class APPBackButtonUtil {
 public:
  static constexpr double kWidthPoints = 50;
  static std::shared_ptr<platform::ui::Button> initBackButton(const std::string& title);
  static std::shared_ptr<platform::ui::Button> initBackButton() { return initBackButton(""); }
  static void showNoReadNumAndButtonAndBtnTitle(int unused, platform::ui::Button& button, const std::string& title);
  static void showNoReadNumAndButton(int unused, platform::ui::Button& button) {
    showNoReadNumAndButtonAndBtnTitle(unused, button, "");
  }
};
