// A wait for a condition that another thread makes true, without blocking
// the waiting side: the condition is checked at once and then on a
// repeating timer of the main run loop, and `done` runs exactly once, with
// true when the condition held or false when the limit (clock time) passed
// first. A check that holds at once runs `done` on the calling thread;
// later ones run it on the main thread.
#pragma once

#include <functional>

#include "platform/clock.h"

namespace session {

void pollUntil(std::function<bool()> condition, platform::Clock::Duration interval, platform::Clock::Duration limit,
               std::function<void(bool met)> done);

}  // namespace session
