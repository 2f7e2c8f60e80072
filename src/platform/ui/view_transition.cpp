/*
 * Swaps one view for another, or applies changes to a single view, inside animateWithDuration,
 * after noting the request in one shared record that a rejected call leaves untouched.
 */
#include "platform/ui/view_transition.h"

#include <algorithm>

#include "platform/run_loop.h"

namespace platform::ui {

namespace {
ViewTransitionRecord g_last;

void fail(std::function<void(bool)> completion) {
  if (!completion) return;
  // Posted rather than called, so the completion does not run inside the caller's own transition
  // call.
  RunLoop::main().post([completion = std::move(completion)] { completion(false); });
}
}  // namespace

ViewTransitionRecord lastViewTransition() { return g_last; }

void transitionFromViewToView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to,
                              double seconds, unsigned options, std::function<void(bool)> completion) {
  if (!from || !to || from == to || !from->superview()) {
    fail(std::move(completion));
    return;
  }
  View* parent = from->superview();
  g_last = ViewTransitionRecord{transitionOf(options), seconds, from, to, parent};
  // The block captures locals by reference, so it has to run before this function returns.
  animateWithDuration(seconds, 0, options, [&] {
    if (options & kAnimationOptionShowHideTransitionViews) {
      from->hidden = true;
      to->hidden = false;
      return;
    }
    // `to` leaves its old place first, which may move `from` up one.
    if (to->superview()) to->removeFromSuperview();
    const auto& now = parent->subviews();
    // With siblings [to, from], removing `to` shifts `from` from index 1 to 0; `to` then goes in
    // at 0, and removing `from` leaves it there.
    size_t index = static_cast<size_t>(std::find(now.begin(), now.end(), from) - now.begin());
    parent->insertSubviewAtIndex(to, index);
    from->removeFromSuperview();
  }, std::move(completion));
}

void transitionWithView(View& view, double seconds, unsigned options, const std::function<void()>& changes,
                        std::function<void(bool)> completion) {
  g_last = ViewTransitionRecord{transitionOf(options), seconds, {}, {}, &view};
  animateWithDuration(seconds, 0, options, changes, std::move(completion));
}

}  // namespace platform::ui
