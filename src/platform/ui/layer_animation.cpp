/*
 * Keeps each view's animations in a main-thread table keyed by the view's address, and ends them
 * by a run loop timer or by removal. While the view lives, both ways lead through stop, which
 * finds the run by its id, so the later of the two finds nothing to do. Runs that end by
 * themselves are counted as pending when added and uncounted when they leave the table. The weak
 * owner in an entry tells a living view from one that is gone.
 */
#include "platform/ui/layer_animation.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "platform/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/view.h"

namespace platform::ui {
namespace {

// Longer than this counts as for ever: no timer is set.
constexpr double kLongestRunSeconds = 1e8;

struct Running {
  uint64_t id = 0;
  std::string key;
  KeyframeAnimation animation;
  // Runs to an end: counted among the pending animations until it stops.
  bool ends = false;
};

struct Layer {
  std::weak_ptr<View> owner;
  std::vector<Running> animations;
};

// Main-thread state, as the views it belongs to.
std::map<const View*, Layer>& layers() {
  static std::map<const View*, Layer> m;
  return m;
}

uint64_t g_next_id = 0;

// A layer whose view is gone: its animations wait no longer.
void forgetAll(Layer& layer) {
  for (const Running& r : layer.animations) {
    if (r.ends) detail::notePendingAnimation(-1);
  }
  layer.animations.clear();
}

Layer* layerOf(const View& view, bool create) {
  auto& m = layers();
  auto it = m.find(&view);
  if (it != m.end() && !it->second.owner.expired()) return &it->second;
  if (!create) return nullptr;
  // Making a new entry also sweeps out those of views that are gone, including a stale one under
  // this same address.
  for (auto i = m.begin(); i != m.end();) {
    if (!i->second.owner.expired()) {
      ++i;
      continue;
    }
    forgetAll(i->second);
    i = m.erase(i);
  }
  Layer fresh;
  // The view must be held by a shared_ptr: otherwise the owner is empty, counts as expired, and
  // later lookups don't find the entry.
  fresh.owner = std::const_pointer_cast<View>(view.weak_from_this().lock());
  return &m.insert_or_assign(&view, std::move(fresh)).first->second;
}

// Takes the animation out of the layer and tells it it stopped.
void stop(const View& view, uint64_t id, bool finished) {
  Layer* layer = layerOf(view, false);
  if (!layer) return;
  for (auto it = layer->animations.begin(); it != layer->animations.end(); ++it) {
    if (it->id != id) continue;
    // Moved out first and called last: the handler may add or remove animations, which would
    // invalidate the iterator and the layer pointer.
    std::function<void(bool)> didStop = std::move(it->animation.didStop);
    if (it->ends) detail::notePendingAnimation(-1);
    layer->animations.erase(it);
    if (didStop) didStop(finished);
    return;
  }
}

}  // namespace

void addAnimationForKey(View& view, KeyframeAnimation animation, const std::string& key) {
  removeAnimationForKey(view, key);
  Layer* layer = layerOf(view, true);
  const uint64_t id = ++g_next_id;
  std::function<void()> didStart = animation.didStart;
  // A repeat count below 1 still makes one full pass: half a second repeated 0 times lasts 0.5,
  // repeated 3 times 1.5.
  const double total = std::max(0.0, animation.duration) * std::max(1.0, animation.repeatCount);
  const bool ends = std::isfinite(total) && total <= kLongestRunSeconds;
  layer->animations.push_back(Running{id, key, std::move(animation), ends});
  if (ends) detail::notePendingAnimation(1);
  if (didStart) didStart();
  if (!ends) return;
  // Weak, so the timer doesn't keep the view alive. It carries the id and not the key, so the
  // timer of a replaced animation can't stop its successor.
  std::weak_ptr<View> weak = view.weak_from_this();
  RunLoop::main().performAfterDelay(
      std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(total)), [weak, at = &view, id] {
        if (auto v = weak.lock()) {
          stop(*v, id, true);
          return;
        }
        // The view went first: its layer waits no longer.
        auto it = layers().find(at);
        if (it != layers().end() && it->second.owner.expired()) {
          forgetAll(it->second);
          layers().erase(it);
        }
      });
}

bool removeAnimationForKey(View& view, const std::string& key) {
  bool removed = detail::removeSpringForKey(view, key);
  if (Layer* layer = layerOf(view, false)) {
    for (const Running& r : layer->animations) {
      if (r.key == key) {
        // Has to be followed by the return, because stop erases from the vector this loop walks.
        stop(view, r.id, false);
        return true;
      }
    }
  }
  return removed;
}

bool hasAnimationForKey(const View& view, const std::string& key) {
  return detail::hasSpringForKey(view, key) || animationForKey(view, key) != nullptr;
}

void removeAllAnimations(View& view) {
  // Looks the layer up again on each round, since a didStop handler may have changed the table;
  // animations it adds are removed too.
  while (Layer* layer = layerOf(view, false)) {
    if (layer->animations.empty()) return;
    stop(view, layer->animations.front().id, false);
  }
}

const KeyframeAnimation* animationForKey(const View& view, const std::string& key) {
  const Layer* layer = layerOf(view, false);
  if (!layer) return nullptr;
  for (const Running& r : layer->animations) {
    // Points into the layer's vector, so it holds only until animations are added to or removed
    // from the view.
    if (r.key == key) return &r.animation;
  }
  return nullptr;
}

std::vector<std::string> animationKeys(const View& view) {
  std::vector<std::string> keys;
  if (const Layer* layer = layerOf(view, false)) {
    for (const Running& r : layer->animations) keys.push_back(r.key);
  }
  return keys;
}

}  // namespace platform::ui
