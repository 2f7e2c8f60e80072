// Gesture recognizers: tap, long press and pan. They are driven by touches
// that the window delivers (from a test, the console or a script), and move
// through the usual states; continuous gestures report every change.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/ui/geometry.h"
#include "platform/ui/touch.h"

namespace platform {
class Cancelable;
}

namespace platform::ui {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer {
 public:
  using Action = std::function<void(GestureRecognizer&)>;
  explicit GestureRecognizer(Action action = {});
  virtual ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  void addTarget(Action action) { actions_.push_back(std::move(action)); }
  GestureState state() const { return state_; }
  View* view() const { return view_; }
  // Where the touch is, in the given view's coordinates (null: the window).
  Point locationInView(const View* view) const;

  bool enabled = true;
  // When the gesture is recognised, the touched control gets no action.
  bool cancelsTouchesInView = true;
  // Asked before the gesture leaves the possible state; false fails it.
  std::function<bool(GestureRecognizer&)> shouldBegin;
  // Asked for every new touch before the gesture sees it; false leaves the
  // touch to the others, as if the gesture were not there.
  std::function<bool(GestureRecognizer&, const Touch&)> shouldReceiveTouch;

  // Touch delivery, points in window coordinates.
  virtual void touchesBegan(Point p);
  virtual void touchesMoved(Point p);
  virtual void touchesEnded(Point p);
  virtual void touchesCancelled();

  bool isRecognizing() const {
    return state_ == GestureState::Began || state_ == GestureState::Changed;
  }
  // Fails a gesture that has not begun (another gesture took the touch).
  void failIfPossible();

  void attachTo(View* view) { view_ = view; }

 protected:
  // Moves to the state and tells the targets (not for Possible or Failed).
  void setState(GestureState s);
  bool mayBegin();
  Point location_;

 private:
  std::vector<Action> actions_;
  GestureState state_ = GestureState::Possible;
  View* view_ = nullptr;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  static constexpr double kAllowableMovementPoints = 10;
  int numberOfTapsRequired = 1;

  void touchesBegan(Point p) override;
  void touchesMoved(Point p) override;
  void touchesEnded(Point p) override;

 private:
  Point start_;
  int taps_ = 0;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  ~LongPressGestureRecognizer() override;
  double minimumPressDuration = 0.5;  // seconds
  double allowableMovement = 10;      // points

  void touchesBegan(Point p) override;
  void touchesMoved(Point p) override;
  void touchesEnded(Point p) override;
  void touchesCancelled() override;
  // The press has lasted long enough (the run-loop timer, or a driver that
  // does not wait).
  void pressDurationElapsed();

 private:
  void cancelTimer();
  Point start_;
  bool pressing_ = false;
  std::shared_ptr<Cancelable> timer_;
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  static constexpr double kStartDistancePoints = 10;

  // Movement since the pan began, in the given view's coordinate scale.
  Point translationInView(const View* view) const;
  void setTranslation(Point t, const View* view);
  // Points per second from the last two touches, measured on the clock.
  Point velocityInView(const View* view) const;

  void touchesBegan(Point p) override;
  void touchesMoved(Point p) override;
  void touchesEnded(Point p) override;

 private:
  void track(Point p);
  Point start_;
  Point last_;
  Point velocity_;
  Clock::TimePoint last_time_{};
};

}  // namespace platform::ui
