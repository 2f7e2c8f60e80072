// Opens tapped web addresses for a screen while it is visible: between
// start() (from viewWillAppear) and stop() (from viewWillDisappear) every
// "OPEN_WEB_NOTIFICATION" pushes a web page screen for the posted address
// on the screen's navigation controller.
#pragma once

#include <cstdint>

namespace platform::ui {
class ViewController;
}

namespace conv {

class WebLinkOpener {
 public:
  WebLinkOpener() = default;
  WebLinkOpener(const WebLinkOpener&) = delete;
  WebLinkOpener& operator=(const WebLinkOpener&) = delete;
  ~WebLinkOpener() { stop(); }

  void start(platform::ui::ViewController& screen);
  void stop();
  bool observing() const { return token_ != 0; }

 private:
  uint64_t token_ = 0;
};

}  // namespace conv
