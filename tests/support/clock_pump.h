// Moving the manual clock while engine and session threads wait on it, from
// the test's main thread, which also serves the main run loop.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>

#include "engine/waiter.h"
#include "platform/clock.h"
#include "platform/run_loop.h"
#include "support/bounded_wait.h"

namespace testsupport {

// Serves the main run loop and moves the clock by `step` (at most once per
// two milliseconds of real time, and only while a thread sleeps on it)
// until the condition holds; false after `limit` of real time.
inline bool pumpUntil(platform::ManualClock& clock, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20),
                      platform::Clock::Duration step = std::chrono::milliseconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    platform::RunLoop::main().runUntilIdle();
    if (done()) return true;
    if (clock.sleepers() + engine::Waiter::sleepers() > 0) clock.advance(step);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  platform::RunLoop::main().runUntilIdle();
  return done();
}

// Runs a call that blocks this thread while other threads sleep on the
// clock (a tear-down, or a new attempt joining one still under way),
// moving the clock meanwhile. A call still blocked after `limit` ends the
// test binary, naming `what` (see bounded_wait.h).
template <typename Fn>
std::invoke_result_t<Fn> withClockMoving(platform::ManualClock& clock, Fn&& fn,
                                         const std::string& what = "the call made while the clock moved",
                                         std::chrono::milliseconds limit = kWaitLimit) {
  std::atomic<bool> stop{false};
  std::thread pump([&clock, &stop, what, limit] {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!stop.load()) {
      if (std::chrono::steady_clock::now() >= deadline) abortStuck(what, limit);
      if (clock.sleepers() + engine::Waiter::sleepers() > 0) clock.advance(std::chrono::milliseconds(100));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  struct Join {
    std::atomic<bool>& stop;
    std::thread& pump;
    ~Join() {
      stop = true;
      pump.join();
    }
  } join{stop, pump};
  return fn();
}

}  // namespace testsupport
