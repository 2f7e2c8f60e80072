/*
 * Turns a stream of touch points into tap, long press and pan states. Each recognizer's
 * touchesBegan runs the base one, which resets the state to Possible and stores the location;
 * later points are then judged by their distance from the start, the number of taps or a run-loop
 * timer. A gesture about to be recognised first passes mayBegin(), and setState() then runs the
 * actions. Failing writes the state directly, so targets hear nothing of it.
 */
#include "platform/ui/gesture_recognizer.h"

#include <cmath>

#include "platform/run_loop.h"
#include "platform/ui/view.h"

namespace platform::ui {

namespace {
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

GestureRecognizer::GestureRecognizer(Action action) {
  if (action) actions_.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

Point GestureRecognizer::locationInView(const View* view) const {
  return view ? view->convertPointFromView(location_, nullptr) : location_;
}

void GestureRecognizer::setState(GestureState s) {
  state_ = s;
  if (s == GestureState::Possible || s == GestureState::Failed) return;
  // The loop runs over a copy because an action may call addTarget, which could reallocate
  // actions_ while it is being walked.
  auto actions = actions_;
  for (auto& a : actions) a(*this);
}

// The enabled flag is tested first, so a disabled recognizer never asks shouldBegin. A refusal
// leaves the state at Failed, and callers must then not call setState.
bool GestureRecognizer::mayBegin() {
  if (!enabled || (shouldBegin && !shouldBegin(*this))) {
    state_ = GestureState::Failed;
    return false;
  }
  return true;
}

void GestureRecognizer::failIfPossible() {
  if (state_ == GestureState::Possible) state_ = GestureState::Failed;
}

void GestureRecognizer::touchesBegan(Point p) {
  state_ = GestureState::Possible;
  location_ = p;
}

void GestureRecognizer::touchesMoved(Point p) { location_ = p; }
void GestureRecognizer::touchesEnded(Point p) { location_ = p; }

void GestureRecognizer::touchesCancelled() {
  // Only a gesture whose targets have seen Began or Changed reports Cancelled; from another state
  // it fails silently.
  if (isRecognizing()) {
    setState(GestureState::Cancelled);
  } else {
    state_ = GestureState::Failed;
  }
}

void TapGestureRecognizer::touchesBegan(Point p) {
  // This test must precede the base call, which resets the state to Possible. Between the taps of
  // a double tap the state is still Possible, so the count survives; after Ended or Failed it
  // restarts.
  if (state() != GestureState::Possible) taps_ = 0;
  GestureRecognizer::touchesBegan(p);
  start_ = p;
}

void TapGestureRecognizer::touchesMoved(Point p) {
  GestureRecognizer::touchesMoved(p);
  // Exactly 10 points still counts as a tap: a move from (0, 0) to (6, 8) passes.
  if (state() == GestureState::Possible && distance(p, start_) > kAllowableMovementPoints) {
    taps_ = 0;
    failIfPossible();
  }
}

void TapGestureRecognizer::touchesEnded(Point p) {
  GestureRecognizer::touchesEnded(p);
  if (state() != GestureState::Possible) return;
  // With two taps required, the first lift makes taps_ 1 and returns with the state still
  // Possible; the second makes it 2 and goes on.
  if (++taps_ < numberOfTapsRequired) return;
  taps_ = 0;
  if (mayBegin()) setState(GestureState::Ended);
}

// The timer's callback captures this, so it must not outlive the recognizer.
LongPressGestureRecognizer::~LongPressGestureRecognizer() { cancelTimer(); }

void LongPressGestureRecognizer::cancelTimer() {
  if (timer_) timer_->cancel();
  timer_.reset();
}

void LongPressGestureRecognizer::touchesBegan(Point p) {
  GestureRecognizer::touchesBegan(p);
  start_ = p;
  pressing_ = true;
  // A timer left from an earlier press would otherwise end this one's wait too soon.
  cancelTimer();
  auto delay = std::chrono::duration_cast<Clock::Duration>(
      std::chrono::duration<double>(minimumPressDuration));
  timer_ = std::make_shared<Cancelable>(
      RunLoop::main().performAfterDelay(delay, [this] { pressDurationElapsed(); }));
}

void LongPressGestureRecognizer::pressDurationElapsed() {
  // A driver that does not wait calls this before the timer fires: the timer
  // goes too, or it would fire on a recognizer that may be gone by then.
  cancelTimer();
  // A lifted finger or a gesture that failed in the meantime makes the elapsed time meaningless.
  if (!pressing_ || state() != GestureState::Possible) return;
  if (mayBegin()) setState(GestureState::Began);
}

void LongPressGestureRecognizer::touchesMoved(Point p) {
  GestureRecognizer::touchesMoved(p);
  // Once the press has begun, each move reports Changed however far it goes; allowableMovement
  // limits only the wait before it.
  if (isRecognizing()) {
    setState(GestureState::Changed);
  } else if (state() == GestureState::Possible && distance(p, start_) > allowableMovement) {
    cancelTimer();
    failIfPossible();
  }
}

void LongPressGestureRecognizer::touchesEnded(Point p) {
  GestureRecognizer::touchesEnded(p);
  pressing_ = false;
  cancelTimer();
  if (isRecognizing()) {
    setState(GestureState::Ended);
  } else {
    failIfPossible();
  }
}

void LongPressGestureRecognizer::touchesCancelled() {
  pressing_ = false;
  // The timer stops before the base call, which may run the targets' actions.
  cancelTimer();
  GestureRecognizer::touchesCancelled();
}

void PanGestureRecognizer::touchesBegan(Point p) {
  GestureRecognizer::touchesBegan(p);
  start_ = p;
  last_ = p;
  velocity_ = Point{};
  last_time_ = Clock::current().now();
}

void PanGestureRecognizer::track(Point p) {
  auto now = Clock::current().now();
  double dt = std::chrono::duration<double>(now - last_time_).count();
  // Two points at the same clock time keep the previous velocity, avoiding a division by zero. A
  // move of 5 points in 0.01 s gives 500 points per second.
  if (dt > 0) velocity_ = Point{(p.x - last_.x) / dt, (p.y - last_.y) / dt};
  last_ = p;
  last_time_ = now;
}

void PanGestureRecognizer::touchesMoved(Point p) {
  GestureRecognizer::touchesMoved(p);
  // Tracking comes before setState so that actions read the velocity of this move.
  track(p);
  if (isRecognizing()) {
    setState(GestureState::Changed);
  } else if (state() == GestureState::Possible && distance(p, start_) >= kStartDistancePoints) {
    if (mayBegin()) setState(GestureState::Began);
  }
}

void PanGestureRecognizer::touchesEnded(Point p) {
  // The lift updates the location but not the velocity, so Ended actions read the velocity of the
  // last move.
  GestureRecognizer::touchesEnded(p);
  if (isRecognizing()) {
    setState(GestureState::Ended);
  } else {
    failIfPossible();
  }
}

Point PanGestureRecognizer::translationInView(const View*) const {
  return Point{location_.x - start_.x, location_.y - start_.y};
}

void PanGestureRecognizer::setTranslation(Point t, const View*) {
  // Shifts the start so that translationInView returns t now and later moves add to it. At x 130,
  // setting 0 makes start_.x 130, and a move to 135 then reads 5.
  start_ = Point{location_.x - t.x, location_.y - t.y};
}

Point PanGestureRecognizer::velocityInView(const View*) const { return velocity_; }

}  // namespace platform::ui
