/*
 * Keeps one process-wide first responder and a shake counter, and delivers each shake from a task
 * posted to the main run loop. The responder is looked up when that task runs, so a change made
 * after shake() returns still decides who hears it.
 */
#include "platform/ui/motion_event.h"

#include "platform/debug_log.h"
#include "platform/run_loop.h"

namespace platform::ui {
namespace {

struct MotionEventState {
  MotionResponder* first = nullptr;
  size_t shakes = 0;
};

MotionEventState& motionEventState() {
  static MotionEventState s;
  return s;
}

}  // namespace

// The shared state holds a bare pointer, so it must be cleared here, or a shake served later would
// call a destroyed object.
MotionResponder::~MotionResponder() { MotionEvents::resignFirstResponder(*this); }

void MotionEvents::becomeFirstResponder(MotionResponder& responder) { motionEventState().first = &responder; }

void MotionEvents::resignFirstResponder(MotionResponder& responder) {
  if (motionEventState().first == &responder) motionEventState().first = nullptr;
}

bool MotionEvents::isFirstResponder(const MotionResponder& responder) { return motionEventState().first == &responder; }

MotionResponder* MotionEvents::firstResponder() { return motionEventState().first; }

void MotionEvents::shake() {
  // Counted at the call, before delivery and whether or not a responder is there.
  ++motionEventState().shakes;
  RunLoop::main().post([] {
    debugLog("motion: shake");
    const Event event{EventSubtype::MotionShake};
    if (MotionResponder* r = motionEventState().first) r->motionBeganWithEvent(EventSubtype::MotionShake, event);
    // The responder may have resigned (or gone) while handling the beginning.
    if (MotionResponder* r = motionEventState().first) r->motionEndedWithEvent(EventSubtype::MotionShake, event);
  });
}

size_t MotionEvents::shakeCount() { return motionEventState().shakes; }

void MotionEvents::reset() { motionEventState() = MotionEventState{}; }

}  // namespace platform::ui
