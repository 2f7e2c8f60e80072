// A transparent overlay over the whole screen while a row's swipe menu is
// open: it asks its delegate which view takes a touch at each point.
#pragma once

#include <functional>

#include "platform/ui/view.h"

class MenuOverlayView : public platform::ui::View {
 public:
  // The view that takes the touch at the point (in the overlay's
  // coordinates); null leaves the touch to the views below.
  using Delegate = std::function<platform::ui::View*(MenuOverlayView& overlay, platform::ui::Point p)>;

  explicit MenuOverlayView(platform::ui::Rect frame) : View(frame) { backgroundColor = platform::ui::Color::clear(); }
  Delegate delegate;

  platform::ui::View* hitTest(platform::ui::Point p) override {
    if (hidden || !pointInside(p)) return nullptr;
    return delegate ? delegate(*this, p) : nullptr;
  }
};
