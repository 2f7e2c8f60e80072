// Sleeps on the platform clock that a tear-down can cut short. The engine's
// threads and retry loops wait through one of these, so a ManualClock drives
// their timers and UnInit never waits for a sleeping thread. It also offers
// a descriptor that becomes readable on stop(), for poll() on sockets.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/clock.h"

namespace engine {

class Waiter {
 public:
  Waiter();
  ~Waiter();
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  // False when stopped (before or during the sleep).
  bool sleepUntil(platform::Clock::TimePoint deadline);
  bool sleepFor(platform::Clock::Duration duration);

  void stop();
  // Clears a stop so the waiter can serve a new connection.
  void reset();
  bool stopped() const;
  // Readable while stopped.
  int wakeFd() const { return wake_fd_; }
  // Threads sleeping in any waiter now (lets a test advance a ManualClock
  // once an engine thread has reached its sleep).
  static int sleepers();

 private:
  struct State;
  std::shared_ptr<State> state_;
  int wake_fd_ = -1;
};

// Sleeps through the waiter when there is one, else on the clock (the
// engine's retry waits).
bool sleepVia(Waiter* waiter, platform::Clock::Duration duration);
// Number of retry waits begun by sleepVia so far (lets a test move a
// ManualClock exactly once per wait).
uint64_t retryWaitsBegun();

}  // namespace engine
