// The root view of the picture pagers (the viewer and the picked-picture
// preview): it tells its screen whenever its size changes, so that the pages
// are laid out again for the frame the navigation container finally gives
// (a screen is sized under the bar only after it has appeared).
#pragma once

#include <functional>

#include "platform/ui/view.h"

namespace fileassistant {

class PagerContainerView : public platform::ui::View {
 public:
  using View::View;
  std::function<void()> onResize;

  void layoutSubviews() override {
    const platform::ui::Size now = bounds().size;
    if (now == laid_out_) return;
    laid_out_ = now;
    if (onResize) onResize();
  }

 private:
  platform::ui::Size laid_out_{};
};

}  // namespace fileassistant
