// The main thread's run loop: one queue of tasks served by one thread, plus
// timers measured on platform::Clock. Every screen, timer and notification
// handler of the application runs here. Tests drive it with runUntilIdle()
// and runFor() under a ManualClock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace platform {

class RunLoop;

// A timer scheduled on a run loop. The loop keeps it alive until it is
// invalidated or, for a one-shot timer, until it has fired.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  Timer(Clock::Duration interval, bool repeats, std::function<void()> fn);
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Stops the timer; safe from any thread and from inside its own callback.
  void invalidate();
  bool isValid() const { return valid_.load(); }
  // Runs the callback now (a one-shot timer is then invalid; a repeating
  // one keeps its schedule).
  void fire();
  Clock::Duration interval() const { return interval_; }
  bool repeats() const { return repeats_; }

 private:
  friend class RunLoop;
  const Clock::Duration interval_;
  const bool repeats_;
  std::function<void()> fn_;
  std::atomic<bool> valid_{true};
  RunLoop* loop_ = nullptr;
  Clock::TimePoint deadline_{};
  uint64_t key_ = 0;  // position in the loop's timer map
};

// A handle to a delayed call; cancel() before it runs and it never runs.
class Cancelable {
 public:
  Cancelable() = default;
  explicit Cancelable(std::shared_ptr<Timer> timer) : timer_(std::move(timer)) {}
  void cancel() {
    if (timer_) timer_->invalidate();
  }
  bool isPending() const { return timer_ && timer_->isValid(); }

 private:
  std::shared_ptr<Timer> timer_;
};

class RunLoop {
 public:
  RunLoop();
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The application's main loop. Its thread is the process's main thread
  // until run(), runUntilIdle() or runFor() is called from another thread.
  static RunLoop& main();

  // Queues fn to run on the loop's thread, after the tasks already queued.
  void post(std::function<void()> fn);
  // Runs fn on the loop's thread: inline when called there, else queued;
  // with wait, blocks until it has run.
  void performOnMain(std::function<void()> fn, bool wait);
  bool isMainThread() const;

  std::shared_ptr<Timer> scheduleTimer(Clock::Duration interval, bool repeats,
                                       std::function<void()> fn);
  Cancelable performAfterDelay(Clock::Duration delay, std::function<void()> fn);
  // Delayed calls tagged with a target can all be cancelled at once, the way
  // a screen cancels its pending calls when it goes away.
  Cancelable performAfterDelay(Clock::Duration delay, const void* target, std::function<void()> fn);
  void cancelPerformRequests(const void* target);

  // Serves tasks and timers on the calling thread until stop(). A stop()
  // issued before run() makes it return at once.
  void run();
  void stop();

  // Runs every queued task and every due timer on the calling thread until
  // nothing is ready; answers how many callbacks ran.
  size_t runUntilIdle();
  // Runs the loop for d of clock time. Under a ManualClock the clock is
  // advanced from one timer deadline to the next, so timers fire in order
  // and at their exact times; under the real clock it simply waits.
  void runFor(Clock::Duration d);

  size_t pendingTimerCount() const;

 private:
  friend class Timer;
  void addTimer(const std::shared_ptr<Timer>& t, Clock::TimePoint deadline);
  void removeTimer(Timer* t);
  void bindToCurrentThread();
  // Runs one ready task or due timer; false when none was ready.
  bool runOne();

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  std::map<std::pair<Clock::TimePoint, uint64_t>, std::shared_ptr<Timer>> timers_;
  std::multimap<const void*, std::weak_ptr<Timer>> targeted_;
  uint64_t next_key_ = 1;
  std::atomic<std::thread::id> owner_;
  bool stopped_ = false;
};

// Shorthands for the main loop.
inline void performOnMain(std::function<void()> fn, bool wait) {
  RunLoop::main().performOnMain(std::move(fn), wait);
}
inline bool isMainThread() { return RunLoop::main().isMainThread(); }

}  // namespace platform
