/*
 * Shows that work is going on: a waiting panel with a cancel area, a star wiped over and over, a
 * turning picture, a button that swaps its content for a spinner, and a progress ring. The wipe
 * restarts itself from its own completion, while the turning picture relies on one long repeating
 * animation. The button applies its state during layout, so setIsLoading forces a layout pass. The
 * ring redraws whenever its progress is set.
 */
#include "Utils/controls/activity_indicators.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Utils/controls/view_helpers.h"
#include "platform/ui/animation.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/layer_animation.h"
#include "platform/ui/screen.h"

using namespace platform::ui;

// The view spans the screen and accepts touches, so it covers what lies beneath while the small
// panel sits in the middle.
QZWaitingView::QZWaitingView() : View(Screen::bounds()) {
  backgroundColor = Color::clear();
  opaque = false;
  userInteractionEnabled = true;
  accessibilityLabel = "waiting";
  auto panel = std::make_shared<ImageView>(Rect(0, 0, 95, 88.5));
  panel->image = Image::pictureNamed("QZActive", Size{95, 88.5});
  panel->backgroundColor = Color::clear();
  panel->userInteractionEnabled = true;
  panel->setCenter(Point{bounds().midX(), bounds().midY()});
  indicator_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::White);
  // After stop() the indicator stands still but remains visible.
  indicator_->hidesWhenStopped = false;
  indicator_->setFrame(Rect(0, 0, 20, 20));
  indicator_->setCenter(Point{47.5, 32.25});
  cancel_ = Button::buttonWithType(ButtonType::Custom);
  // The cancel area as the layout places it, from 75.5 points down. It
  // overhangs the 95 x 88.5 box to the right and below; that part takes no
  // finger (touches stop at the box's edge), so a finger on the box's
  // bottom 13 points cancels.
  cancel_->setFrame(Rect(2.5, 75.5, 108, 28.5));
  cancel_->accessibilityLabel = "取消";
  cancel_->addTarget([this](Control&) { cancelActive(); }, kTouchUpInside, this);
  panel->addSubview(indicator_);
  panel->addSubview(cancel_);
  addSubview(panel);
}

void QZWaitingView::start() { indicator_->startAnimating(); }
void QZWaitingView::stop() { indicator_->stopAnimating(); }
void QZWaitingView::cancelActive() {
  // Only the delegate is told: the indicator keeps running and the view stays until someone stops
  // or removes them. Without a delegate a cancel has no effect.
  if (delegate) delegate->cancleActive();
}

WHIndicatorView::WHIndicatorView() : View(Rect(0, 0, 35, 35)) {
  backgroundColor = Color::clear();
  opaque = false;
  accessibilityLabel = "loading";
  whiteStar = std::make_shared<ImageView>(Image::pictureNamed("loading_star_w", Size{35, 35}));
  blackStar = std::make_shared<ImageView>(Image::pictureNamed("loading_star_b", Size{35, 35}));
  // Despite its name, this is the clipping window over the black star. It lies on top of the white
  // star, so shrinking its height uncovers the white one.
  whiteStarView = std::make_shared<View>(blackStar->frame());
  whiteStarView->clipsToBounds = true;
  whiteStarView->backgroundColor = Color::clear();
  whiteStarView->addSubview(blackStar);
  addSubview(whiteStar);
  addSubview(whiteStarView);
}

void WHIndicatorView::startAnimating() {
  ++passes_;
  // The last pass left the window at height 0; without this reset the next one would have nothing
  // to wipe.
  utils::setHeight(*whiteStarView, utils::height(*whiteStar));
  // The blocks hold the view weakly, so an endless chain of passes cannot keep it alive.
  std::weak_ptr<View> weak = weak_from_this();
  animateWithDuration(
      kWipeSeconds, 0, kAnimationOptionCurveLinear,
      [weak] {
        if (auto s = std::static_pointer_cast<WHIndicatorView>(weak.lock())) utils::setHeight(*s->whiteStarView, 0);
      },
      [weak](bool) {
        auto s = std::static_pointer_cast<WHIndicatorView>(weak.lock());
        // The next pass starts only while at least three views are stacked above this one. Taking
        // the view, or a near ancestor, out of the hierarchy therefore ends the chain after the
        // current pass.
        if (s && s->superview() && s->superview()->superview() && s->superview()->superview()->superview()) {
          s->startAnimating();
        }
      });
}

CYActivityIndicatorView::CYActivityIndicatorView(int style) : View(Rect(0, 0, 26, 26)), style_(style) {
  backgroundColor = Color::clear();
  opaque = false;
  // Other styles get no picture: starting and stopping them only changes the flag.
  if (style_ == 0) {
    loadingImageView_ = std::make_shared<ImageView>(bounds());
    loadingImageView_->image = Image::pictureNamed("loading", Size{26, 26});
    addSubview(loadingImageView_);
  }
}

void CYActivityIndicatorView::startAnimating() {
  // A second start while running must not add the turn again and make the picture jump.
  if (isAnimating_) return;
  isAnimating_ = true;
  if (!loadingImageView_) return;
  // One whole turn a second, repeated 2^31 times: until stopped.
  KeyframeAnimation turn;
  turn.keyPath = "transform.rotation.z";
  turn.values = {AffineTransform::identity(), AffineTransform::rotation(2 * std::numbers::pi)};
  turn.keyTimes = {0, 1};
  turn.duration = kTurnSeconds;
  turn.repeatCount = 2147483648.0;
  addAnimationForKey(*loadingImageView_, std::move(turn), kTurnAnimationKey);
}

void CYActivityIndicatorView::stopAnimating() {
  if (!isAnimating_) return;
  isAnimating_ = false;
  if (loadingImageView_) removeAllAnimations(*loadingImageView_);
}

// Counts the animations attached to the picture, not the turns made: 1 while turning, since there
// is a single key, and 0 after a stop or without a picture.
int CYActivityIndicatorView::rotations() const {
  return loadingImageView_ ? static_cast<int>(animationKeys(*loadingImageView_).size()) : 0;
}

std::string CYActivityIndicatorView::consoleDescription() const {
  return isAnimating_ && loadingImageView_ ? "(working...)" : std::string();
}

IndicatorButton::IndicatorButton() : Button(ButtonType::Custom) { build(); }
IndicatorButton::IndicatorButton(Rect frame) : Button(ButtonType::Custom, frame) { build(); }

std::shared_ptr<IndicatorButton> IndicatorButton::creatButton() { return std::make_shared<IndicatorButton>(); }

void IndicatorButton::build() {
  loadingActivity_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::White);
  loadingActivity_->hidesWhenStopped = true;
  loadingActivity_->setFrame(Rect(0, 0, 20, 20));
  loadingActivity_->hidden = true;
  addSubview(loadingActivity_);
  style_ = ActivityIndicatorViewStyle::White;
}

// The state takes effect through layoutSubviews and updateLoadingState; layoutIfNeeded makes that
// happen before this call returns.
void IndicatorButton::setIsLoading(bool loading) {
  isLoading_ = loading;
  setNeedsLayout();
  layoutIfNeeded();
}

// Replaces the spinner by a new one, which takes over the frame, visibility and running state.
// These are read before the old one is dropped, so a style change during loading goes on spinning.
void IndicatorButton::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
  style_ = style;
  auto replacement = std::make_shared<ActivityIndicatorView>(style);
  replacement->hidesWhenStopped = true;
  replacement->setFrame(loadingActivity_->frame());
  replacement->hidden = loadingActivity_->hidden;
  if (loadingActivity_->isAnimating()) replacement->startAnimating();
  loadingActivity_->removeFromSuperview();
  loadingActivity_ = replacement;
  addSubview(loadingActivity_);
}

void IndicatorButton::layoutSubviews() {
  // The base layout runs first so that the loading state has the last word on what is visible.
  Button::layoutSubviews();
  updateLoadingState();
}

void IndicatorButton::updateLoadingState() {
  // This covers every subview, the spinner included, which is why both branches set the spinner's
  // visibility afterwards. When not loading, each layout pass shows all other subviews again,
  // whatever their hidden value was.
  for (auto& sub : subviews()) sub->hidden = isLoading_;
  if (isLoading_) {
    // The centre is in the button's own coordinates: (50, 20) for a button of 100 x 40.
    loadingActivity_->setCenter(Point{frame().width() / 2, frame().height() / 2});
    loadingActivity_->hidden = false;
    loadingActivity_->startAnimating();
    // Taps are ignored while loading, so the button's action cannot be triggered twice.
    userInteractionEnabled = false;
  } else {
    loadingActivity_->stopAnimating();
    loadingActivity_->hidden = true;
    userInteractionEnabled = true;
  }
}

SDLoopProgressView::SDLoopProgressView() : ProgressRing() {}
SDLoopProgressView::SDLoopProgressView(Rect frame) : ProgressRing(frame) {}

void SDLoopProgressView::setProgress(double p) {
  ProgressRing::setProgress(p);
  setNeedsDisplay();
}

void SDLoopProgressView::drawRect(GraphicsContext& context, Rect rect) {
  const double side = std::min(frame().width(), frame().height());
  // The line is 2% of the shorter side. At 200 x 200 that is 4 points on a radius of 98, so the
  // stroke's outer edge just reaches 100.
  const double lineWidth = side / 100 * 2;
  const double radius = std::min(rect.width(), rect.height()) * 0.5 - 2;
  const Point c{rect.midX(), rect.midY()};
  // The extra 0.05 radians leave a small visible mark at progress 0. Half progress ends at about
  // 3.19, and full progress slightly overlaps the start, which closes the ring.
  context.strokeArc(c, radius, 0, progress() * 2 * std::numbers::pi + 0.05, true, Color::rgb255(38, 82, 144),
                    lineWidth, true);
}
