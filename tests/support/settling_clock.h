// A manual clock for the length of a test whose animations end on it
// before it goes. Left on the main loop, their timers would be due in this
// clock's time, which the real clock of the tests after it reaches only
// once the machine has been up longer than the manual clock's origin (an
// hour): until then the animation count stays up, and every later wait for
// the animations to end fails.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/animation.h"

namespace testsupport {

class SettlingClock : public platform::ScopedManualClock {
 public:
  SettlingClock() = default;
  explicit SettlingClock(int64_t wall_millis) : ScopedManualClock(wall_millis) {}
  ~SettlingClock() {
    // At most five seconds of clock time: a repeating animation never ends.
    for (int i = 0; i < 100 && platform::ui::pendingAnimationCount() > 0; ++i) {
      clock().advance(std::chrono::milliseconds(50));
      platform::RunLoop::main().runUntilIdle();
    }
  }
  SettlingClock(const SettlingClock&) = delete;
  SettlingClock& operator=(const SettlingClock&) = delete;
};

}  // namespace testsupport
