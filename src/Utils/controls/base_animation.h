// Named view animations: a view keeps a type name, a delay and a duration
// beside it and runs the animation of that name once, or again each time a
// pass ends until told to stop (the running pass then ends normally).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace utils {

using AnimationCompletion = std::function<void(bool finished)>;
// Runs on a view with a duration and a delay and reports its end.
using NamedAnimation = std::function<void(platform::ui::View&, double duration, double delay, AnimationCompletion)>;

// The animations by type name: "fadeIn", "fadeOut", "pop" (grows from
// nothing) and "pulse" (swells and settles). Others may be added.
void registerNamedAnimation(const std::string& type, NamedAnimation animation);
std::vector<std::string> namedAnimationTypes();

// The values kept beside a view (a value never set reads empty, 0 or false).
void setBaseAnimationType(platform::ui::View& v, const std::string& type);
std::string baseAnimationType(const platform::ui::View& v);
void setDelay(platform::ui::View& v, double seconds);
double delay(const platform::ui::View& v);
void setDuration(platform::ui::View& v, double seconds);
double duration(const platform::ui::View& v);
bool isInBaseAnimation(const platform::ui::View& v);
bool isReapeted(const platform::ui::View& v);

void startBaseAnimationWithTypeDelayDurationCompletion(platform::ui::View& v, const std::string& type, double delay,
                                                       double duration, AnimationCompletion completion = {});
void startBaseAnimationWithCompletion(platform::ui::View& v, AnimationCompletion completion);
void startBaseAnimation(platform::ui::View& v);
void startBaseAnimationRepeatedly(platform::ui::View& v);
void repeatBaseAnimation(platform::ui::View& v);
void stopBaseAnimation(platform::ui::View& v);

}  // namespace utils
