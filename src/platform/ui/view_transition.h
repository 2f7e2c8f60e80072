// Transitions between two views (a flip, a curl, a cross-fade). Headless,
// the change is made at once and the completion runs when the duration has
// passed on the main run loop's clock, as with animation blocks.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/animation.h"
#include "platform/ui/view.h"

namespace platform::ui {

enum TransitionOptions : unsigned {
  // Hide `from` and show `to` instead of taking `from` out of the tree.
  kAnimationOptionShowHideTransitionViews = 1u << 8,
  kAnimationOptionTransitionNone = 0,
  kAnimationOptionTransitionFlipFromLeft = 1u << 20,
  kAnimationOptionTransitionFlipFromRight = 2u << 20,
  kAnimationOptionTransitionCurlUp = 3u << 20,
  kAnimationOptionTransitionCurlDown = 4u << 20,
  kAnimationOptionTransitionCrossDissolve = 5u << 20,
  kAnimationOptionTransitionFlipFromTop = 6u << 20,
  kAnimationOptionTransitionFlipFromBottom = 7u << 20,
};

// The transition bits of an options value.
inline unsigned transitionOf(unsigned options) { return options & (7u << 20); }

// Puts `to` where `from` is in from's superview (same place among its
// siblings; to's frame as it is), and takes `from` out, or with
// kAnimationOptionShowHideTransitionViews hides `from` and shows `to`
// (both already in the tree). Nothing happens, and the completion reports
// false, when `from` has no superview or a view is missing.
void transitionFromViewToView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to,
                              double seconds, unsigned options,
                              std::function<void(bool finished)> completion = {});
// Makes the changes to a view (its subviews, their looks) under a transition.
void transitionWithView(View& view, double seconds, unsigned options,
                        const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {});

// The transition started last, for tests and diagnostics.
struct ViewTransitionRecord {
  unsigned transition = kAnimationOptionTransitionNone;
  double seconds = 0;
  std::weak_ptr<View> from;
  std::weak_ptr<View> to;
  const View* container = nullptr;
};
ViewTransitionRecord lastViewTransition();

}  // namespace platform::ui
