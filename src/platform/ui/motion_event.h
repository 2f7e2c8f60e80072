// The phone's motion events: a shake goes to the screen that became first
// responder for motions (the last one to ask, until it resigns or dies), as
// a motion that began and then ended. Fed by tests and the console
// (`shake`); delivered on the main run loop, as the device does.
#pragma once

#include <cstddef>

namespace platform::ui {

enum class EventSubtype { None = 0, MotionShake = 1 };

struct Event {
  EventSubtype subtype = EventSubtype::None;
};

// A screen that takes motions; both operations are optional.
class MotionResponder {
 public:
  virtual ~MotionResponder();
  virtual void motionBeganWithEvent(EventSubtype /*motion*/, const Event& /*event*/) {}
  virtual void motionEndedWithEvent(EventSubtype /*motion*/, const Event& /*event*/) {}
};

class MotionEvents {
 public:
  static void becomeFirstResponder(MotionResponder& responder);
  // Only the responder that is first resigns; others change nothing.
  static void resignFirstResponder(MotionResponder& responder);
  static bool isFirstResponder(const MotionResponder& responder);
  static MotionResponder* firstResponder();

  // The phone is shaken once: began, then ended, to the first responder of
  // the moment the shake is served; nobody hears it when there is none.
  static void shake();
  // Shakes fed so far (tests, console).
  static size_t shakeCount();
  // No first responder, no shakes counted.
  static void reset();
};

}  // namespace platform::ui
