/*
 * Moves view properties towards a target over time, with one list of running animations and one
 * repeating timer for all views. Adding an animation ends the one under the same key, takes the
 * view's present value as its start and makes sure the timer runs. Each tick measures the time
 * passed, steps every entry, writes the value to its view and drops the entries that are done. The
 * timer is stopped once the list is empty. Completion blocks are gathered while the list is walked
 * and called afterwards, because a block may itself add or remove animations.
 */
#include "Utils/controls/property_animation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/clock.h"
#include "platform/run_loop.h"

namespace utils {

namespace {

using platform::Clock;

constexpr auto kPropertyAnimationTick = std::chrono::milliseconds(16);
// A spring is left at its target once it moves less than this, or after
// this long whatever it does.
constexpr double kSpringRestFraction = 0.001;
constexpr double kSpringLongestSeconds = 5;

// The weak pointer tells whether the view still lives; the plain address is used just for
// comparing, so entries can be matched to a view without locking it.
struct RunningPropertyAnimation {
  std::weak_ptr<platform::ui::View> view;
  const platform::ui::View* identity = nullptr;
  std::string key;
  std::shared_ptr<PropertyAnimation> animation;
  double from = 0;
  double value = 0;
  double velocity = 0;
  double elapsed = 0;
};

struct PropertyAnimationState {
  std::vector<RunningPropertyAnimation> running;
  std::shared_ptr<platform::Timer> timer;
  Clock::TimePoint last{};
};

PropertyAnimationState& propertyAnimationState() {
  static PropertyAnimationState* state = new PropertyAnimationState();  // lives for the run
  return *state;
}

// Speeds up to the middle and slows down after it: 0.25 gives 0.125, 0.5 gives 0.5 and 0.75 gives
// 0.875.
double easeInOut(double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }

// The spring's stiffness and damping from its speed and bounciness: more
// speed, a quicker swing; more bounciness, less damping.
double springOmega(const PropertyAnimation& a) { return 6 + std::clamp(a.springSpeed, 0.0, 20.0); }
// A share of critical damping, where 1 means no overshoot: the default bounciness of 4 gives 1 - 4
// / 25 = 0.84, and 20 gives 0.2.
double springDamping(const PropertyAnimation& a) {
  return std::clamp(1 - std::clamp(a.springBounciness, 0.0, 20.0) / 25.0, 0.08, 1.0);
}

// Moves one animation on by dt seconds; true once it is done.
bool stepPropertyAnimation(RunningPropertyAnimation& r, double dt) {
  const PropertyAnimation& a = *r.animation;
  r.elapsed += dt;
  if (a.kind == PropertyAnimation::Kind::Basic) {
    // A duration of zero or less counts as already over, which avoids the division and ends the
    // animation on its first tick.
    const double t = a.durationSeconds <= 0 ? 1 : std::min(1.0, r.elapsed / a.durationSeconds);
    r.value = r.from + (a.toValue - r.from) * easeInOut(t);
    return t >= 1;
  }
  const double omega = springOmega(a), zeta = springDamping(a);
  // Small fixed steps keep the integration steady whatever the tick.
  for (double left = dt; left > 0; left -= 0.001) {
    // The last step takes only what is left, so the steps add up to dt. The velocity is updated
    // before the value that uses it; the other order would feed energy into the swing.
    const double h = std::min(0.001, left);
    const double accel = -omega * omega * (r.value - a.toValue) - 2 * zeta * omega * r.velocity;
    r.velocity += accel * h;
    r.value += r.velocity * h;
  }
  // The rest limits grow with the distance: from 1 to 1.2 the spring rests within 0.0002 of its
  // target. The floor keeps the limits above zero when start and target are equal. The speed is
  // tested too, since a swinging spring passes its target while still moving fast.
  const double span = std::max(1e-3, std::abs(a.toValue - r.from));
  const bool rests = std::abs(r.value - a.toValue) < span * kSpringRestFraction &&
                     std::abs(r.velocity) < span * kSpringRestFraction * omega;
  return rests || r.elapsed >= kSpringLongestSeconds;
}

void stopPropertyTimerWhenIdle() {
  auto& s = propertyAnimationState();
  if (s.running.empty() && s.timer) {
    s.timer->invalidate();
    s.timer.reset();
  }
}

void tickPropertyAnimations() {
  auto& s = propertyAnimationState();
  const Clock::TimePoint now = Clock::current().now();
  // A clock that was set back counts as no time passed, so no animation runs backwards.
  const double dt = std::max(0.0, std::chrono::duration<double>(now - s.last).count());
  s.last = now;
  std::vector<std::function<void(bool)>> finished;
  for (auto it = s.running.begin(); it != s.running.end();) {
    auto view = it->view.lock();
    if (!view) {
      if (it->animation->completionBlock) finished.push_back(it->animation->completionBlock);
      it = s.running.erase(it);
      continue;
    }
    const bool done = stepPropertyAnimation(*it, dt);
    // The last write is the exact target, not the nearly settled value or wherever the spring
    // stood when its time ran out.
    setAnimatableValue(*view, it->animation->property, done ? it->animation->toValue : it->value);
    if (done) {
      // The wrapper ignores the argument it is given and reports true, which lets the one loop at
      // the end call every block with false.
      if (auto block = it->animation->completionBlock) finished.push_back([block](bool) { block(true); });
      it = s.running.erase(it);
    } else {
      ++it;
    }
  }
  stopPropertyTimerWhenIdle();
  // A view gone first reports "not finished"; a target reached "finished".
  for (auto& block : finished) block(false);
}

// A null key matches every animation of the view. The view keeps the value last written to it.
void endPropertyAnimations(const platform::ui::View* view, const std::string* key) {
  auto& s = propertyAnimationState();
  std::vector<std::function<void(bool)>> stopped;
  for (auto it = s.running.begin(); it != s.running.end();) {
    if (it->identity == view && (!key || it->key == *key)) {
      if (it->animation->completionBlock) stopped.push_back(it->animation->completionBlock);
      it = s.running.erase(it);
    } else {
      ++it;
    }
  }
  stopPropertyTimerWhenIdle();
  for (auto& block : stopped) block(false);
}

}  // namespace

std::shared_ptr<PropertyAnimation> PropertyAnimation::spring(AnimatableProperty property, double toValue,
                                                             double bounciness, double speed) {
  auto a = std::make_shared<PropertyAnimation>();
  a->kind = Kind::Spring;
  a->property = property;
  a->toValue = toValue;
  a->springBounciness = bounciness;
  a->springSpeed = speed;
  return a;
}

std::shared_ptr<PropertyAnimation> PropertyAnimation::basic(AnimatableProperty property, double toValue,
                                                            double seconds) {
  auto a = std::make_shared<PropertyAnimation>();
  a->kind = Kind::Basic;
  a->property = property;
  a->toValue = toValue;
  a->durationSeconds = seconds;
  return a;
}

double animatableValue(const platform::ui::View& view, AnimatableProperty property) {
  switch (property) {
    // Reads the x factor alone; setAnimatableValue writes x and y alike.
    case AnimatableProperty::LayerScaleXY: return view.transform.a;
    case AnimatableProperty::LayerPositionY: return view.center().y;
    case AnimatableProperty::LayerOpacity: return view.alpha;
  }
  return 0;
}

void setAnimatableValue(platform::ui::View& view, AnimatableProperty property, double value) {
  switch (property) {
    case AnimatableProperty::LayerScaleXY: view.transform = platform::ui::AffineTransform::scale(value, value); break;
    case AnimatableProperty::LayerPositionY: view.setCenter({view.center().x, value}); break;
    // A bouncy spring swings past its target, so the opacity is held to 0 to 1. Scale and position
    // may overshoot freely.
    case AnimatableProperty::LayerOpacity: view.alpha = std::clamp(value, 0.0, 1.0); break;
  }
}

void addAnimationForKey(platform::ui::View& view, std::shared_ptr<PropertyAnimation> animation,
                        const std::string& key) {
  if (!animation) return;
  // Ends the old animation before the start value is read, so the new one goes on from where the
  // view stands, though with no speed carried over.
  endPropertyAnimations(&view, &key);
  auto& s = propertyAnimationState();
  // Animations of views gone meanwhile end here, so that a new one never
  // waits on a timer laid out for them.
  std::vector<std::function<void(bool)>> gone;
  for (auto it = s.running.begin(); it != s.running.end();) {
    if (it->view.expired()) {
      if (it->animation->completionBlock) gone.push_back(it->animation->completionBlock);
      it = s.running.erase(it);
    } else {
      ++it;
    }
  }
  if (s.running.empty() && s.timer) {
    s.timer->invalidate();
    s.timer.reset();
  }
  for (auto& block : gone) block(false);
  RunningPropertyAnimation r;
  // The view must be owned by a shared pointer. Otherwise this stays empty, and the next tick ends
  // the animation as if its view were gone.
  r.view = view.weak_from_this();
  r.identity = &view;
  r.key = key;
  r.from = animatableValue(view, animation->property);
  r.value = r.from;
  r.animation = std::move(animation);
  // Restarted only when nothing runs, so that idle time is not counted as the first step. With
  // others running, a reset would lose the time they have had since the last tick.
  if (s.running.empty()) s.last = Clock::current().now();
  s.running.push_back(std::move(r));
  if (!s.timer || !s.timer->isValid()) {
    s.timer = platform::RunLoop::main().scheduleTimer(kPropertyAnimationTick, true, tickPropertyAnimations);
  }
}

std::shared_ptr<PropertyAnimation> animationForKey(const platform::ui::View& view, const std::string& key) {
  for (const auto& r : propertyAnimationState().running) {
    if (r.identity == &view && r.key == key) return r.animation;
  }
  return nullptr;
}

void removeAnimationForKey(platform::ui::View& view, const std::string& key) { endPropertyAnimations(&view, &key); }

void removeAllAnimations(platform::ui::View& view) { endPropertyAnimations(&view, nullptr); }

int runningPropertyAnimationCount() { return static_cast<int>(propertyAnimationState().running.size()); }

}  // namespace utils
