/*
 * Lets threads sleep until a clock deadline or a stop, whichever comes first. A stop sets a flag
 * under the mutex, wakes the sleepers and makes the eventfd readable; it stays in force, failing
 * later sleeps at once, until reset clears both.
 */
#include "engine/waiter.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace engine {

namespace {
std::atomic<int> g_sleepers{0};
std::atomic<uint64_t> g_retry_waits{0};
}

int Waiter::sleepers() { return g_sleepers.load(); }

// Held by shared_ptr so that a clock listener, which owns a copy, can still lock the mutex after
// the Waiter is gone.
struct Waiter::State {
  std::mutex mutex;
  std::condition_variable cv;
  bool stopped = false;
};

Waiter::Waiter() : state_(std::make_shared<State>()), wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Waiter::~Waiter() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

bool Waiter::sleepUntil(platform::Clock::TimePoint deadline) {
  platform::Clock& clock = platform::Clock::current();
  std::shared_ptr<State> state = state_;
  // A ManualClock moves only by advance(); its listeners wake us to re-check.
  int listener = clock.addTimeListener([state] {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->cv.notify_all();
  });
  bool ok;
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    ++g_sleepers;
    while (!state->stopped) {
      // Asks the clock again after every wake-up: wait_for measures real time, which a ManualClock
      // does not follow.
      auto now = clock.now();
      if (now >= deadline) break;
      state->cv.wait_for(lock, deadline - now);
    }
    ok = !state->stopped;
    --g_sleepers;
  }
  clock.removeTimeListener(listener);
  return ok;
}

bool Waiter::sleepFor(platform::Clock::Duration duration) {
  return sleepUntil(platform::Clock::current().now() + duration);
}

void Waiter::stop() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopped = true;
    state_->cv.notify_all();
  }
  // Written after the flag, so a thread woken by poll already finds stopped() true.
  if (wake_fd_ >= 0) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake_fd_, &one, sizeof one);
  }
}

void Waiter::reset() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->stopped = false;
  if (wake_fd_ >= 0) {
    uint64_t value;
    // One read zeroes the eventfd counter however many stops were added; without a stop,
    // EFD_NONBLOCK makes it return at once.
    [[maybe_unused]] ssize_t n = read(wake_fd_, &value, sizeof value);
  }
}

bool Waiter::stopped() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->stopped;
}

uint64_t retryWaitsBegun() { return g_retry_waits.load(); }

bool sleepVia(Waiter* waiter, platform::Clock::Duration duration) {
  g_retry_waits.fetch_add(1);
  if (waiter) return waiter->sleepFor(duration);
  return platform::Clock::current().sleepFor(duration);
}

}  // namespace engine
