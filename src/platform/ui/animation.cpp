/*
 * Runs two kinds of animation on the main run loop: blocks, whose changes are made at once and
 * whose completion comes later, and springs, which swing a view sideways through its transform. A
 * table owns the running springs by view and key. A spring ends by being taken out of that table
 * and handed to endSpring(), whether it came to rest, was removed or lost its view. Both kinds
 * raise one shared counter at the start and lower it just before their completion is called.
 */
#include "platform/ui/animation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>

#include "platform/run_loop.h"
#include "platform/ui/view.h"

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
    // Lowered first, so a completion that reads pendingAnimationCount() does not count itself.
    --g_pending;
    if (completion) completion(true);
  };
  // Even with nothing to wait for, the completion goes through the run loop and is not called from
  // inside this function.
  if (total <= 0) {
    RunLoop::main().post(std::move(done));
    return;
  }
  auto delay = std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(total));
  RunLoop::main().performAfterDelay(delay, std::move(done));
}

namespace {

// The spring's stiffness: about 13 swings a second.
constexpr double kSpringAngularFrequency = 80;
// Within this many points of rest the view counts as resting.
constexpr double kSpringRestPoints = 0.5;
// The swing is redrawn this often.
constexpr auto kSpringFrame = std::chrono::milliseconds(16);

// Maps bounciness to a damping ratio: 0 gives 1 (critically damped, no swing), 2.2 gives 0.5, and
// 20 gives about 0.1. The clamp keeps the ratio above zero, which springSettleSeconds() needs as
// it divides by it.
double dampingRatio(double bounciness) {
  const double b = std::clamp(std::isfinite(bounciness) ? bounciness : 0.0, 0.0, 20.0);
  return 1 / (1 + b / 2.2);
}

struct Spring {
  // Weak, so a running spring does not keep its view alive; stepSpring() notices when the view has
  // gone.
  std::weak_ptr<View> view;
  double velocity = 0;
  double bounciness = 0;
  // Seconds after start at which the spring counts as resting.
  double settle = 0;
  Clock::TimePoint start;
  Cancelable tick;
  std::function<void(bool)> completion;
};

// Main thread only, as every view.
std::map<const View*, std::map<std::string, std::shared_ptr<Spring>>>& springs() {
  // The view pointers serve as keys and are not followed, so an entry may outlast its view until
  // the next tick clears it.
  static std::map<const View*, std::map<std::string, std::shared_ptr<Spring>>> table;
  return table;
}

// Takes the spring out of the table and hands it over, or null when there is none. A caller that
// gets one must pass it to endSpring(), or its completion and its place in the pending count are
// lost.
std::shared_ptr<Spring> takeSpring(const View* view, const std::string& key) {
  auto& table = springs();
  auto it = table.find(view);
  if (it == table.end()) return nullptr;
  auto found = it->second.find(key);
  if (found == it->second.end()) return nullptr;
  std::shared_ptr<Spring> spring = found->second;
  it->second.erase(found);
  if (it->second.empty()) table.erase(it);
  return spring;
}

// Expects a spring already out of the table. The completion comes last, when the transform and the
// count are settled, so it can start a new spring under the same key.
void endSpring(const std::shared_ptr<Spring>& spring, bool finished) {
  spring->tick.cancel();
  if (auto view = spring->view.lock()) view->transform = AffineTransform::identity();
  --g_pending;
  if (auto completion = std::move(spring->completion)) completion(finished);
}

void stepSpring(const View* key, const std::string& name, const std::weak_ptr<Spring>& weak) {
  std::shared_ptr<Spring> spring = weak.lock();
  if (!spring) return;
  auto view = spring->view.lock();
  const double elapsed = std::chrono::duration<double>(Clock::current().now() - spring->start).count();
  if (!view || elapsed >= spring->settle) {
    // Finished is true when the time ran out with the view still there, and false when the view
    // went first.
    if (takeSpring(key, name) == spring) endSpring(spring, view != nullptr);
    return;
  }
  // The offset comes from the time passed, not from a count of ticks, so a late timer skips ahead
  // and does not stretch the swing.
  view->transform = AffineTransform::translation(springDisplacement(spring->velocity, spring->bounciness, elapsed), 0);
  view->setNeedsDisplay();
  spring->tick = RunLoop::main().performAfterDelay(kSpringFrame, [key, name, weak] { stepSpring(key, name, weak); });
}

}  // namespace

double springDisplacement(double velocity, double bounciness, double seconds) {
  if (!std::isfinite(velocity) || !std::isfinite(seconds) || seconds <= 0) return 0;
  const double w0 = kSpringAngularFrequency;
  const double zeta = dampingRatio(bounciness);
  // Critical damping needs its own formula, as wd would be 0 below and divide by zero. At velocity
  // 1000, 1/80 second in, it gives 1000 / 80 * exp(-1), about 4.6 points.
  if (zeta >= 1) return velocity * seconds * std::exp(-w0 * seconds);
  const double wd = w0 * std::sqrt(1 - zeta * zeta);
  return velocity / wd * std::exp(-zeta * w0 * seconds) * std::sin(wd * seconds);
}

double springSettleSeconds(double velocity, double bounciness) {
  if (!std::isfinite(velocity)) return 0;
  const double w0 = kSpringAngularFrequency;
  const double zeta = dampingRatio(bounciness);
  const double reach = std::abs(velocity) / (zeta >= 1 ? w0 : w0 * std::sqrt(1 - zeta * zeta));
  // Velocity 40 without bounce reaches 0.5 by this measure and so settles in 0 seconds: such a
  // spring ends at its first tick.
  if (reach <= kSpringRestPoints) return 0;
  // The swing's envelope falls below the rest distance (a critically damped
  // spring takes a little longer than its envelope says).
  const double t = std::log(reach / kSpringRestPoints) / (zeta * w0);
  // Velocity 1000 without bounce has a reach of 12.5 points: ln(25) / 80 + 3 / 80 is about 0.078
  // seconds. With bounciness 2.2 the reach is about 14.4 and the time about 0.084.
  return zeta >= 1 ? t + 3 / w0 : t;
}

void addSpringAnimationOfPositionX(const std::shared_ptr<View>& view, const std::string& key, double velocity,
                                   double bounciness, std::function<void(bool)> completion) {
  if (!view) return;
  // Merely overwriting the table entry would drop the earlier spring without its completion and
  // leave it in the pending count for good.
  removeAnimationForKey(*view, key);
  auto spring = std::make_shared<Spring>();
  spring->view = view;
  spring->velocity = std::isfinite(velocity) ? velocity : 0;
  spring->bounciness = bounciness;
  spring->settle = springSettleSeconds(spring->velocity, bounciness);
  spring->start = Clock::current().now();
  spring->completion = std::move(completion);
  ++g_pending;
  springs()[view.get()][key] = spring;
  const View* raw = view.get();
  // The timer holds the spring weakly; the table is its owner, so a spring that has been taken out
  // and released makes a late tick do nothing.
  std::weak_ptr<Spring> weak = spring;
  spring->tick = RunLoop::main().performAfterDelay(kSpringFrame, [raw, key, weak] { stepSpring(raw, key, weak); });
}

bool detail::removeSpringForKey(View& view, const std::string& key) {
  std::shared_ptr<Spring> spring = takeSpring(&view, key);
  if (!spring) return false;
  endSpring(spring, false);
  return true;
}

bool detail::hasSpringForKey(const View& view, const std::string& key) {
  auto it = springs().find(&view);
  if (it == springs().end()) return false;
  auto found = it->second.find(key);
  // A view made where a gone one stood does not inherit its animation.
  return found != it->second.end() && found->second->view.lock().get() == &view;
}

}  // namespace platform::ui
