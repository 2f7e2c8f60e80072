// The portal's small messages: a warning toast (a text shown alone for two
// seconds), the progress overlay of a page, and the network reachability
// the pages read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace shell {

class Hud {
 public:
  // Shows the text over the key window for two seconds (the portal's
  // text-only HUD).
  static void showWarningWithText(const std::string& text);
  // The toasts shown so far (tests, console).
  static std::vector<std::string> shownWarnings();
  static void clearShownWarnings();
};

// A dimmed panel with a text over a page's view; hidden until shown. The
// first showing puts it on the view it was made for, unless it was placed
// elsewhere already.
class ProgressOverlay : public platform::ui::View {
 public:
  ProgressOverlay(platform::ui::View& host, const std::string& text);
  void show();
  void hide();
  bool isShown() const { return !hidden; }
  const std::string& text() const { return label_->text; }
  // Rests the panel this many points below (negative: above) where it was
  // made; setting it again replaces the offset, it does not add to it.
  void setYOffset(double points);

 private:
  std::shared_ptr<platform::ui::Label> label_;
  std::weak_ptr<platform::ui::View> host_;
  platform::ui::Rect rest_;
};

// Whether the internet can be reached (true until told otherwise).
bool isInternetReachable();
void setInternetReachable(bool reachable);

}  // namespace shell
