// Fire-and-forget background work, one thread per task (each task is what
// a serial queue of its own would run) or a few threads shared by the
// tasks of one kind, with a way to wait for all of it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace util {

class BackgroundTasks {
 public:
  static BackgroundTasks& shared();
  // Runs fn on a new thread named after the label.
  void run(const std::string& label, std::function<void()> fn);
  // Queues fn for the pool named `pool`: at most `workers` threads of it
  // (made as needed, the first call's count holds) run its tasks in the
  // order queued, so a burst of one kind (hundreds of avatars) holds a few
  // threads and connections, not one each.
  void runInPool(const std::string& pool, size_t workers, std::function<void()> fn);
  // Blocks until every task started so far has ended, at most `limit`;
  // false when some still run then. On the main thread it serves the main
  // run loop meanwhile: a task may end by posting a notification there and
  // waiting for its observers.
  bool waitUntilIdle(std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  struct Pool {
    std::string name;
    size_t workers = 1;
    size_t started = 0;
    size_t idleWorkers = 0;
    std::deque<std::function<void()>> queue;
    std::condition_variable wake;
  };
  void serve(Pool& pool);
  void finished();

  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
  std::map<std::string, std::unique_ptr<Pool>> pools_;  // guarded by mutex_
};

}  // namespace util
