/*
 * A check-out slider: the knob is dragged left along a track, and letting go at the left stop
 * tells the delegate. panImage() handles the whole drag, fading the hint text when it begins. A
 * drag that ends elsewhere or is cancelled goes through reset(), which brings knob and hint back.
 * After a completed slide the knob stays at the stop until reset() runs.
 */
#include "office/meeting/qz_silde_view.h"

#include "platform/ui/animation.h"
#include "platform/ui/image.h"

using platform::ui::Color;
using platform::ui::Rect;

QZSildeView::QZSildeView(Rect frame) : View(frame) {
  auto track = std::make_shared<platform::ui::ImageView>(bounds());
  track->image = platform::ui::Image::pictureNamed("slideBg", bounds().size);
  track->userInteractionEnabled = false;
  addSubview(track);
  _infoLabel = std::make_shared<platform::ui::Label>(Rect(14, 21, 93, 20));
  _infoLabel->text = "向左滑动签出";
  _infoLabel->font = platform::ui::Font::systemFont(15);
  _infoLabel->textColor = Color::rgb255(147, 156, 165);
  _infoLabel->backgroundColor = Color::clear();
  addSubview(_infoLabel);
  slideImage = std::make_shared<platform::ui::ImageView>(Rect(177, 3, 85, 55));
  slideImage->image = platform::ui::Image::pictureNamed("slideButton", {85, 55});
  slideImage->highlightedImage = platform::ui::Image::pictureNamed("slideButtonH", {85, 55});
  slideImage->userInteractionEnabled = true;
  slideImage->accessibilityLabel = "签出滑块";
  // The handler captures a bare this, so the knob with its recognizer must not outlive the view.
  slideImage->addGestureRecognizer(std::make_shared<platform::ui::PanGestureRecognizer>(
      [this](platform::ui::GestureRecognizer& g) { panImage(static_cast<platform::ui::PanGestureRecognizer&>(g)); }));
  addSubview(slideImage);
}

std::shared_ptr<QZSildeView> QZSildeView::initWithFrame(Rect frame) { return std::make_shared<QZSildeView>(frame); }

void QZSildeView::panImage(platform::ui::PanGestureRecognizer& pan) {
  slideImage->highlighted = true;
  const platform::ui::GestureState state = pan.state();
  if (state == platform::ui::GestureState::Began || state == platform::ui::GestureState::Changed) {
    // The fade sets alpha to 0, so the moves that follow do not start it again.
    if (_infoLabel->alpha == 1.0) hideInfoLabel();
    const View* parent = superview();
    const double x = slideImage->center().x + pan.translationInView(parent).x;
    const double y = slideImage->center().y;
    if (x < kLeftStopX) {
      slideImage->setCenter({kLeftStopX, y});
    } else if (x > kRestCenterX) {
      slideImage->setCenter({kRestCenterX, y});
    } else {
      // Held at a stop the translation keeps growing, so the knob leaves
      // the stop only when the finger comes back to where it met it.
      slideImage->setCenter({x, y});
      // The movement is now part of the knob's centre, so the translation starts over; otherwise
      // 10 points and then 5 more would be added as 10 and 15.
      pan.setTranslation({0, 0}, parent);
    }
    return;
  }
  if (state == platform::ui::GestureState::Ended || state == platform::ui::GestureState::Cancelled) {
    slideImage->highlighted = false;
    // The exact comparison works because the stop assigns this very constant. A cancelled gesture
    // does not count, even at the stop.
    if (state == platform::ui::GestureState::Ended && slideImage->center().x == kLeftStopX) {
      if (delegate) delegate->QZSildeViewslideToEnd(*this);
      return;
    }
    reset();
  }
}

void QZSildeView::hideInfoLabel() {
  platform::ui::animateWithDuration(kHintFadeSeconds, 0, platform::ui::kAnimationOptionCurveEaseIn,
                                    [this] { _infoLabel->alpha = 0; });
}

// Knob and hint return in one animation. With alpha back at 1, the next drag fades the hint again.
void QZSildeView::reset() {
  platform::ui::animateWithDuration(kResetSeconds, 0, platform::ui::kAnimationOptionCurveEaseIn, [this] {
    slideImage->setCenter({kRestCenterX, kRestCenterY});
    _infoLabel->alpha = 1;
  });
}
