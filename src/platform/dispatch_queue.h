// Background work: labelled serial queues (one worker each, tasks in order)
// and an operation queue of configurable width. Results go back to the main
// thread through RunLoop::main().post / performOnMain.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class SerialQueue {
 public:
  explicit SerialQueue(std::string label);
  // Runs the tasks already queued, then stops the worker.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void async(std::function<void()> fn);
  // Runs fn on the queue and waits for it; inline when already on the queue.
  void sync(const std::function<void()>& fn);
  const std::string& label() const { return label_; }
  bool isCurrent() const;
  // Blocks until every task queued so far has run.
  void drain();

 private:
  void work();

  const std::string label_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread worker_;
};

// Runs fn on a serial queue made for this one task, which is gone once the
// task has run: tasks started this way run side by side, so a slow one
// holds up no other. Finished queues are let go by later calls; those
// still running at the end of the process are waited for.
void asyncOnOwnQueue(const std::string& label, std::function<void()> fn);
// The one-task queues started and not yet finished.
size_t ownQueuesRunning();

class OperationQueue {
 public:
  explicit OperationQueue(int max_concurrent = 1);
  // Cancels what has not started and waits for what runs.
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void addOperation(std::function<void()> fn);
  void waitUntilAllOperationsAreFinished();
  // Drops every operation that has not started.
  void cancelAllOperations();
  void setMaxConcurrentOperationCount(int n);
  int maxConcurrentOperationCount() const;
  size_t operationCount() const;

 private:
  void work();

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable idle_cv_;
  std::deque<std::function<void()>> ops_;
  int max_concurrent_;
  int running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace platform
