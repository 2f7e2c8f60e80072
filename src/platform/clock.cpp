/*
 * Gives the application its time and its sleeps, from the system or under a test's control. One
 * atomic pointer names the clock in use, and null stands for the real one. Both clocks sleep on a
 * condition variable with a generation counter: an interrupt raises the counter and so ends a
 * plain sleep, while a wake only has conditions tested again. Manual time stands still until
 * advance() moves it, waking sleepers first and calling the time listeners after.
 */
#include "platform/clock.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform {

namespace {
RealClock& realClock() {
  static RealClock* clock = new RealClock();  // never destroyed: used until exit
  return *clock;
}
std::atomic<Clock*> g_current_clock{nullptr};
}  // namespace

Clock& Clock::current() {
  Clock* c = g_current_clock.load(std::memory_order_acquire);
  return c ? *c : realClock();
}

void Clock::setCurrent(Clock* clock) { g_current_clock.store(clock, std::memory_order_release); }

int Clock::addTimeListener(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(listeners_mutex_);
  int id = next_listener_id_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}

void Clock::removeTimeListener(int id) {
  std::lock_guard<std::mutex> lock(listeners_mutex_);
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Clock::notifyTimeListeners() {
  // The callbacks run from a copy with the lock released, so a listener may add or remove
  // listeners without a deadlock. One removed after the copy was made is still called in this
  // round.
  std::vector<std::function<void()>> copy;
  {
    std::lock_guard<std::mutex> lock(listeners_mutex_);
    for (auto& l : listeners_) copy.push_back(l.second);
  }
  for (auto& fn : copy) fn();
}

// ---- RealClock ----

Clock::TimePoint RealClock::now() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

int64_t RealClock::wallMillis() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool RealClock::sleepUntil(TimePoint deadline) { return sleepUntil(deadline, nullptr); }

bool RealClock::sleepUntil(TimePoint deadline, const std::function<bool()>& woken) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Only an interrupt that comes after this point ends the sleep; earlier ones are already in the
  // remembered value.
  uint64_t gen = generation_;
  while (std::chrono::steady_clock::now() < deadline) {
    // The wait gives true when the predicate held, which means woken early. On a time-out it gives
    // false, and the loop reads the clock again. A deadline already past returns true without
    // asking woken.
    if (cv_.wait_until(lock, deadline, [&] { return generation_ != gen || (woken && woken()); })) return false;
  }
  return true;
}

void RealClock::wakeSleepers() {
  // Taking the lock means a sleeper that just found its condition false is already waiting, so the
  // notification cannot fall between its test and its wait.
  std::lock_guard<std::mutex> lock(mutex_);
  cv_.notify_all();
}

void RealClock::interruptSleepers() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++generation_;
  cv_.notify_all();
}

// ---- ManualClock ----

ManualClock::ManualClock(int64_t wall_millis)
    : now_(TimePoint(std::chrono::hours(1))),
      wall_offset_millis_(wall_millis - std::chrono::duration_cast<std::chrono::milliseconds>(
                                            TimePoint(std::chrono::hours(1)).time_since_epoch())
                                            .count()) {}

Clock::TimePoint ManualClock::now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

int64_t ManualClock::wallMillis() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wall_offset_millis_ +
         std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch()).count();
}

bool ManualClock::sleepUntil(TimePoint deadline) { return sleepUntil(deadline, nullptr); }

bool ManualClock::sleepUntil(TimePoint deadline, const std::function<bool()>& woken) {
  std::unique_lock<std::mutex> lock(mutex_);
  uint64_t gen = generation_;
  ++sleepers_;
  // The same condition variable serves waitForSleepers(), which must learn that the count has gone
  // up.
  cv_.notify_all();
  cv_.wait(lock, [&] { return now_ >= deadline || generation_ != gen || (woken && woken()); });
  --sleepers_;
  return now_ >= deadline;
}

void ManualClock::wakeSleepers() {
  std::lock_guard<std::mutex> lock(mutex_);
  cv_.notify_all();
}

void ManualClock::interruptSleepers() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++generation_;
  cv_.notify_all();
}

void ManualClock::advance(Duration d) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += d;
    cv_.notify_all();
  }
  // Called after the lock is released, since a listener that reads now() or wallMillis() takes the
  // same mutex.
  notifyTimeListeners();
}

void ManualClock::setWallMillis(int64_t wall_millis) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the offset changes, so deadlines stay put. With now_ at 3,600,000 ms, setting 5,000,000
  // stores 1,400,000; after advancing one second wallMillis() gives 5,001,000.
  wall_offset_millis_ =
      wall_millis -
      std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch()).count();
}

int ManualClock::sleepers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sleepers_;
}

bool ManualClock::waitForSleepers(int n, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return cv_.wait_for(lock, limit, [&] { return sleepers_ >= n; });
}

ScopedManualClock::ScopedManualClock(int64_t wall_millis) : clock_(wall_millis) {
  Clock::setCurrent(&clock_);
}

ScopedManualClock::~ScopedManualClock() {
  // Comes before the interrupts, so that a woken thread asking for the current clock gets the real
  // one.
  Clock::setCurrent(nullptr);
  // A thread still asleep on this clock (a watch that outlived the scope)
  // is woken to sleep again on the real clock: the clock must not go away
  // under it. One that stays asleep on it ends the process with a message,
  // where destroying the clock would hang it.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    // Repeated on each round, because a thread that fetched this clock earlier may begin its sleep
    // after the previous interrupt.
    clock_.interruptSleepers();
    if (clock_.sleepers() == 0) break;
    if (std::chrono::steady_clock::now() >= limit) {
      std::fprintf(stderr, "a thread still sleeps on a manual clock that goes away\n");
      std::abort();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace platform
