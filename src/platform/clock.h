// Time for the whole application. Every timer, time-out and delay reads the
// current Clock, so tests can install a ManualClock and run a 90-second
// heartbeat or a 30-second time-out in microseconds, deterministically.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

  virtual ~Clock() = default;

  // Monotonic time for intervals and deadlines.
  virtual TimePoint now() const = 0;
  // Wall-clock time, milliseconds since 1970 (what message times and server
  // clocks are measured in).
  virtual int64_t wallMillis() const = 0;
  // Blocks the calling thread until now() >= deadline or until
  // interruptSleepers() is called. Returns false when woken early; like a
  // condition variable's spurious wake-up, the caller re-checks its own state
  // and sleeps again if it must.
  virtual bool sleepUntil(TimePoint deadline) = 0;
  bool sleepFor(Duration d) { return sleepUntil(now() + d); }
  // The same sleep, ended early as well once `woken` holds. The condition
  // is checked when the sleep begins and again after each wakeSleepers();
  // whoever makes it true calls wakeSleepers() afterwards. It is checked
  // with the clock's lock held, so it must only read (an atomic, say).
  virtual bool sleepUntil(TimePoint deadline, const std::function<bool()>& woken) = 0;

  // Has every sleeper with a wake condition check it again; a plain sleep
  // goes on sleeping.
  virtual void wakeSleepers() = 0;

  // Wakes every thread blocked in sleepUntil() early (used at shutdown).
  virtual void interruptSleepers() = 0;

  // Called whenever time jumps (ManualClock::advance); run loops use it to
  // re-check their timers. Returns an id for removeTimeListener.
  int addTimeListener(std::function<void()> fn);
  void removeTimeListener(int id);

  // The clock the application runs on. Defaults to the real clock.
  static Clock& current();
  // Installs a clock (tests); nullptr restores the real clock. The caller
  // keeps ownership and must outlive its use.
  static void setCurrent(Clock* clock);

 protected:
  void notifyTimeListeners();

 private:
  std::mutex listeners_mutex_;
  int next_listener_id_ = 1;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
};

class RealClock final : public Clock {
 public:
  TimePoint now() const override;
  int64_t wallMillis() const override;
  bool sleepUntil(TimePoint deadline) override;
  bool sleepUntil(TimePoint deadline, const std::function<bool()>& woken) override;
  void interruptSleepers() override;
  void wakeSleepers() override;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  uint64_t generation_ = 0;
};

// A clock that moves only when a test says so. Sleepers wake when advance()
// carries the time past their deadline.
class ManualClock final : public Clock {
 public:
  // Starts at an arbitrary monotonic origin and the given wall time
  // (default 2026-01-01 00:00:00 UTC).
  explicit ManualClock(int64_t wall_millis = 1767225600000LL);

  TimePoint now() const override;
  int64_t wallMillis() const override;
  bool sleepUntil(TimePoint deadline) override;
  bool sleepUntil(TimePoint deadline, const std::function<bool()>& woken) override;
  void interruptSleepers() override;
  void wakeSleepers() override;

  void advance(Duration d);
  void setWallMillis(int64_t wall_millis);
  // Number of threads currently blocked in sleepUntil (lets a test wait
  // until a worker has reached its sleep before advancing).
  int sleepers() const;
  // Waits (in real time, up to the limit) until at least n threads sleep.
  bool waitForSleepers(int n, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  TimePoint now_;
  int64_t wall_offset_millis_;
  int sleepers_ = 0;
  uint64_t generation_ = 0;
};

// Installs a ManualClock for the lifetime of a scope.
class ScopedManualClock {
 public:
  explicit ScopedManualClock(int64_t wall_millis = 1767225600000LL);
  ~ScopedManualClock();
  ScopedManualClock(const ScopedManualClock&) = delete;
  ScopedManualClock& operator=(const ScopedManualClock&) = delete;
  ManualClock& clock() { return clock_; }
  ManualClock* operator->() { return &clock_; }

 private:
  ManualClock clock_;
};

}  // namespace platform
