// Fire-and-forget background work, one thread per task (each task is what
// a serial queue of its own would run), with a way to wait for all of it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace util {

class BackgroundTasks {
 public:
  static BackgroundTasks& shared();
  // Runs fn on a new thread named after the label.
  void run(const std::string& label, std::function<void()> fn);
  // Blocks until every task started so far has ended, at most `limit`;
  // false when some still run then. On the main thread it serves the main
  // run loop meanwhile: a task may end by posting a notification there and
  // waiting for its observers.
  bool waitUntilIdle(std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
};

}  // namespace util
