/*
 * Checks the condition once on the calling thread and, if it does not hold yet, leaves a repeating
 * main-loop timer to check again until it holds or the deadline passes. The deadline is taken
 * before the timer is scheduled, so a busy main loop uses up part of the limit.
 */
#include "session/polling_wait.h"

#include <memory>
#include <mutex>

#include "platform/run_loop.h"

namespace session {

void pollUntil(std::function<bool()> condition, platform::Clock::Duration interval, platform::Clock::Duration limit,
               std::function<void(bool met)> done) {
  if (condition()) {
    done(true);
    return;
  }
  struct State {
    std::function<bool()> condition;
    std::function<void(bool)> done;
    platform::Clock::TimePoint deadline;
    std::mutex mutex;
    bool finished = false;
  };
  auto state = std::make_shared<State>();
  state->condition = std::move(condition);
  state->done = std::move(done);
  state->deadline = platform::Clock::current().now() + limit;
  platform::RunLoop::main().performOnMain(
      [state, interval] {
        // The loop keeps the timer alive; its callback holds it weakly.
        auto timer = std::make_shared<std::weak_ptr<platform::Timer>>();
        *timer = platform::RunLoop::main().scheduleTimer(interval, true, [state, timer] {
          // The condition is asked before the clock, so one that holds at a tick past the deadline
          // still reports true.
          const bool met = state->condition();
          if (!met && platform::Clock::current().now() < state->deadline) return;
          {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->finished) return;
            // Set before done runs, and done runs outside the lock: a further tick during done
            // returns above instead of calling it twice.
            state->finished = true;
          }
          if (auto t = timer->lock()) t->invalidate();
          auto done = std::move(state->done);
          done(met);
        });
      },
      /*wait=*/false);
}

}  // namespace session
