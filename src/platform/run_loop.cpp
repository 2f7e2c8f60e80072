/*
 * Serves queued tasks and clock timers one at a time on whichever thread drives the loop. Other
 * threads add work through post() and scheduleTimer(), which change the queue and the timer map
 * under one mutex; run(), runUntilIdle() and runFor() bind the loop to their own thread and take
 * that work out through runOne(). Callbacks run with the mutex released, so they may post,
 * schedule or cancel on the same loop. A timer's validity flag is looked at once more just before
 * its callback, so one cancelled late still stays silent.
 */
#include "platform/run_loop.h"
#include "platform/current_run_loop.h"

#include <future>

namespace platform {

namespace {
// Recorded by static initialisation, which runs on the process's main thread.
const std::thread::id g_process_main_thread = std::this_thread::get_id();

bool isManual(Clock& c) { return dynamic_cast<ManualClock*>(&c) != nullptr; }

thread_local RunLoop* t_current_loop = nullptr;

// A time and a delay added, held at the clock's ends instead of
// overflowing: a delay too long for the clock is one that never comes.
Clock::TimePoint later(Clock::TimePoint t, Clock::Duration d) {
  using D = Clock::Duration;
  // Both comparisons subtract from the end of the range, so they cannot overflow themselves: with
  // since at max - 5 and d of 10, max - 10 is below since and the result is held at max.
  const D since = t.time_since_epoch();
  if (d > D::zero() && since > D::max() - d) return Clock::TimePoint(D::max());
  if (d < D::zero() && since < D::min() - d) return Clock::TimePoint(D::min());
  return t + d;
}
}  // namespace

// ---- Timer ----

Timer::Timer(Clock::Duration interval, bool repeats, std::function<void()> fn)
    : interval_(interval), repeats_(repeats), fn_(std::move(fn)) {}

void Timer::invalidate() {
  // The exchange lets just one caller go on to the removal, however many threads invalidate at
  // once.
  if (!valid_.exchange(false)) return;
  if (loop_) loop_->removeTimer(this);
}

void Timer::fire() {
  if (!valid_.load()) return;
  // invalidate() below drops the map's reference, which may be the last one, so this copy keeps
  // the timer and fn_ alive through the callback.
  auto keep = shared_from_this();
  // A one-shot timer turns invalid before its callback, so a nested fire() does nothing.
  if (!repeats_) invalidate();
  if (fn_) fn_();
}

// ---- RunLoop ----

RunLoop::RunLoop() : owner_(g_process_main_thread) {}

RunLoop::~RunLoop() {
  if (t_current_loop == this) t_current_loop = nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  // Handles can outlive the loop; with loop_ cleared, a later invalidate() leaves the destroyed
  // loop alone.
  for (auto& [k, t] : timers_) t->loop_ = nullptr;
}

RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop();  // lives until exit; threads may still post
  return *loop;
}

void RunLoop::post(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(fn));
  }
  cv_.notify_all();
}

void RunLoop::performOnMain(std::function<void()> fn, bool wait) {
  if (isMainThread()) {
    fn();
    return;
  }
  if (!wait) {
    post(std::move(fn));
    return;
  }
  // std::function needs a copyable callable and a promise can only be moved, so the task shares it
  // by pointer.
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  post([fn = std::move(fn), done] {
    fn();
    done->set_value();
  });
  // Some thread must be driving the loop, or this wait does not end.
  future.wait();
}

bool RunLoop::isMainThread() const { return owner_.load() == std::this_thread::get_id(); }

std::shared_ptr<Timer> RunLoop::scheduleTimer(Clock::Duration interval, bool repeats,
                                              std::function<void()> fn) {
  auto t = std::make_shared<Timer>(interval, repeats, std::move(fn));
  addTimer(t, later(Clock::current().now(), interval));
  return t;
}

Cancelable RunLoop::performAfterDelay(Clock::Duration delay, std::function<void()> fn) {
  return Cancelable(scheduleTimer(delay, false, std::move(fn)));
}

Cancelable RunLoop::performAfterDelay(Clock::Duration delay, const void* target,
                                      std::function<void()> fn) {
  auto t = scheduleTimer(delay, false, std::move(fn));
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(targeted_, [](const auto& e) { return e.second.expired(); });
  targeted_.emplace(target, t);
  return Cancelable(t);
}

void RunLoop::cancelPerformRequests(const void* target) {
  std::vector<std::shared_ptr<Timer>> cancel;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [b, e] = targeted_.equal_range(target);
    for (auto it = b; it != e; ++it)
      if (auto t = it->second.lock()) cancel.push_back(t);
    targeted_.erase(b, e);
  }
  // invalidate() takes mutex_ through removeTimer(), and the mutex is not recursive, so the timers
  // are collected first and cancelled after the lock is released.
  for (auto& t : cancel) t->invalidate();
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& t, Clock::TimePoint deadline) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!t->valid_.load()) return;
    t->loop_ = this;
    t->deadline_ = deadline;
    // The rising key keeps entries with equal deadlines apart and makes them fire in the order
    // they were added.
    t->key_ = next_key_++;
    timers_[{deadline, t->key_}] = t;
  }
  cv_.notify_all();
}

void RunLoop::removeTimer(Timer* t) {
  // Destroying a timer destroys its callback's captures, whose destructors may call back into this
  // loop.
  std::shared_ptr<Timer> keep;  // released outside the lock
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = timers_.find({t->deadline_, t->key_});
  if (it != timers_.end() && it->second.get() == t) {
    keep = std::move(it->second);
    timers_.erase(it);
  }
}

size_t RunLoop::pendingTimerCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timers_.size();
}

void RunLoop::bindToCurrentThread() {
  owner_.store(std::this_thread::get_id());
  t_current_loop = this;
}

RunLoop& currentRunLoop() { return t_current_loop ? *t_current_loop : RunLoop::main(); }

bool RunLoop::runOne() {
  std::function<void()> task;
  std::shared_ptr<Timer> timer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tasks go before timers, so a due timer waits until the queue is empty.
    if (!tasks_.empty()) {
      task = std::move(tasks_.front());
      tasks_.pop_front();
    } else if (!timers_.empty() && timers_.begin()->first.first <= Clock::current().now()) {
      auto it = timers_.begin();
      timer = std::move(it->second);
      timers_.erase(it);
      // invalidate() clears valid_ before it asks for the lock, so a timer cancelled meanwhile is
      // either not put back here or is removed right after.
      if (timer->repeats_ && timer->valid_.load()) {
        // Reschedule from the planned deadline so a repeating timer keeps its
        // cadence; fires missed while the loop was busy are skipped.
        Clock::TimePoint now = Clock::current().now();
        Clock::TimePoint next = later(timer->deadline_, timer->interval_);
        if (next <= now && timer->interval_.count() > 0) {
          // Behind by fewer than (now - deadline) / interval + 1 intervals,
          // so the product stays within now + interval.
          auto behind = (now - timer->deadline_) / timer->interval_;
          // With a deadline of 100, an interval of 10 and now at 135, behind is 3 and the next
          // fire is at 140; those of 110, 120 and 130 are dropped.
          next = later(timer->deadline_, timer->interval_ * (behind + 1));
        } else if (timer->interval_.count() <= 0) {
          // Without the extra tick a zero interval would be due again at once, and runUntilIdle()
          // would not finish while a manual clock stands still.
          next = later(now, Clock::Duration(1));
        }
        timer->deadline_ = next;
        timer->key_ = next_key_++;
        timers_[{next, timer->key_}] = timer;
      }
    }
  }
  if (task) {
    task();
    return true;
  }
  if (timer) {
    timer->fire();
    return true;
  }
  return false;
}

size_t RunLoop::runUntilIdle() {
  bindToCurrentThread();
  size_t n = 0;
  while (runOne()) ++n;
  return n;
}

void RunLoop::run() {
  bindToCurrentThread();
  for (;;) {
    while (runOne()) {
      std::lock_guard<std::mutex> lock(mutex_);
      // This leaves just the inner loop; the test below ends the run, and tasks still queued stay
      // for the next one.
      if (stopped_) break;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_) break;
    if (!tasks_.empty()) continue;
    Clock& clock = Clock::current();
    // A manual clock can jump at any moment, so poll it; the real clock is
    // waited on until the next deadline.
    std::chrono::nanoseconds wait = isManual(clock) ? std::chrono::milliseconds(5)
                                                    : std::chrono::nanoseconds(std::chrono::hours(1));
    if (!timers_.empty()) {
      auto remaining = timers_.begin()->first.first - clock.now();
      // The deadline passed after runOne() last looked, so go round and fire it instead of
      // waiting.
      if (remaining <= Clock::Duration::zero()) continue;
      wait = std::min<std::chrono::nanoseconds>(wait, remaining);
    }
    cv_.wait_for(lock, wait, [&] { return stopped_ || !tasks_.empty(); });
  }
  // A stop() that came before run() started still ends this run; the flag
  // is consumed here so the loop can be run again.
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = false;
}

void RunLoop::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  cv_.notify_all();
}

void RunLoop::runFor(Clock::Duration d) {
  bindToCurrentThread();
  Clock& clock = Clock::current();
  const Clock::TimePoint end = later(clock.now(), d);
  if (auto* manual = dynamic_cast<ManualClock*>(&clock)) {
    for (;;) {
      runUntilIdle();
      Clock::TimePoint next = end;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!timers_.empty()) next = std::min(next, timers_.begin()->first.first);
      }
      Clock::TimePoint now = manual->now();
      // With one-shot timers due at 3 s and 7 s and d of 5 s, the clock moves by 3 s, the first
      // fires, then it moves by 2 s and the second stays pending.
      if (next > now) manual->advance(next - now);
      if (next >= end) {
        // Served once more at the end itself, so a timer due exactly then still fires.
        runUntilIdle();
        return;
      }
    }
  }
  while (clock.now() < end) {
    runUntilIdle();
    std::unique_lock<std::mutex> lock(mutex_);
    auto wait = end - clock.now();
    if (!timers_.empty()) wait = std::min(wait, timers_.begin()->first.first - clock.now());
    if (wait > Clock::Duration::zero())
      cv_.wait_for(lock, wait, [&] { return !tasks_.empty(); });
  }
  runUntilIdle();
}

}  // namespace platform
