// A web page popped over a host view with a close button under it; both
// follow the device between portrait and landscape.
#pragma once

#include <memory>
#include <string>

#include "platform/motion_sensors.h"
#include "platform/ui/button.h"
#include "platform/ui/web_view.h"

class PopUpWebView {
 public:
  // Posted when the device turns, with userInfo {"orientation": N}: 1
  // portrait, 2 upside down, 3 landscape-left, 4 landscape-right.
  static constexpr const char* kOrientationNotification = platform::kDeviceOrientationDidChangeNotification;
  static constexpr double kTabBarPoints = 49;
  static constexpr double kFadeSeconds = 0.5;

  PopUpWebView(platform::ui::View& mainView, double padding, bool isTabbar, bool rightRotateable, float alpha);
  ~PopUpWebView();
  PopUpWebView(const PopUpWebView&) = delete;
  PopUpWebView& operator=(const PopUpWebView&) = delete;

  void openUrlView(const std::string& url);
  // The close button: both views fade out (they stay in the host view).
  void buttonClick();
  void didRotate(int orientation);
  void setLandscape();
  void setPortrait();

  platform::ui::View& mainView;
  std::shared_ptr<platform::ui::WebView> popUpView;
  std::shared_ptr<platform::ui::Button> closeButton;
  platform::ui::Rect windowPortrait, windowLandscape, buttonPortrait, buttonLandscape;
  float alpha;
  bool rotateable;
  bool beforeWasLandscape = false;
};
