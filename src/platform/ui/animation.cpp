#include "platform/ui/animation.h"

#include <atomic>
#include <chrono>

#include "platform/run_loop.h"

namespace platform::ui {

namespace {
std::atomic<int> g_pending{0};
}

int pendingAnimationCount() { return g_pending.load(); }

namespace detail {
void notePendingAnimation(int delta) { g_pending += delta; }
}  // namespace detail

void animateWithDuration(double seconds, const std::function<void()>& animations,
                         std::function<void(bool)> completion) {
  animateWithDuration(seconds, 0, kAnimationOptionNone, animations, std::move(completion));
}

void animateWithDuration(double seconds, double delaySeconds, unsigned,
                         const std::function<void()>& animations,
                         std::function<void(bool)> completion) {
  if (animations) animations();
  double total = std::max(0.0, seconds) + std::max(0.0, delaySeconds);
  ++g_pending;
  auto done = [completion = std::move(completion)] {
    --g_pending;
    if (completion) completion(true);
  };
  if (total <= 0) {
    RunLoop::main().post(std::move(done));
    return;
  }
  auto delay = std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(total));
  RunLoop::main().performAfterDelay(delay, std::move(done));
}

}  // namespace platform::ui
