// Fire-and-forget background work, one thread per task (each task is what
// a serial queue of its own would run), with a way to wait for all of it.
#pragma once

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
  // Blocks until every task started so far has ended.
  void waitUntilIdle();

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
};

}  // namespace util
