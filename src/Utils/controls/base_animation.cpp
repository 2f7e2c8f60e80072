/*
 * Runs animations looked up by name and keeps each view's settings in a side table keyed by the
 * view's address. Starting a pass marks the view as animating, finds the named function and gives
 * it a completion that clears the mark before calling the caller's own. Repetition is a chain: the
 * completion of one pass starts the next while the repeat flag is set. Views are held weakly
 * throughout, so neither the table nor a running chain keeps one alive.
 */
#include "Utils/controls/base_animation.h"

#include <map>
#include <memory>

#include "platform/ui/animation.h"

using platform::ui::AffineTransform;
using platform::ui::View;

namespace utils {

namespace {

struct Values {
  // Tells a live entry from one left by a destroyed view, whose address a new view may have taken.
  std::weak_ptr<View> owner;
  std::string type;
  double delay = 0;
  double duration = 0;
  bool inAnimation = false;
  bool repeated = false;
};

// Storage attached to views: an entry whose view is gone reads as new.
std::map<const View*, Values>& attached() {
  static std::map<const View*, Values> m;
  return m;
}

// Finds or creates the entry for writing. A miss first sweeps out entries of dead views, which
// keeps the table from growing, and then stores a fresh one over whatever was at this address. Map
// nodes do not move, so the returned reference survives the adding of other views.
Values& valuesOf(const View& v) {
  auto& m = attached();
  auto it = m.find(&v);
  if (it != m.end() && !it->second.owner.expired()) return it->second;
  for (auto i = m.begin(); i != m.end();) i = i->second.owner.expired() ? m.erase(i) : std::next(i);
  Values fresh;
  // Views live in shared ownership; one that does not keeps no values.
  fresh.owner = std::const_pointer_cast<View>(v.weak_from_this().lock());
  return m.insert_or_assign(&v, fresh).first->second;
}

// The getters use this so that merely asking about a view creates no entry.
const Values* peek(const View& v) {
  auto it = attached().find(&v);
  if (it == attached().end() || it->second.owner.expired()) return nullptr;
  return &it->second;
}

// Shared wrapper for the built-in animations: the change is skipped if the view has gone by the
// time it should run.
void block(View& v, double duration, double delay, const std::function<void(View&)>& change,
           AnimationCompletion done) {
  std::weak_ptr<View> weak = v.weak_from_this();
  platform::ui::animateWithDuration(
      duration, delay, platform::ui::kAnimationOptionNone,
      [weak, change] {
        if (auto s = weak.lock()) change(*s);
      },
      std::move(done));
}

std::map<std::string, NamedAnimation>& library() {
  static std::map<std::string, NamedAnimation> lib = {
      {"fadeIn",
       [](View& v, double d, double delay, AnimationCompletion done) {
         // Set outside the animated block, so the fade has a starting point whatever the alpha was
         // before.
         v.alpha = 0;
         block(v, d, delay, [](View& s) { s.alpha = 1; }, std::move(done));
       }},
      {"fadeOut",
       [](View& v, double d, double delay, AnimationCompletion done) {
         block(v, d, delay, [](View& s) { s.alpha = 0; }, std::move(done));
       }},
      {"pop",
       [](View& v, double d, double delay, AnimationCompletion done) {
         v.transform = AffineTransform::scale(0.01, 0.01);
         block(v, d, delay, [](View& s) { s.transform = AffineTransform::identity(); }, std::move(done));
       }},
      {"pulse",
       [](View& v, double d, double delay, AnimationCompletion done) {
         std::weak_ptr<View> weak = v.weak_from_this();
         // Two halves in a row, with the delay only before the first: 0.4 s means 0.2 s up to 1.2
         // times the size and 0.2 s back.
         block(v, d / 2, delay, [](View& s) { s.transform = AffineTransform::scale(1.2, 1.2); },
               [weak, d, done](bool) {
                 if (auto s = weak.lock()) {
                   block(*s, d / 2, 0, [](View& t) { t.transform = AffineTransform::identity(); }, done);
                 } else if (done) {
                   // The view went away between the halves, so the caller still gets its one
                   // completion, as unfinished.
                   done(false);
                 }
               });
       }},
  };
  return lib;
}

}  // namespace

// A name that already exists is replaced, built-in ones included.
void registerNamedAnimation(const std::string& type, NamedAnimation animation) { library()[type] = std::move(animation); }

std::vector<std::string> namedAnimationTypes() {
  std::vector<std::string> out;
  // Names come out in sorted order, as the map keeps them.
  for (const auto& [name, a] : library()) out.push_back(name);
  return out;
}

void setBaseAnimationType(View& v, const std::string& type) { valuesOf(v).type = type; }
std::string baseAnimationType(const View& v) { return peek(v) ? peek(v)->type : std::string(); }
void setDelay(View& v, double seconds) { valuesOf(v).delay = seconds; }
double delay(const View& v) { return peek(v) ? peek(v)->delay : 0; }
void setDuration(View& v, double seconds) { valuesOf(v).duration = seconds; }
double duration(const View& v) { return peek(v) ? peek(v)->duration : 0; }
bool isInBaseAnimation(const View& v) { return peek(v) && peek(v)->inAnimation; }
bool isReapeted(const View& v) { return peek(v) && peek(v)->repeated; }

void startBaseAnimationWithTypeDelayDurationCompletion(View& v, const std::string& type, double delaySeconds,
                                                       double durationSeconds, AnimationCompletion completion) {
  valuesOf(v).inAnimation = true;
  std::weak_ptr<View> weak = v.weak_from_this();
  auto finish = [weak, completion](bool finished) {
    // Cleared before the completion runs, because that completion may start the next pass, which
    // sets the mark again. The other way round, a repeating view would read as idle during its
    // later passes.
    if (auto s = weak.lock()) valuesOf(*s).inAnimation = false;
    if (completion) completion(finished);
  };
  auto it = library().find(type);
  if (it == library().end()) {
    // A type the library does not have moves nothing; it still ends after
    // its time, as a pass would.
    block(v, durationSeconds, delaySeconds, [](View&) {}, finish);
    return;
  }
  it->second(v, durationSeconds, delaySeconds, finish);
}

void startBaseAnimationWithCompletion(View& v, AnimationCompletion completion) {
  // Settings are read at each start, so a type, delay or duration changed during a repeating run
  // applies from the next pass.
  const Values& values = valuesOf(v);
  startBaseAnimationWithTypeDelayDurationCompletion(v, values.type, values.delay, values.duration,
                                                    std::move(completion));
}

void startBaseAnimation(View& v) { startBaseAnimationWithCompletion(v, {}); }

namespace {
// Builds the completion that links passes. It looks at the repeat flag only when a pass ends and
// ignores whether that pass finished; a view that is gone ends the chain.
AnimationCompletion repeating(std::weak_ptr<View> weak) {
  return [weak](bool) {
    auto s = weak.lock();
    if (s && isReapeted(*s)) repeatBaseAnimation(*s);
  };
}
}  // namespace

void startBaseAnimationRepeatedly(View& v) {
  valuesOf(v).repeated = true;
  startBaseAnimationWithCompletion(v, repeating(v.weak_from_this()));
}

// Leaves the repeat flag alone, unlike startBaseAnimationRepeatedly, so a stop requested during a
// pass is not undone. Without the flag it runs a single pass.
void repeatBaseAnimation(View& v) { startBaseAnimationWithCompletion(v, repeating(v.weak_from_this())); }

void stopBaseAnimation(View& v) { valuesOf(v).repeated = false; }

}  // namespace utils
