// The root view of the picture pagers (the viewer and the picked-picture
// preview): it tells its screen whenever its size changes, so that the pages
// are laid out again for the frame the navigation container finally gives
// (a screen is sized under the bar only after it has appeared).
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/screen.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace fileassistant {

class PagerContainerView : public platform::ui::View {
 public:
  using View::View;
  std::function<void()> onResize;

  // A pager screen's root: the screen's size, black, following its
  // container's size, laying the pages out again on each change.
  static std::shared_ptr<PagerContainerView> make(std::function<void()> layout) {
    auto root = std::make_shared<PagerContainerView>(platform::ui::Screen::bounds());
    root->backgroundColor = platform::ui::Color::black();
    root->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
    root->onResize = std::move(layout);
    return root;
  }

  // The screen at its end: the view (which something else may still hold)
  // no longer calls it.
  static void detach(platform::ui::ViewController& screen) {
    if (!screen.isViewLoaded()) return;
    if (auto* root = dynamic_cast<PagerContainerView*>(screen.view().get())) root->onResize = nullptr;
  }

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
