/*
 * Drives a pull-to-refresh header above a scroll view's content and a load-more footer below it.
 * Attaching sets the insets and an observer; offset changes then stretch the drop until it tears,
 * or start a load once the end is pulled past the footer. The owner is told through the two
 * delegates and later asks for the end, which runs through animations and an optional message
 * before the state is released. Starting a refresh ends a running load and the other way round.
 * Types 0 and 1 have the header, 0 and 2 the footer, and 3 has neither.
 */
#include "Utils/controls/water_refresh_load_more_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "Utils/controls/slime_view.h"
#include "Utils/controls/view_helpers.h"
#include "platform/ui/animation.h"
#include "platform/ui/layer_animation.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"

using namespace platform::ui;

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kIconPoints = 20;
// Added to the footer's height, so a pull that just reveals the footer does not yet start a load.
constexpr double kFooterPullSlackPoints = 5;
// Upper limit of the top inset while scrolling during a refresh, once the finger that tore the
// drop has let go.
constexpr double kOpenRefreshInsetPoints = 40;
constexpr double kPictureTextGapPoints = 10;
constexpr double kSpinnerPopSeconds = 0.7;
constexpr double kExpandSeconds = 0.2;
constexpr double kShrinkSeconds = 0.3;
constexpr double kRemindShownSeconds = 0.5;
constexpr double kHeaderReturnSeconds = 0.35;
constexpr double kFooterCloseSeconds = 0.2;
constexpr double kFooterTextShownSeconds = 1.0;
constexpr double kFooterFadeSeconds = 0.3;
constexpr double kNoMoreShownSeconds = 1.5;
constexpr double kBottomInsetSeconds = 0.2;
const Color kRemindGrey = Color::gray();

// Pose in which both spinners appear and vanish: a hundredth of their size, turned back half a
// turn. The scale stays above zero, so the transform remains invertible.
AffineTransform shrunk() { return AffineTransform::scale(0.01, 0.01).concat(AffineTransform::rotation(-kPi)); }
bool hasText(const std::optional<std::string>& s) { return s && !s->empty(); }
}  // namespace

// The negative y puts the header just above the content's origin, out of sight at rest.
// dragingHeight_ keeps this resting height while the frame itself grows during a pull, so
// thresholds are computed from it and not from the frame.
WaterRefreshLoadMoreView::WaterRefreshLoadMoreView(double height)
    : View(Rect(0, -height, Screen::width(), height)), dragingHeight_(height) {
  backgroundColor = Color::clear();
  opaque = false;
  accessibilityLabel = "refresh";
  const double w = frame().width();
  slime_ = std::make_shared<SlimeView>(Rect(0, 0, w, dragingHeight_));
  slime_->setStartPoint(Point{w / 2, dragingHeight_ / 2});
  // The tear is reported from inside a setEndPoint call, so broken_ and isRefreshing_ can change
  // in the middle of scrollViewDidScroll.
  slime_->onTear = [this] { pullApart(); };
  refleshView_ = std::make_shared<ImageView>(Rect(0, 0, kIconPoints, kIconPoints));
  refleshView_->image = Image::pictureNamed("waterRefreshLoadMore_refresh", Size{kIconPoints, kIconPoints});
  refleshView_->accessibilityLabel = "pull to refresh";
  activityIndicatorView_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  activityIndicatorView_->setFrame(Rect(0, 0, kIconPoints, kIconPoints));
  activityIndicatorView_->color = Color::gray();
  refreshRemindPicView_ = std::make_shared<ImageView>(Rect(0, 0, kIconPoints, kIconPoints));
  refreshRemindPicView_->hidden = true;
  refreshRemind_ = std::make_shared<Label>(bounds());
  refreshRemind_->backgroundColor = Color::clear();
  refreshRemind_->textAlignment = TextAlignment::Center;
  refreshRemind_->textColor = kRemindGrey;
  refreshRemind_->font = Font::systemFont(13);
  refreshRemind_->hidden = true;
  // The footer's label, spinner and tap recognizer are made once here and moved into whichever
  // footer view addLoadMoreView builds; the footer view itself is dropped on detaching.
  loadMoreRemind_ = std::make_shared<Label>(Rect(0, 0, Screen::width(), kFooterHeightPoints));
  loadMoreRemind_->backgroundColor = Color::clear();
  loadMoreRemind_->font = Font::systemFont(12);
  loadMoreRemind_->textColor = kRemindGrey;
  loadMoreRemind_->textAlignment = TextAlignment::Center;
  loadMoreActivityView_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  loadMoreActivityView_->setFrame(Rect(0, 0, kIconPoints, kIconPoints));
  loadMoreActivityView_->color = Color::gray();
  loadMoreActivityView_->tag = kFooterSpinnerTag;
  gesture_ = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { loadMoreActionByClick(); });
  addSubview(slime_);
  addSubview(refleshView_);
  addSubview(activityIndicatorView_);
  addSubview(refreshRemindPicView_);
  addSubview(refreshRemind_);
  // Setting the same frame again runs the override below, now that the drop exists, and that
  // centres the icon and the spinner on the drop's start point.
  setFrame(frame());
}

WaterRefreshLoadMoreView::~WaterRefreshLoadMoreView() {
  // Delayed steps are registered with this object as their owner, so they can be withdrawn
  // together before it goes.
  platform::RunLoop::main().cancelPerformRequests(this);
  stopObserving();
}

std::shared_ptr<WaterRefreshLoadMoreView> WaterRefreshLoadMoreView::initWithWithType(int32_t type) {
  auto v = std::make_shared<WaterRefreshLoadMoreView>(kDefaultHeightPoints);
  // No scroll view is attached yet, so this sets flags and visibility; the insets, observer and
  // footer follow on attaching.
  v->setType(type);
  return v;
}

// The rectangle is ignored: the control takes the default height, and its width and place come
// from the constructor and from attaching.
std::shared_ptr<WaterRefreshLoadMoreView> WaterRefreshLoadMoreView::initWithFrame(Rect) {
  return std::make_shared<WaterRefreshLoadMoreView>(kDefaultHeightPoints);
}

std::shared_ptr<WaterRefreshLoadMoreView> WaterRefreshLoadMoreView::initWithHeight(double height) {
  return std::make_shared<WaterRefreshLoadMoreView>(height);
}

// Pairs the plain pointer with a weak handle to the same view. Code here reaches the scroll view
// through this method and must handle null, which means detached or already expiring.
ScrollView* WaterRefreshLoadMoreView::liveScrollView() const {
  // The scroll view may be going away (it owns the control): then it is
  // left alone.
  return scrollViewAlive_.expired() ? nullptr : scrollView_;
}

ScrollView* WaterRefreshLoadMoreView::scrollView() const { return liveScrollView(); }

// Runs a step on the main loop after the delay, unless the control has gone or left its superview
// by then. Callers pass steps that hold a plain pointer to the control, so the weak check has to
// come before the step.
void WaterRefreshLoadMoreView::later(double seconds, std::function<void()> step) {
  std::weak_ptr<View> weak = weak_from_this();
  platform::RunLoop::main().performAfterDelay(
      std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(seconds)), this,
      [weak, step = std::move(step)] {
        if (weak.lock()) step();
      });
}

void WaterRefreshLoadMoreView::setTopInset(double top) {
  if (ScrollView* sv = liveScrollView()) sv->contentInset.top = top;
}

void WaterRefreshLoadMoreView::setBottomInset(double bottom) {
  if (ScrollView* sv = liveScrollView()) sv->contentInset.bottom = bottom;
}

// Attaching and detaching.

void WaterRefreshLoadMoreView::setScrollView(ScrollView* sv) {
  // Setting the same scroll view again does nothing while the control is still its child; if it
  // was taken out in between, the attachment is redone.
  if (sv == scrollView_ && (sv == nullptr || superview() == sv)) return;
  stopObserving();
  // The superview may hold the last reference, so this one keeps the control alive through the
  // removal.
  auto keep = self();
  if (superview()) {
    if (loadMoreView_) {
      loadMoreView_->removeFromSuperview();
      loadMoreView_.reset();
    }
    // Tells didMoveToSuperview that this removal is part of a move, so it leaves the scroll view
    // fields alone; they are assigned just below.
    moving_ = true;
    removeFromSuperview();
    moving_ = false;
  }
  scrollView_ = sv;
  scrollViewAlive_ = sv ? sv->weak_from_this() : std::weak_ptr<View>();
  // Joining the view leads to didMoveToSuperview, which sets the insets and starts observing; the
  // fields above must be in place first.
  if (sv) sv->addSubview(keep);
}

void WaterRefreshLoadMoreView::deallocWithCloseConnect() {
  stopObserving();
  setScrollView(nullptr);
}

void WaterRefreshLoadMoreView::willMoveToSuperview(View*) {
  // Leaving a view cancels every delayed step of the control. A load that
  // was closing will not finish closing by itself then: the owner's next
  // end request closes it (rather than being ignored for good).
  platform::RunLoop::main().cancelPerformRequests(this);
  stoppingLoad_ = false;
}

// Finishes an attachment, whether it came through setScrollView or a direct addSubview. Leaving
// for no superview clears the link and the footer, except during a move; a superview that is not a
// scroll view changes nothing here.
void WaterRefreshLoadMoreView::didMoveToSuperview() {
  auto* sv = dynamic_cast<ScrollView*>(superview());
  if (sv) {
    scrollView_ = sv;
    scrollViewAlive_ = sv->weak_from_this();
    // A fresh attachment starts out as having more content, whatever was set before.
    isHasMoreContent_ = true;
    // A frame without height falls back to the resting height. With 60 points the header spans -60
    // to 0 in the content's coordinates.
    const double h = frame().height() > 0 ? frame().height() : dragingHeight_;
    setFrame(Rect(frame().minX(), -h, sv->frame().width(), h));
    sv->contentInset.top = upInset_;
    startObserving();
    // The footer may not exist yet; its standard height is then reserved at the bottom, and the
    // layout requested next builds it.
    configLoadMoreHide();
    setNeedsLayout();
  } else if (!superview() && !moving_) {
    stopObserving();
    scrollView_ = nullptr;
    scrollViewAlive_.reset();
    if (loadMoreView_) {
      loadMoreView_->removeFromSuperview();
      loadMoreView_.reset();
    }
  }
}

void WaterRefreshLoadMoreView::startObserving() {
  ScrollView* sv = liveScrollView();
  // Zero stands for no observer, so a second call cannot register twice. Type 3 has neither header
  // nor footer and does not listen at all.
  if (!sv || observer_ != 0 || type_ == 3) return;
  std::weak_ptr<View> weak = weak_from_this();
  observer_ = sv->addObserver([weak](ScrollView&, ScrollChange change) {
    // The callback holds the control weakly, and the locked pointer lasts until observe returns,
    // so a delegate that lets go of the control meanwhile does not destroy it halfway.
    if (auto s = std::static_pointer_cast<WaterRefreshLoadMoreView>(weak.lock())) s->observe(change);
  });
}

// Can be called repeatedly. If the scroll view has already expired, clearing the number is enough.
void WaterRefreshLoadMoreView::stopObserving() {
  if (observer_ == 0) return;
  if (ScrollView* sv = liveScrollView()) sv->removeObserver(observer_);
  observer_ = 0;
}

void WaterRefreshLoadMoreView::observe(ScrollChange change) {
  ScrollView* sv = liveScrollView();
  if (!sv) return;
  if (change == ScrollChange::ContentSize) {
    // The order matters: the first call decides whether the footer is open, and the second one
    // places it only when it is.
    configLoadMoreHide();
    relayoutLoadMoreViewAndInset();
    return;
  }
  if (change != ScrollChange::ContentOffset) return;
  scrollViewDidScroll();
  // The end of a drag is derived from the offset stream: lastDragScroll_ remembers that a change
  // arrived with the finger down, and the first change without it counts as the release.
  if (sv->isDragging() && !lastDragScroll_) {
    lastDragScroll_ = true;
    return;
  }
  if (!sv->isDragging() && lastDragScroll_) {
    lastDragScroll_ = false;
    scrollViewDidEndDraging();
  }
}

void WaterRefreshLoadMoreView::setFrame(Rect f) {
  View::setFrame(f);
  if (!slime_) return;
  // The drop follows the frame only while it can stretch. Its start point stays at half the
  // resting height even when the frame grows: at height 60 it remains at y 30 while the frame is
  // pulled to 90.
  if (slime_->state() == SlimeView::kStretching) {
    slime_->setFrame(Rect(0, 0, f.width(), f.height()));
    slime_->setStartPoint(Point{f.width() / 2, dragingHeight_ / 2});
  }
  refleshView_->setCenter(slime_->startPoint());
  activityIndicatorView_->setCenter(slime_->startPoint());
}

void WaterRefreshLoadMoreView::layoutSubviews() {
  // Layout can run many times; addLoadMoreView returns early once there is a footer.
  if (dynamic_cast<ScrollView*>(superview()) && (type_ == 0 || type_ == 2)) addLoadMoreView();
}

// The inset shifts the whole header logic: rest is at offset -upInset_, and the drop begins to
// stretch at -(dragingHeight_ + upInset_).
void WaterRefreshLoadMoreView::setUpInset(double inset) {
  upInset_ = inset;
  setTopInset(inset);
}

void WaterRefreshLoadMoreView::setSlimeMissWhenGoingBack(bool on) {
  slimeMissWhenGoingBack_ = on;
  if (!on) {
    slime_->alpha = 1;
  } else if (ScrollView* sv = liveScrollView()) {
    alpha = -(sv->contentOffset().y + upInset_) / dragingHeight_;
  }
}

// Colours the refresh spinner and the refresh message; the footer's label and spinner keep their
// grey.
void WaterRefreshLoadMoreView::setWaterRefreshColor(Color c) {
  activityIndicatorView_->color = c;
  refreshRemind_->textColor = c;
}

// Scrolling.

void WaterRefreshLoadMoreView::scaleRefreshIcon(double stretch) {
  // The icon shrinks with the stretch: full size at 0, 0.85 at half of viscous(), 0.7 when the
  // stretch equals it.
  const double s = 0.7 + 0.3 * (1 - stretch / slime_->viscous());
  refleshView_->transform = AffineTransform::scale(s, s);
}

// Translates one offset into header and footer state. Pulling down makes y negative, so the header
// has three bands: past its full height the drop stretches, between there and rest the header
// slides in, and at rest or below nothing of it moves.
void WaterRefreshLoadMoreView::scrollViewDidScroll() {
  ScrollView* sv = liveScrollView();
  if (!sv) return;
  const double y = sv->contentOffset().y;
  const double H = dragingHeight_;
  const double U = upInset_;
  if (type_ == 0 || type_ == 1) {
    if (y <= -(H + U)) {
      // The frame grows with the pull so the header fills the opened space. With no upper inset, y
      // = -85.5 gives a frame starting at -85.5 with height 86.
      setFrame(Rect(frame().minX(), y + U, Screen::width(), std::ceil(-y)));
      if (!isRefreshing_) slime_->setNeedsDisplay();
      if (!broken_) {
        // Pull beyond the fully shown header: height 60, no upper inset and y = -85 give 25.
        double r = -(y + H + U);
        const Point start = slime_->startPoint();
        if (r <= oldLength_) {
          // On the way back the end point is capped by the drop's present stretch, so a shrinking
          // pull cannot lengthen it.
          r = std::min(r, slime_->stretch());
          slime_->setEndPoint(Point{start.x, start.y + r});
          scaleRefreshIcon(r);
          oldLength_ = r;
        } else if (!sv->isDragging()) {
          // Growth without a finger on the view, such as momentum, is just remembered. The drop is
          // not stretched by it and so cannot tear and start a refresh.
          oldLength_ = r;
        } else {
          slime_->setEndPoint(Point{start.x, start.y + r});
          // The drop may have torn just now and started the refresh.
          if (!broken_) scaleRefreshIcon(r);
          oldLength_ = r;
        }
      }
      if (alpha != 1) alpha = 1;
    } else if (y < -U) {
      setFrame(Rect(frame().minX(), -H, Screen::width(), H));
      slime_->setNeedsDisplay();
      // Less than the full header is showing, so the drop is reset to a round one with no stretch.
      slime_->setEndPoint(slime_->startPoint());
      // Fades by the visible share: with height 60 and no upper inset, y = -30 gives 0.5, and it
      // nears 0 towards rest.
      if (slimeMissWhenGoingBack_) alpha = -(y + U) / H;
    }
    // After a tear broken_ stays set until the release, so the inset is not changed under the
    // finger. Afterwards it follows the offset between 0 and 40: y = -60 gives 40, y = -25 gives
    // 25, y = 10 gives 0.
    if (isRefreshing_ && !broken_) {
      setTopInset(std::min(std::max(-sv->contentOffset().y, 0.0), kOpenRefreshInsetPoints));
    }
  }
  if ((type_ == 0 || type_ == 2) && !closeLoadMore_) {
    const double d = offsetFromBottom(*sv);
    const double footerHeight = loadMoreView_ ? loadMoreView_->frame().height() : kFooterHeightPoints;
    // footerState_ is 0 at rest, 1 once the end was pulled past the mark and 2 while loading.
    // State 2 matches neither branch, so further pulling starts nothing until the end of the load
    // sets it back to 0.
    if (footerState_ == 0 && sv->isDragging()) {
      // For a footer of 40 points the mark is 45: being 50 past the end starts a load during the
      // drag, without waiting for the release.
      if (d > footerHeight + kFooterPullSlackPoints) {
        footerState_ = 1;
        if (isHasMoreContent_) scrollViewDataSourceDidStartLoadingMore(sv);
      }
    } else if (footerState_ == 1 && sv->isDragging()) {
      if (d < frame().height() + kFooterPullSlackPoints) footerState_ = 0;
    }
  }
}

// Completes what a drag began: a torn drop opens the header for the running refresh, and a footer
// pull still in state 1 may start its load.
void WaterRefreshLoadMoreView::scrollViewDidEndDraging() {
  ScrollView* sv = liveScrollView();
  if (!sv) return;
  if ((type_ == 0 || type_ == 1) && broken_) {
    broken_ = false;
    // The owner may have ended the refresh before the finger lifted; the header then stays closed.
    if (isRefreshing_) {
      const double open = dragingHeight_ + upInset_;
      std::weak_ptr<View> weak = sv->weak_from_this();
      animateWithDuration(kExpandSeconds, [weak, open] {
        auto s = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!s) return;
        s->contentInset.top = open;
        // The platform's spring back ran before the inset opened; the
        // content comes to rest on the open header, as it would with the
        // inset in place.
        if (s->contentOffset().y > -open) s->setContentOffset(Point{s->contentOffset().x, -open});
      });
    }
  }
  // Reached when the mark was passed while there was no more content and more was allowed before
  // the release.
  if ((type_ == 0 || type_ == 2) && !closeLoadMore_ && footerState_ == 1 && isHasMoreContent_) {
    scrollViewDataSourceDidStartLoadingMore(sv);
  }
}

// Distance scrolled beyond the end. Content 1000 in a frame of 600 ends at offset 400, so y = 450
// gives 50. Content shorter than the frame has no such range, and the offset itself is the
// distance.
double WaterRefreshLoadMoreView::offsetFromBottom(const ScrollView& sv) {
  const double y = sv.contentOffset().y;
  const double content = sv.contentSize().height;
  const double frame = sv.frame().height();
  return content >= frame ? y - (content - frame) : y;
}

// Refresh.

void WaterRefreshLoadMoreView::pullApart() {
  // Stops the drop from being stretched further during this drag; the release clears it.
  broken_ = true;
  // Must be set before the refresh starts: setIsRefreshing reads it once to leave the torn drop's
  // state alone.
  unmissSlime_ = true;
  startRefresh();
}

void WaterRefreshLoadMoreView::startRefresh() {
  // The state comes before the delegate, so an owner that answers with an end request at once
  // finds a refresh to end.
  setIsRefreshing(true);
  if (refreshDelegate_) refreshDelegate_->slimeRefreshStartRefresh(*this);
}

void WaterRefreshLoadMoreView::startRefreshWithExpansion() {
  // The same test stands in the method called next, but that one returns silently; without it here
  // the delegate would hear of a refresh that did not start.
  if (type_ == 2 || type_ == 3 || isRefreshing_) return;
  startRefreshWithExpansionWithoutDelegate();
  if (refreshDelegate_) refreshDelegate_->slimeRefreshStartRefresh(*this);
}

void WaterRefreshLoadMoreView::startRefreshWithExpansionWithoutDelegate() {
  if (type_ == 2 || type_ == 3 || isRefreshing_) return;
  if (ScrollView* sv = liveScrollView()) {
    const double open = dragingHeight_ + upInset_;
    std::weak_ptr<View> weak = sv->weak_from_this();
    animateWithDuration(kExpandSeconds, [weak, open] {
      if (auto s = std::static_pointer_cast<ScrollView>(weak.lock())) {
        s->contentInset.top = open;
        s->setContentOffset(Point{s->contentOffset().x, -open});
      }
    });
  }
  // Runs even without a scroll view; there is simply no header to open then. The drop was not
  // torn, so this call puts it into its gone state.
  setIsRefreshing(true);
}

void WaterRefreshLoadMoreView::removeSpinnerAnimations() {
  // A removed animation stops at once, as the layer reports it.
  removeAllAnimations(*activityIndicatorView_);
}

// One half of a handshake with endRefreshWithRemindsWordsRemindImage: the refresh closes once the
// pop is over and an end was requested, whichever comes last. Data arriving after 0.3 s waits for
// the pop to stop at 0.7 s; data arriving after 2 s closes at once.
void WaterRefreshLoadMoreView::spinnerAnimationDidStop() {
  endAnimation_ = true;
  if (endRefreshWithRemind_) {
    endRefreshWithRemind_ = false;
    // Cleared so that another end request during the closing does not start restore a second time.
    endAnimation_ = false;
    restore();
  }
}

// The switch between idle and refreshing. A repeated value is ignored, so the entering or leaving
// steps run once per change. Leaving closes the header with an animation and puts the drop back
// when that completes.
void WaterRefreshLoadMoreView::setIsRefreshing(bool refreshing) {
  if (refreshing == isRefreshing_) return;
  isRefreshing_ = refreshing;
  if (refreshing) {
    // A running load gives way to the refresh; safeStartLoadingMore does the reverse.
    endLoadingMoreWithRemind(std::nullopt);
    removeSpinnerAnimations();
    activityIndicatorView_->startAnimating();
    // The spinner pops in: from nothing, turned back half a turn, past its
    // size and back, the control being the animation's delegate.
    std::weak_ptr<View> weak = weak_from_this();
    KeyframeAnimation pop;
    pop.keyPath = "transform";
    pop.values = {shrunk(), AffineTransform::scale(1.6, 1.6), AffineTransform::identity()};
    // Over 0.7 s the peak of 1.6 comes at 0.6 * 0.7 = 0.42 s, and the rest of the time brings it
    // back to normal size.
    pop.keyTimes = {0, 0.6, 1};
    pop.timingFunctions = {kAnimationOptionCurveEaseInOut, kAnimationOptionCurveEaseInOut};
    pop.duration = kSpinnerPopSeconds;
    pop.didStart = [weak] {
      if (auto s = std::static_pointer_cast<WaterRefreshLoadMoreView>(weak.lock())) s->endAnimation_ = false;
    };
    pop.didStop = [weak](bool) {
      if (auto s = std::static_pointer_cast<WaterRefreshLoadMoreView>(weak.lock())) s->spinnerAnimationDidStop();
    };
    addAnimationForKey(*activityIndicatorView_, std::move(pop), "");
    // The previous refresh left the spinner shrunk, so its own transform is reset; otherwise it
    // would vanish again once the pop is over.
    activityIndicatorView_->transform = AffineTransform::identity();
    refleshView_->hidden = true;
    if (unmissSlime_) {
      unmissSlime_ = false;
    } else {
      slime_->setState(SlimeView::kGone);
    }
    return;
  }
  activityIndicatorView_->stopAnimating();
  removeSpinnerAnimations();
  refleshView_->transform = AffineTransform::identity();
  ScrollView* sv = liveScrollView();
  std::weak_ptr<View> weakScroll = sv ? sv->weak_from_this() : std::weak_ptr<View>();
  std::weak_ptr<View> weak = weak_from_this();
  const double U = upInset_;
  // The blocks hold both views weakly, as either may go while the animation runs.
  animateWithDuration(
      kHeaderReturnSeconds,
      [weakScroll, weak, U] {
        auto s = std::static_pointer_cast<ScrollView>(weakScroll.lock());
        auto me = std::static_pointer_cast<WaterRefreshLoadMoreView>(weak.lock());
        if (!s || !me) return;
        s->contentInset.top = U;
        // The content follows the closing header back to the top, as a
        // scroll view does when its inset shrinks under a resting offset.
        if (!s->isDragging() && s->contentOffset().y < -U) s->setContentOffset(Point{s->contentOffset().x, -U});
        // Exact comparison works because the offset was possibly just set to this very value.
        // Anywhere else the alpha is left to scrollViewDidScroll.
        if (s->contentOffset().y == -U && me->slimeMissWhenGoingBack_) me->alpha = 0;
      },
      [weak](bool) {
        auto me = std::static_pointer_cast<WaterRefreshLoadMoreView>(weak.lock());
        if (!me) return;
        // These wait for the header to close, so the message and its picture stay readable on the
        // way up.
        me->broken_ = false;
        me->slime_->show();
        me->refleshView_->hidden = false;
        me->refreshRemind_->text.clear();
        me->refreshRemindPicView_->hidden = true;
      });
}

void WaterRefreshLoadMoreView::endRefreshWithRemindsWordsRemindImage(std::optional<std::string> text, ImagePtr picture) {
  // The request counts when a refresh is running and no other end is pending, so the first message
  // is kept.
  if (!(type_ == 0 || type_ == 1) || !isRefreshing_ || endRefreshWithRemind_) return;
  refreshRemindWord_ = std::move(text);
  refreshRemindPicView_->image = std::move(picture);
  endRefreshWithRemind_ = true;
  if (endAnimation_) restore();
}

// First stage of closing: the drop and spinner shrink away, then the picture and message are laid
// out, and collapse follows directly or after the message was shown.
void WaterRefreshLoadMoreView::restore() {
  oldLength_ = 0;
  slime_->setEndPoint(slime_->startPoint());
  removeSpinnerAnimations();
  std::weak_ptr<View> weak = weak_from_this();
  std::weak_ptr<View> spinner = activityIndicatorView_;
  animateWithDuration(
      kShrinkSeconds,
      [spinner] {
        if (auto s = spinner.lock()) s->transform = shrunk();
      },
      [weak](bool) {
        auto me = std::static_pointer_cast<WaterRefreshLoadMoreView>(weak.lock());
        if (!me) return;
        // The refresh may have changed the content, so the footer is placed anew before the header
        // closes.
        me->relayoutLoadMoreViewAndInset();
        ScrollView* sv = me->liveScrollView();
        const double totalWidth = sv ? sv->frame().width() : Screen::width();
        if (me->refreshRemindPicView_->image) {
          me->refreshRemindPicView_->hidden = false;
          me->configRefreshPicViewPositionWithWord(me->refreshRemindWord_);
        } else {
          // With no picture the label alone is centred across the scroll view.
          alignmentWithViewLableDistanceTotalWidth(nullptr, *me->refreshRemind_, 0, totalWidth);
        }
        // No message means the header closes right away, even if a picture was given.
        if (!me->refreshRemindWord_) {
          me->collapse();
          return;
        }
        me->refreshRemind_->hidden = false;
        me->showRemindWordAndClear();
      });
}

void WaterRefreshLoadMoreView::showRemindWordAndClear() {
  const std::optional<std::string> word = std::move(refreshRemindWord_);
  // A moved-from optional still counts as holding a value, so it is emptied explicitly; the
  // message is then used once.
  refreshRemindWord_.reset();
  if (hasText(word)) {
    refreshRemind_->text = *word;
    std::weak_ptr<View> weak = weak_from_this();
    // The handle is kept so that setType can cancel this closing.
    delayedCollapse_ = platform::RunLoop::main().performAfterDelay(
        std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(kRemindShownSeconds)),
        this, [weak] {
          if (auto me = std::static_pointer_cast<WaterRefreshLoadMoreView>(weak.lock())) me->collapse();
        });
    return;
  }
  collapse();
}

void WaterRefreshLoadMoreView::collapse() {
  // A late call after the refresh has already ended does nothing, and the delegate hears of the
  // end once.
  if (!isRefreshing_) return;
  setIsRefreshing(false);
  endRefreshWithRemind_ = false;
  slime_->setState(SlimeView::kStretching);
  // Called when the closing animation has been set off, not when it has finished.
  if (refreshDelegate_) refreshDelegate_->slimeRefreshEndRefresh(*this);
}

void WaterRefreshLoadMoreView::configRefreshPicViewPositionWithWord(const std::optional<std::string>& word) {
  refreshRemindPicView_->alpha = 1;
  const Point start = slime_->startPoint();
  if (!hasText(word)) {
    refreshRemindPicView_->setCenter(start);
    return;
  }
  Size s = TextMeasurer::current().boundingSize(*word, refreshRemind_->font, Size{frame().width(), 0});
  // The label shrinks to its text, because the row below is centred by the label's width; at full
  // width the picture would be pushed to the edge.
  refreshRemind_->setFrame(Rect(0, 0, s.width, s.height));
  refreshRemind_->setCenter(start);
  // The height set here stays; the horizontal place is replaced by the alignment that follows.
  refreshRemindPicView_->setCenter(Point{utils::left(*refreshRemind_) - kPictureTextGapPoints, refreshRemind_->center().y});
  ScrollView* sv = liveScrollView();
  alignmentWithViewLableDistanceTotalWidth(refreshRemindPicView_.get(), *refreshRemind_, kPictureTextGapPoints,
                                           sv ? sv->frame().width() : Screen::width());
}

// Centres picture, gap and label as one row. Width 320, picture 20, gap 10 and label 90 make a row
// of 120: the picture's centre lands at 110 and the label's at 175, leaving 100 on both sides.
// Without a picture its width and the gap count as 0, and the label's centre is 160.
void WaterRefreshLoadMoreView::alignmentWithViewLableDistanceTotalWidth(View* view, View& label, double distance,
                                                                        double totalWidth) {
  const double vw = view ? view->frame().width() : 0;
  const double d = view ? distance : 0;
  const double lw = label.frame().width();
  const double vx = (totalWidth - (d + vw + lw)) / 2 + vw / 2;
  if (view) utils::setCenterX(*view, vx);
  utils::setCenterX(label, vx + vw / 2 + d + lw / 2);
}

// The footer.

void WaterRefreshLoadMoreView::addLoadMoreView() {
  ScrollView* sv = liveScrollView();
  if (loadMoreView_ || !sv) return;
  // The footer goes below the content, or below the visible frame when the content is shorter: for
  // a frame of 600, content 1000 gives 1000 and content 300 gives 600.
  const double t = std::max(sv->frame().height(), sv->contentSize().height);
  loadMoreView_ = std::make_shared<View>(Rect(0, t, Screen::width(), kFooterHeightPoints));
  loadMoreView_->autoresizingMask = kFlexibleTopMargin;
  loadMoreView_->accessibilityLabel = "load more";
  sv->addSubview(loadMoreView_);
  loadMoreActivityView_->setCenter(Point{loadMoreView_->frame().width() / 2, loadMoreView_->frame().height() / 2});
  loadMoreView_->addSubview(loadMoreActivityView_);
  loadMoreRemind_->setFrame(loadMoreView_->bounds());
  loadMoreView_->addSubview(loadMoreRemind_);
  showLoadMoreRemind(kLoadMoreText);
  loadMoreView_->addGestureRecognizer(gesture_);
  footerState_ = 0;
  // Now that the footer exists, its visibility and the bottom inset are settled from the content
  // size.
  configLoadMoreHide();
}

// Opens the footer when the content fills the frame and closes it otherwise. A closed footer also
// turns off pull detection and relayout through closeLoadMore_. In a frame of 600, content of 599
// closes it and 600 opens it.
void WaterRefreshLoadMoreView::configLoadMoreHide() {
  if (!(type_ == 0 || type_ == 2)) return;
  ScrollView* sv = liveScrollView();
  if (!sv) return;
  if (loadMoreView_) loadMoreView_->hidden = true;
  closeLoadMore_ = true;
  if (sv->contentSize().height < sv->frame().height()) {
    sv->contentInset.bottom = 0;
    return;
  }
  sv->contentInset.bottom = loadMoreView_ ? loadMoreView_->frame().height() : kFooterHeightPoints;
  if (loadMoreView_) loadMoreView_->hidden = false;
  closeLoadMore_ = false;
}

void WaterRefreshLoadMoreView::relayoutLoadMoreViewAndInset() {
  ScrollView* sv = liveScrollView();
  if (closeLoadMore_ || !sv || !loadMoreView_) return;
  const double frameHeight = sv->frame().height();
  const double content = sv->contentSize().height;
  // The gap makes room to scroll to a footer below the frame: content 500 in a frame of 600 with a
  // footer of 40 gets a bottom inset of 140 and a footer at y 600.
  const double gap = content < frameHeight ? frameHeight - content : 0;
  sv->contentInset.bottom = gap + loadMoreView_->frame().height();
  utils::setOrigin(*loadMoreView_, Point{0, std::max(frameHeight, content)});
}

void WaterRefreshLoadMoreView::loadMoreActionByClick() { scrollViewDataSourceDidStartLoadingMore(liveScrollView()); }

void WaterRefreshLoadMoreView::startLoadingMoreExpansion() { scrollViewDataSourceDidStartLoadingMore(liveScrollView()); }

void WaterRefreshLoadMoreView::startLoadingMoreExpansionWithOutDelegate() { safeStartLoadingMore(); }

void WaterRefreshLoadMoreView::scrollViewDataSourceDidStartLoadingMore(ScrollView*) {
  // Checked before the delegate call, so a tap or pull during a load does not announce a second
  // one.
  if (isLoadingMore_) return;
  safeStartLoadingMore();
  if (loadMoreDelegate_) loadMoreDelegate_->loadMoreViewStartLoad(*this);
}

void WaterRefreshLoadMoreView::scrollViewDataSourceDidStartLoadingMoreWithOutDelegate(ScrollView*) {
  safeStartLoadingMore();
}

void WaterRefreshLoadMoreView::safeStartLoadingMore() {
  // Repeated here because the variants without a delegate come straight to this method.
  if (isLoadingMore_) return;
  isLoadingMore_ = true;
  // Ends a running refresh without a message, so header and footer do not work at the same time.
  endRefreshWithRemindsWordsRemindImage(std::nullopt, nullptr);
  footerState_ = 2;
  gesture_->enabled = false;
  if (loadMoreView_) loadMoreView_->hidden = false;
  showLoadMoreRemind("");
  // Has to follow showLoadMoreRemind, which hides the spinner.
  loadMoreActivityView_->hidden = false;
  loadMoreActivityView_->startAnimating();
  configIndicatorPositionWithWord(loadMoreIndicatorWord_);
  // Set after the placement above, which may put the alpha back to 1.
  loadMoreRemind_->alpha = 0.45;
  std::weak_ptr<View> label = loadMoreRemind_;
  animateWithDuration(0.7, [label] {
    if (auto l = label.lock()) l->alpha = 1;
  });
  loadMoreActivityView_->transform = shrunk();
  std::weak_ptr<View> spinner = loadMoreActivityView_;
  // Grows past its size for 0.6 s and settles in another 0.3 s, so the spinner is at rest after
  // 0.9 s.
  animateWithDuration(0.6, [spinner] {
    if (auto s = spinner.lock()) s->transform = AffineTransform::scale(1.6, 1.6);
  }, [spinner](bool) {
    animateWithDuration(0.3, [spinner] {
      if (auto s = spinner.lock()) s->transform = AffineTransform::identity();
    });
  });
}

void WaterRefreshLoadMoreView::configIndicatorPositionWithWord(const std::optional<std::string>& word) {
  if (!loadMoreView_) return;
  const Rect footer = loadMoreView_->frame();
  View* spinner = loadMoreView_->viewWithTag(kFooterSpinnerTag);
  // Without the spinner in the current footer there is nothing to place.
  if (!spinner) return;
  if (!hasText(word)) {
    // With no words the spinner stands alone in the middle of the footer.
    loadMoreRemind_->hidden = true;
    spinner->setCenter(Point{footer.width() / 2, footer.height() / 2});
    loadMoreRemind_->setCenter(spinner->center());
    return;
  }
  loadMoreRemind_->hidden = false;
  loadMoreRemind_->alpha = 1;
  loadMoreRemind_->text = *word;
  Size s = TextMeasurer::current().boundingSize(*word, loadMoreRemind_->font, Size{footer.width(), 0});
  // Fitted to the text so that spinner and words can be centred as one row; showLoadMoreRemind
  // gives the label its full footer size back.
  loadMoreRemind_->setFrame(Rect(0, 0, s.width, s.height));
  loadMoreRemind_->setCenter(Point{footer.width() / 2, footer.height() / 2});
  utils::setCenterX(*spinner, utils::left(*loadMoreRemind_) - kPictureTextGapPoints);
  ScrollView* sv = liveScrollView();
  alignmentWithViewLableDistanceTotalWidth(spinner, *loadMoreRemind_, kPictureTextGapPoints,
                                           sv ? sv->frame().width() : Screen::width());
}

// Puts the footer into its text state: spinner hidden, label over the whole footer. It also
// forgets the stored end message, so the next load starts without one.
void WaterRefreshLoadMoreView::showLoadMoreRemind(const std::string& text) {
  loadMoreActivityView_->hidden = true;
  loadMoreRemind_->hidden = false;
  loadMoreRemind_->text = text;
  if (loadMoreView_) {
    const Rect footer = loadMoreView_->frame();
    loadMoreRemind_->setFrame(Rect(0, 0, footer.width(), footer.height()));
    loadMoreRemind_->setCenter(Point{footer.width() / 2, footer.height() / 2});
  }
  loadMoreRemindWord_.reset();
}

void WaterRefreshLoadMoreView::showNoContentRemind() { showLoadMoreRemind(kNoMoreContentText); }

void WaterRefreshLoadMoreView::endLoadingMoreWithRemind(std::optional<std::string> text) {
  if (!(type_ == 0 || type_ == 2) || !isLoadingMore_) return;
  // Stored before the stop is attempted. A second request while the spinner is still shrinking is
  // not a second end, but its words replace the first ones, since they are read when that
  // animation completes.
  loadMoreRemindWord_ = std::move(text);
  safeStopLoadingMore();
}

void WaterRefreshLoadMoreView::scrollViewDataSourceDidFinishLoadingMore(ScrollView*) { safeStopLoadingMore(); }

// Closes a load in stages: the spinner shrinks, then the footer shows a message, its usual text or
// the no-more text. isLoadingMore_ stays set through the messages, so no new load starts until the
// last stage clears it.
void WaterRefreshLoadMoreView::safeStopLoadingMore() {
  // One load ends once, even when the owner ends it again while it closes.
  if (!isLoadingMore_ || stoppingLoad_) return;
  stoppingLoad_ = true;
  std::weak_ptr<View> weak = weak_from_this();
  std::weak_ptr<View> spinner = loadMoreActivityView_;
  std::weak_ptr<View> label = loadMoreRemind_;
  animateWithDuration(
      kFooterCloseSeconds,
      [spinner, label] {
        if (auto s = spinner.lock()) s->transform = shrunk();
        if (auto l = label.lock()) l->alpha = 0.2;
      },
      [weak](bool) {
        auto me = std::static_pointer_cast<WaterRefreshLoadMoreView>(weak.lock());
        if (!me) return;
        me->loadMoreActivityView_->stopAnimating();
        me->loadMoreActivityView_->transform = AffineTransform::rotation(kPi);
        me->loadMoreRemind_->alpha = 1;
        me->relayoutLoadMoreViewAndInset();
        const std::optional<std::string> word = me->loadMoreRemindWord_;
        // With more to load, given words stay for a second before the usual text returns, while no
        // words lead straight back to it.
        if (me->isHasMoreContent_ && word) {
          me->showLoadMoreRemind(*word);
          me->later(kFooterTextShownSeconds, [me = me.get()] { me->backToLoadMoreRemind(); });
        } else if (me->isHasMoreContent_) {
          me->showLoadMoreRemind(kLoadMoreText);
          me->isLoadingMore_ = false;
          me->stoppingLoad_ = false;
          me->footerState_ = 0;
          me->gesture_->enabled = true;
          // The state is released before the delegate hears of it, so the owner can start another
          // load from inside this call.
          if (me->loadMoreDelegate_) me->loadMoreDelegate_->loadMoreViewEndLoad(*me);
        } else {
          // With nothing more to load the text stays for 1.5 s, then the footer's room is closed;
          // the tap stays off unless more content is allowed by then.
          me->showLoadMoreRemind(hasText(word) ? *word : std::string(kNoMoreContentText));
          me->later(kNoMoreShownSeconds, [me = me.get()] { me->setInsetBottomAnimateToZeroAndCallDelegate(true); });
        }
      });
}

void WaterRefreshLoadMoreView::backToLoadMoreRemind() {
  std::weak_ptr<View> weak = weak_from_this();
  std::weak_ptr<View> label = loadMoreRemind_;
  animateWithDuration(
      kFooterFadeSeconds,
      [label] {
        if (auto l = label.lock()) l->alpha = 0;
      },
      [weak, label](bool) {
        auto me = std::static_pointer_cast<WaterRefreshLoadMoreView>(weak.lock());
        if (!me) return;
        // The text is swapped while the label is fully faded out, so the change itself is not
        // seen.
        me->showLoadMoreRemind(kLoadMoreText);
        me->gesture_->enabled = true;
        me->isLoadingMore_ = false;
        me->stoppingLoad_ = false;
        me->footerState_ = 0;
        if (me->loadMoreDelegate_) me->loadMoreDelegate_->loadMoreViewEndLoad(*me);
        animateWithDuration(kFooterFadeSeconds, [label] {
          if (auto l = label.lock()) l->alpha = 1;
        });
      });
}

// Last stage when nothing more is to come: takes away the footer's room at the bottom and releases
// the loading state. A later content size change can open that room again through
// configLoadMoreHide.
void WaterRefreshLoadMoreView::setInsetBottomAnimateToZeroAndCallDelegate(bool callDelegate) {
  std::weak_ptr<View> weak = weak_from_this();
  animateWithDuration(
      kBottomInsetSeconds, [weak] {
        auto me = std::static_pointer_cast<WaterRefreshLoadMoreView>(weak.lock());
        if (me) me->setBottomInset(0);
      },
      [weak, callDelegate](bool) {
        auto me = std::static_pointer_cast<WaterRefreshLoadMoreView>(weak.lock());
        if (!me) return;
        me->isLoadingMore_ = false;
        me->stoppingLoad_ = false;
        me->footerState_ = 0;
        if (me->isHasMoreContent_) me->gesture_->enabled = true;
        if (callDelegate && me->loadMoreDelegate_) me->loadMoreDelegate_->loadMoreViewEndLoad(*me);
      });
}

void WaterRefreshLoadMoreView::banFunctionOfStartLoadMoreRemind(bool ban, std::optional<std::string> text) {
  if (ban) {
    gesture_->enabled = false;
    // Must precede the end request below, whose completion looks at this flag to choose the
    // no-more text and the closing of the footer.
    isHasMoreContent_ = false;
    loadMoreRemind_->text = text ? *text : std::string(kNoMoreContentText);
    loadMoreRemind_->hidden = false;
    endLoadingMoreWithRemind(text);
    // Covers the case where no load is running. The delegate is left out here because the closing
    // of a running load already tells it.
    later(kNoMoreShownSeconds, [this] { setInsetBottomAnimateToZeroAndCallDelegate(false); });
    return;
  }
  gesture_->enabled = true;
  isHasMoreContent_ = true;
  // During a load the label belongs to that load, which writes the text itself when it ends.
  if (!isLoadingMore_) showLoadMoreRemind(kLoadMoreText);
}

void WaterRefreshLoadMoreView::backStateOfScrollView() {
  setTopInset(upInset_);
  setBottomInset(0);
}

void WaterRefreshLoadMoreView::setType(int32_t type) {
  if (type == type_) return;
  // Detaching further down can release the superview's reference, so the control is held until the
  // method returns.
  auto keep = self();
  stopObserving();
  type_ = type;
  isLoadingMore_ = false;
  stoppingLoad_ = false;
  footerState_ = 0;
  closeLoadMore_ = false;
  // Counts the pop as finished, so the end request below restores at once for types that have the
  // header. The pending flag is cleared too, as it would turn that request away.
  endAnimation_ = true;
  endRefreshWithRemind_ = false;
  endRefreshWithRemindsWordsRemindImage(std::string(), nullptr);
  delayedCollapse_.cancel();
  backStateOfScrollView();
  // Type 3 stays where it is, hidden and with no observer, until another type is set.
  if (type_ == 3) {
    hidden = true;
    if (loadMoreView_) loadMoreView_->hidden = true;
    return;
  }
  hidden = type_ == 2;
  if (loadMoreView_) loadMoreView_->hidden = type_ == 1;
  if (ScrollView* sv = liveScrollView()) {
    // Detaching first is needed, since setting the same scroll view would return early. Attaching
    // again then sets up the insets, observer and footer for the new type and drops delayed steps
    // of the old one.
    setScrollView(nullptr);
    setScrollView(sv);
  }
}
