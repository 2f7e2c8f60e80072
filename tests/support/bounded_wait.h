// Bounds for what tests wait on. Every wait of a test ends within a limit
// (at most thirty seconds) and, when what it waited for never came, fails
// saying what that was; a call that blocks and cannot be given a limit of
// its own (a join, a tear-down that joins threads) is watched, and a stuck
// one ends the test binary with that message instead of hanging the run.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace testsupport {

// The limit of a wait that has no reason for another.
inline constexpr std::chrono::milliseconds kWaitLimit{std::chrono::seconds(20)};

// "<test>: <what> did not end within N s" on standard error, then abort.
[[noreturn]] void abortStuck(const std::string& what, std::chrono::milliseconds limit);

// Ends the binary through abortStuck unless destroyed within the limit.
class Watchdog {
 public:
  explicit Watchdog(std::string what, std::chrono::milliseconds limit = kWaitLimit);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// A thread of a test, joined however the test ends (an ASSERT that
// returns early included) and within the limit: one that does not end in
// time ends the binary naming it, rather than std::terminate without a
// word (a joinable std::thread destroyed) or a hang (a bare join).
class TestThread {
 public:
  TestThread() = default;
  template <class Fn>
  TestThread(std::string what, Fn&& fn, std::chrono::milliseconds limit = kWaitLimit)
      : what_(std::move(what)), limit_(limit) {
    auto ended = std::make_shared<std::promise<void>>();
    ended_ = ended->get_future();
    thread_ = std::thread([fn = std::forward<Fn>(fn), ended]() mutable {
      fn();
      ended->set_value();
    });
  }
  TestThread(TestThread&&) = default;
  TestThread& operator=(TestThread&& other) {
    join();
    what_ = std::move(other.what_);
    limit_ = other.limit_;
    ended_ = std::move(other.ended_);
    unblock_ = std::move(other.unblock_);
    thread_ = std::move(other.thread_);
    return *this;
  }
  // An early end of the test (a failed ASSERT) calls `unblock` before
  // the join, to wake a thread that waits for what the test would have
  // done next.
  ~TestThread() {
    if (thread_.joinable() && unblock_) unblock_();
    join();
  }
  void unblockWith(std::function<void()> unblock) { unblock_ = std::move(unblock); }

  bool joinable() const { return thread_.joinable(); }
  void join() {
    if (!thread_.joinable()) return;
    if (ended_.wait_for(limit_) != std::future_status::ready) abortStuck("the thread that " + what_, limit_);
    thread_.join();
  }

 private:
  std::string what_;
  std::chrono::milliseconds limit_{kWaitLimit};
  std::future<void> ended_;
  std::function<void()> unblock_;
  std::thread thread_;
};

// Yields until `done` holds; false after the limit.
template <class Fn>
bool spinUntil(Fn&& done, std::chrono::milliseconds limit = kWaitLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::yield();
  }
  return true;
}

// Waits for a child process; on the limit it is killed and reaped, and
// the answer is false. The exit status goes to *status.
bool waitForChild(pid_t pid, int* status, std::chrono::milliseconds limit = kWaitLimit);

// A child process of the test, killed and reaped if the test ends before
// it was waited for (an ASSERT that returned early).
class ChildGuard {
 public:
  explicit ChildGuard(pid_t pid) : pid_(pid) {}
  ~ChildGuard();
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  // waitForChild, once.
  bool wait(int* status, std::chrono::milliseconds limit = kWaitLimit);
  // The test reaped the child itself.
  void release() { pid_ = -1; }

 private:
  pid_t pid_;
};

// A shell command line that runs the command line (in a shell of its
// own), killed after the limit: its status is then 124 (137 if it had to
// be killed hard).
std::string withTimeLimit(const std::string& command, std::chrono::seconds limit = std::chrono::seconds(30));

}  // namespace testsupport
