// Frame animations, transitions of adding and removing views, and the
// image view's fade.
#include "Utils/controls/view_animations.h"

#include <memory>

#include "platform/ui/animation.h"

namespace utils {

void setFrameDuration(View& v, Rect frame, double seconds) {
  // Held weakly, so a pending animation does not keep the view alive; a view no shared_ptr owns
  // locks to null and keeps its frame.
  std::weak_ptr<View> weak = v.weak_from_this();
  platform::ui::animateWithDuration(seconds, [weak, frame] {
    if (auto s = weak.lock()) s->setFrame(frame);
  });
}

void addSubviewWithTransitionDuration(View& parent, std::shared_ptr<View> sub, unsigned transition,
                                      double seconds) {
  platform::ui::transitionWithView(parent, seconds, platform::ui::transitionOf(transition),
                                   [&parent, sub] { parent.addSubview(sub); });
}

void removeWithTransitionDuration(View& v, unsigned transition, double seconds) {
  View* parent = v.superview();
  // The transition runs on the parent, so a view without one is left as it is.
  if (!parent) return;
  // The block holds a strong reference in keep, so v outlives its release by the parent while it
  // is being removed.
  platform::ui::transitionWithView(*parent, seconds, platform::ui::transitionOf(transition),
                                   [&v, keep = v.weak_from_this().lock()] { v.removeFromSuperview(); });
}

void imageViewEaseOutAndInAnimationWithEaseInImage(platform::ui::ImageView& view, ImagePtr image) {
  using namespace platform::ui;
  const unsigned fade = kAnimationOptionTransitionCrossDissolve;
  transitionWithView(view, kEaseOutAndInFadeSeconds, fade | kAnimationOptionCurveEaseOut,
                     [&view, image] { view.image = image; });
  // The block is empty because the image was already handed to the first transition; this call
  // adds only the ease-in fade.
  transitionWithView(view, kEaseOutAndInFadeSeconds, fade | kAnimationOptionCurveEaseIn, [] {});
}

}  // namespace utils
