/*
 * Moves a pull indicator between idle, armed and active as a scroll view moves. The observer
 * registered in setScrollView lays the views out again on every reported change and passes offset
 * changes and the end of a drag to scrollViewDidScroll, which measures the pull and calls
 * setPullState. That method applies the text, arrow angle, spinner and content inset of the new
 * state. Scrolling does not end the active state, so the owner has to set idle. While
 * pull_alignment_ names no edge, scrolling changes no state.
 */
#include "Utils/scroll_activity_indicator.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/date_format.h"
#include "platform/ui/animation.h"

using platform::ui::Rect;

namespace {

constexpr double kIndicatorPi = 3.14159265358979323846;

platform::ui::Color grey() { return platform::ui::Color::gray(); }

std::shared_ptr<platform::ui::Label> makeLabel(double fontSize) {
  auto label = std::make_shared<platform::ui::Label>(Rect());
  label->font = platform::ui::Font::systemFont(fontSize);
  label->backgroundColor = platform::ui::Color::clear();
  label->shadowOffset = platform::ui::Size{0, 1};
  label->autoresizingMask = platform::ui::kFlexibleWidth;
  label->textAlignment = platform::ui::TextAlignment::Center;
  return label;
}

}  // namespace

ScrollActivityIndicator::ScrollActivityIndicator(Rect frame) : View(frame) {
  statusLabel = makeLabel(13);
  addSubview(statusLabel);
  lastUpdatedLabel = makeLabel(12);
  addSubview(lastUpdatedLabel);
  arrowImage = std::make_shared<platform::ui::ImageView>(Rect());
  arrowImage->contentMode = platform::ui::ContentMode::ScaleAspectFit;
  arrowImage->accessibilityLabel = "scrollai_grayArrow";
  addSubview(arrowImage);
  activityView = std::make_shared<platform::ui::ActivityIndicatorView>(platform::ui::ActivityIndicatorViewStyle::Gray);
  addSubview(activityView);
  // This uses the labels, the arrow and the spinner, so it has to follow their creation. With no
  // scroll view attached yet, the inset step returns at once.
  setPullState(kIdle);
  setBackgroundColorTextColorArrowImage(std::nullopt, std::nullopt, nullptr);
}

ScrollActivityIndicator::~ScrollActivityIndicator() {
  delegate = nullptr;
  if (auto sv = scroll_view_.lock(); sv && observer_) sv->removeObserver(observer_);
}

std::shared_ptr<ScrollActivityIndicator> ScrollActivityIndicator::indicatorWithPullAlignment(int32_t edge) {
  auto indicator = std::make_shared<ScrollActivityIndicator>(Rect());
  indicator->setPullAlgnment(edge);
  return indicator;
}

void ScrollActivityIndicator::detach() {
  auto old = scroll_view_.lock();
  if (old && observer_) old->removeObserver(observer_);
  observer_ = 0;
  if (superview()) removeFromSuperview();
  scroll_view_.reset();
}

void ScrollActivityIndicator::setScrollView(const std::shared_ptr<platform::ui::ScrollView>& scrollView) {
  // Setting the same scroll view again keeps the present state and avoids a second observer.
  if (scrollView == scroll_view_.lock()) return;
  detach();
  scroll_view_ = scrollView;
  if (scrollView) {
    scrollView->addSubview(shared_from_this());
    // The scroll view keeps this closure. An owning pointer in it would keep the indicator alive
    // for as long as the observer is registered, so the destructor could not be what removes it.
    std::weak_ptr<View> weak = weak_from_this();
    observer_ = scrollView->addObserver([weak](platform::ui::ScrollView& sv, platform::ui::ScrollChange change) {
      auto self = std::static_pointer_cast<ScrollActivityIndicator>(weak.lock());
      if (!self) return;
      // The bounds move with the offset: the layout follows every change.
      self->resetViewsLayout();
      // The platform's scroll view springs back in one step once the finger
      // lifts, so the lift itself is the first moment after the release:
      // the pull is judged there, where the finger left the content.
      if (change == platform::ui::ScrollChange::ContentOffset ||
          (change == platform::ui::ScrollChange::Dragging && !sv.isDragging())) {
        self->scrollViewDidScroll();
      }
    });
  }
  resetViewsLayout();
  setPullState(kIdle);
}

void ScrollActivityIndicator::setPullAlgnment(int32_t edge) {
  pull_alignment_ = edge;
  resetViewsLayout();
  setPullState(kIdle);
}

void ScrollActivityIndicator::setBackgroundColorTextColorArrowImage(std::optional<platform::ui::Color> background,
                                                                     std::optional<platform::ui::Color> text,
                                                                     platform::ui::ImagePtr arrow) {
  backgroundColor = background.value_or(platform::ui::Color::clear());
  for (const auto& label : {statusLabel, lastUpdatedLabel}) {
    label->textColor = text.value_or(grey());
    platform::ui::Color shadow = label->textColor;
    shadow.alpha = 0.1;
    label->shadowColor = shadow;
  }
  arrowImage->image = arrow ? arrow : platform::ui::Image::pictureNamed("scrollai_grayArrow");
}

void ScrollActivityIndicator::refreshLastUpdatedDate() {
  if (!last_update_) {
    lastUpdatedLabel->text.clear();
    return;
  }
  // A 12-hour hour without a day-half field, as the line always read.
  lastUpdatedLabel->text = "上次更新: " + platform::formatDate(*last_update_, "MM/dd/yyyy hh:mm", "en_US");
}

void ScrollActivityIndicator::resetViewsLayout() {
  auto sv = scroll_view_.lock();
  if (!sv) return;
  const double W = sv->bounds().size.width, H = sv->bounds().size.height;
  const platform::ui::Size content = sv->contentSize();
  Rect frame, status, updated, arrow, spinner;
  // The frame is as large as the visible area and lies just outside the content. With H = 480 the
  // bottom one starts at 1000 for content 1000 high, but at 480 for content 200 high, so it does
  // not cover the empty part of the view.
  switch (pull_alignment_) {
    case kTop: frame = Rect(0, -H, W, H); break;
    case kBottom: frame = Rect(0, std::max(content.height, H), W, H); break;
    case kLeft: frame = Rect(-W, 0, W, H); break;
    case kRight: frame = Rect(std::max(content.width, W), 0, W, H); break;
    default: break;
  }
  setFrame(frame);
  const double w = frame.size.width, h = frame.size.height;
  switch (pull_alignment_) {
    case kTop:
      // Positions count from the frame's lower end, which touches the content: with h = 480 the
      // status line starts at 432, 48 points above it. The other edges leave the date label's
      // frame empty.
      status = Rect(0, h - 48, w, 20);
      updated = Rect(0, h - 30, w, 20);
      arrow = Rect(25, h - 65, 30, 55);
      spinner = Rect(25, h - 38, 20, 20);
      break;
    case kBottom:
      status = Rect(0, 20, w, 20);
      arrow = Rect(25, 10, 30, 55);
      spinner = Rect(25, 22, 20, 20);
      break;
    case kLeft:
      status = Rect(0, h / 2 - 15, w - 5, 20);
      statusLabel->textAlignment = platform::ui::TextAlignment::Right;
      arrow = Rect(w - 50, h / 2 - 10, 30, 55);
      spinner = Rect(w - 45, h / 2 + 4, 20, 20);
      break;
    case kRight:
      status = Rect(5, h / 2 - 15, w - 10, 20);
      statusLabel->textAlignment = platform::ui::TextAlignment::Left;
      arrow = Rect(20, h / 2 - 10, 30, 55);
      spinner = Rect(15, h / 2 + 4, 20, 20);
      break;
    default: break;
  }
  statusLabel->setFrame(status);
  lastUpdatedLabel->setFrame(updated);
  arrowImage->setFrame(arrow);
  activityView->setFrame(spinner);
}

std::string ScrollActivityIndicator::pullStatusText(int32_t state) const {
  const bool refresh = pull_alignment_ == kTop || pull_alignment_ == kLeft;
  const bool more = pull_alignment_ == kBottom || pull_alignment_ == kRight;
  if (state == kArmed && refresh) return "松开即可刷新...";
  if (state == kIdle && refresh) return "下拉可以刷新...";
  if (state == kArmed && more) return "松开即可加载更多...";
  if (state == kIdle && more) return "上拉可以加载更多...";
  // Active ends up here, and so does any state while no edge is set.
  return "加载中...";
}

// Every state but idle gets the armed angle, half a turn from the idle one: on the left edge 3 pi
// / 2 against pi / 2.
double ScrollActivityIndicator::ArrowTransform(int32_t state) const {
  const bool idle = state == kIdle;
  switch (pull_alignment_) {
    case kTop: return idle ? 0 : kIndicatorPi;
    case kBottom: return idle ? kIndicatorPi : 0;
    case kLeft: return idle ? 3 * kIndicatorPi / 2 : kIndicatorPi / 2;
    case kRight: return idle ? kIndicatorPi / 2 : 3 * kIndicatorPi / 2;
    default: return 0;  // no edge: the arrow has no frame, and stays upright
  }
}

// Starts from the present insets and replaces just the indicator's own edge, so the other three
// survive. Whatever stood on that edge becomes 60 while active and 0 otherwise.
platform::ui::EdgeInsets ScrollActivityIndicator::pullScrollContentEdgeInsets(int32_t state) const {
  auto sv = scroll_view_.lock();
  platform::ui::EdgeInsets insets = sv ? sv->contentInset : platform::ui::EdgeInsets{};
  const double value = state == kActive ? kThresholdPoints : 0;
  switch (pull_alignment_) {
    case kTop: insets.top = value; break;
    case kBottom: insets.bottom = value; break;
    case kLeft: insets.left = value; break;
    case kRight: insets.right = value; break;
    default: break;
  }
  return insets;
}

void ScrollActivityIndicator::turnArrow(int32_t state, bool animated) {
  const double angle = ArrowTransform(state);
  if (!animated) {
    arrowImage->transform = platform::ui::AffineTransform::rotation(angle);
    return;
  }
  std::weak_ptr<platform::ui::ImageView> arrow = arrowImage;
  platform::ui::animateWithDuration(kArrowTurnSeconds, [arrow, angle] {
    if (auto a = arrow.lock()) a->transform = platform::ui::AffineTransform::rotation(angle);
  });
}

void ScrollActivityIndicator::animateInsets(int32_t state) {
  auto sv = scroll_view_.lock();
  if (!sv) return;
  // The target is computed now and copied into the closure, so a later change of state does not
  // alter where this animation ends.
  const platform::ui::EdgeInsets insets = pullScrollContentEdgeInsets(state);
  std::weak_ptr<platform::ui::ScrollView> weak = sv;
  platform::ui::animateWithDuration(kInsetSeconds, [weak, insets] {
    if (auto s = weak.lock()) s->contentInset = insets;
  });
}

void ScrollActivityIndicator::setPullState(int32_t state) {
  const int32_t previous = pull_state_;
  // Stored before the effects run, so a callback during them already reads the new state. Setting
  // the same state again repeats its effects, the delegate call included.
  pull_state_ = state;
  switch (state) {
    case kArmed:
      statusLabel->text = pullStatusText(kArmed);
      turnArrow(kArmed, true);
      animateInsets(kArmed);
      break;
    case kIdle:
      if (previous == kActive) {
        resetViewsLayout();
        turnArrow(kIdle, true);
      }
      statusLabel->text = pullStatusText(kIdle);
      // Reverts what setLoadingWithoutNotify did to the spinner and the arrow. The date line is
      // refreshed below, so a new update time has to be stored before idle is set to show at once.
      activityView->stopAnimating();
      arrowImage->hidden = false;
      turnArrow(kIdle, false);
      animateInsets(kIdle);
      refreshLastUpdatedDate();
      break;
    case kActive:
      setLoadingWithoutNotify();
      // The delegate is called last, when the loading look is in place, so it may set idle from
      // within the call.
      if (delegate) delegate->scrollActivityIndicatorPullAlignment(*this, pull_alignment_);
      break;
    default:
      break;
  }
}

// Gives the active look without the delegate call, so an owner that starts the loading itself is
// not called back.
void ScrollActivityIndicator::setLoadingWithoutNotify() {
  pull_state_ = kActive;
  statusLabel->text = pullStatusText(kActive);
  arrowImage->hidden = true;
  activityView->startAnimating();
  animateInsets(kActive);
}

void ScrollActivityIndicator::scrollViewDidScroll() {
  auto sv = scroll_view_.lock();
  if (!sv || pull_alignment_ < kTop || pull_alignment_ > kRight) return;
  const platform::ui::Point offset = sv->contentOffset();
  const double W = sv->bounds().size.width, H = sv->bounds().size.height;
  const platform::ui::Size content = sv->contentSize();
  double d = 0;
  // d is how far the pull goes past the edge. At the bottom, with H = 480 and content 1000 high,
  // an offset of 585 gives 585 + 480 - 1000 = 65. Content shorter than the view rests at offset 0,
  // so there the offset itself is the pull.
  switch (pull_alignment_) {
    case kTop: d = -offset.y; break;
    case kLeft: d = -offset.x; break;
    case kBottom: d = content.height >= H ? offset.y + H - content.height : offset.y; break;
    case kRight: d = offset.x + W - content.width; break;
    default: break;
  }
  const bool dragging = sv->isDragging();
  if (pull_state_ == kIdle) {
    // Arming needs a finger on the content; an offset that changes without one is ignored.
    if (!dragging) return;
    refreshLastUpdatedDate();
    // Exactly 60 arms the top and left edges, while the bottom and right need more. On the right,
    // content narrower than the view is ruled out because d is above 0 even at rest: W = 320 and
    // content 200 wide give 120.
    const bool arm = (pull_alignment_ == kTop || pull_alignment_ == kLeft) ? d >= kThresholdPoints
                     : pull_alignment_ == kBottom                          ? d > kThresholdPoints
                                                                           : content.width >= W && d > kThresholdPoints;
    if (arm) setPullState(kArmed);
  } else if (pull_state_ == kArmed) {
    // The order of the tests decides what a release below 60 points does. At the bottom the
    // release is tested first, so it still activates; on the other edges the distance comes first
    // and the indicator goes idle. A pull still held at 60 or beyond changes nothing.
    if (pull_alignment_ == kBottom) {
      if (!dragging) {
        setPullState(kActive);
      } else if (d < kThresholdPoints) {
        setPullState(kIdle);
      }
    } else if (d < kThresholdPoints) {
      setPullState(kIdle);
    } else if (!dragging) {
      setPullState(kActive);
    }
  }
}
