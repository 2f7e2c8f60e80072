// Linked into every test program. A test still running long after any test
// should have ended is reported before CTest's time-out kills it without a
// word: its name, then the stack of every thread of the process (through
// gdb, when the machine has it), then the program aborts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "support/bounded_wait.h"

namespace testsupport {
namespace {

// CTest stops a test after 120 s; the longest test takes about a fifth
// of this even under the sanitisers on a busy machine.
// ORVIX_HANG_REPORT_SECONDS sets another limit (the reporter's own test).
std::chrono::seconds hangReportAfter() {
  const char* set = std::getenv("ORVIX_HANG_REPORT_SECONDS");
  const long seconds = set ? std::strtol(set, nullptr, 10) : 0;
  return std::chrono::seconds(seconds > 0 ? seconds : 100);
}

// The stacks of every thread of this process, on standard error.
void printThreadStacks() {
  const std::string pid = std::to_string(getpid());
  // Let a child trace its parent where the kernel restricts tracing.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execlp("gdb", "gdb", "-batch", "-nx", "-p", pid.c_str(), "-ex", "thread apply all bt", static_cast<char*>(nullptr));
    std::fprintf(stderr, "(no gdb on this machine: no stacks)\n");
    _exit(127);
  }
  if (child < 0) return;
  int status = 0;
  waitForChild(child, &status, std::chrono::seconds(60));
}

// What the watching thread and the listener share. It is never destroyed:
// the thread waits on it until the process ends, and a condition variable
// destroyed under a waiter blocks the exit.
struct Watch {
  std::mutex mutex;
  std::condition_variable cv;
  std::string test;
  std::chrono::steady_clock::time_point deadline;
  bool running = false;
  const std::chrono::seconds limit = hangReportAfter();

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      cv.wait(lock, [this] { return running; });
      const auto until = deadline;
      if (cv.wait_until(lock, until, [&] { return !running || deadline != until; })) continue;
      std::fprintf(stderr, "\n%s still runs after %lld s; the stacks of its threads follow\n", test.c_str(),
                   static_cast<long long>(limit.count()));
      std::fflush(stdout);
      std::fflush(stderr);
      lock.unlock();
      printThreadStacks();
      std::fflush(stderr);
      std::abort();
    }
  }
};

class HangReporter : public ::testing::EmptyTestEventListener {
 public:
  HangReporter() : watch_(new Watch) { std::thread([watch = watch_] { watch->run(); }).detach(); }

  void OnTestStart(const ::testing::TestInfo& info) override {
    std::lock_guard<std::mutex> lock(watch_->mutex);
    watch_->test = std::string(info.test_suite_name()) + "." + info.name();
    watch_->deadline = std::chrono::steady_clock::now() + watch_->limit;
    watch_->running = true;
    watch_->cv.notify_all();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard<std::mutex> lock(watch_->mutex);
    watch_->running = false;
    watch_->cv.notify_all();
  }

 private:
  Watch* watch_;  // see Watch
};

// Installed before main runs: every test program links this file.
const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new HangReporter);
  return true;
}();

}  // namespace
}  // namespace testsupport
