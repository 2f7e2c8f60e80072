// The application object: the key window, touch blocking (counted, as modal
// indicators nest), the status bar and the icon badge, and URL opening.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

class Window;

enum class StatusBarStyle { Default, LightContent, BlackOpaque };

class Application {
 public:
  static Application& shared();

  Window* keyWindow() const { return key_window_; }
  void setKeyWindow(Window* w) { key_window_ = w; }
  // The windows that have been shown, in the order they were first shown
  // (a window leaves the list when it goes away); the first one is the
  // application's first window whichever is key.
  const std::vector<Window*>& windows() const { return windows_; }
  Window* firstWindow() const { return windows_.empty() ? key_window_ : windows_.front(); }
  void addWindow(Window* w);
  void removeWindow(Window* w);

  // Every begin needs its own end; extra ends are ignored.
  void beginIgnoringInteractionEvents() { ++ignoring_; }
  void endIgnoringInteractionEvents() {
    if (ignoring_ > 0) --ignoring_;
  }
  bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

  StatusBarStyle statusBarStyle = StatusBarStyle::Default;
  // The status bar's orientation, as the interface orientations number it
  // (1 portrait, 2 upside down, 3 landscape right, 4 landscape left).
  int statusBarOrientation = 1;
  bool statusBarHidden = false;
  long applicationIconBadgeNumber = 0;
  bool networkActivityIndicatorVisible = false;

  // Opening a URL outside the application goes to the handler; without one
  // it is only recorded. The application's start installs the device's
  // (device_urls.h: the phone, the browser, the installed applications);
  // without a handler nothing can be opened.
  std::function<bool(const std::string&)> urlHandler;
  bool openURL(const std::string& url);
  std::function<bool(const std::string&)> canOpenURLHandler;
  bool canOpenURL(const std::string& url) const;
  const std::vector<std::string>& openedURLs() const { return opened_; }

  // Back to the state of a fresh start (tests).
  void reset();

 private:
  Window* key_window_ = nullptr;
  std::vector<Window*> windows_;
  int ignoring_ = 0;
  std::vector<std::string> opened_;
};

}  // namespace platform::ui
