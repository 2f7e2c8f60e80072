/*
 * Bounds the waits of the tests, so that a hang ends with a message or a killed process. A stuck
 * call in this process can't be interrupted, so a second thread aborts the whole binary; children
 * are polled, then killed and reaped.
 */
#include "support/bounded_wait.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

void abortStuck(const std::string& what, std::chrono::milliseconds limit) {
  std::string test = "(no test)";
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    test = std::string(info->test_suite_name()) + "." + info->name();
  }
  std::fprintf(stderr, "\n%s: %s did not end within %.1f s; stopping the test binary\n", test.c_str(),
               what.c_str(), static_cast<double>(limit.count()) / 1000.0);
  // abort() need not flush stdio buffers, and the test's output would be lost.
  std::fflush(stderr);
  std::fflush(stdout);
  std::abort();
}

Watchdog::Watchdog(std::string what, std::chrono::milliseconds limit) {
  thread_ = std::thread([this, what = std::move(what), limit] {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers a destructor that set done_ before this wait began.
    if (!cv_.wait_for(lock, limit, [this] { return done_; })) abortStuck(what, limit);
  });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

bool waitForChild(pid_t pid, int* status, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const pid_t got = waitpid(pid, status, WNOHANG);
    if (got == pid) return true;
    if (got < 0) return false;
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  // SIGKILL can't be ignored, so this blocking call reaps the child and leaves no zombie.
  waitpid(pid, status, 0);
  return false;
}

ChildGuard::~ChildGuard() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool ChildGuard::wait(int* status, std::chrono::milliseconds limit) {
  const pid_t pid = pid_;
  // Cleared first, so the destructor can't signal a pid that was already reaped and perhaps
  // reused.
  pid_ = -1;
  return pid > 0 && waitForChild(pid, status, limit);
}

std::string withTimeLimit(const std::string& command, std::chrono::seconds limit) {
  std::string quoted = "'";
  // A quote can't be escaped inside single quotes, so it closes, adds \' and reopens: it's becomes
  // 'it'\''s'.
  for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  return "timeout --kill-after=5 " + std::to_string(limit.count()) + " /bin/sh -c " + quoted;
}

}  // namespace testsupport
