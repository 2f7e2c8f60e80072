/*
 * Runs tasks on background threads in three ways: in order on one worker, each on a thread of its
 * own, or on a pool of limited width. Callers and threads share a list under a mutex, and tasks
 * run with that mutex released, so a task may queue further work. Nothing here catches a task's
 * exception, so one that leaves its thread ends the process.
 */
#include "platform/dispatch_queue.h"

#include <pthread.h>

#include <atomic>
#include <future>
#include <list>
#include <memory>

namespace platform {

namespace {
// Set once by each SerialQueue worker and null on other threads, which is how isCurrent tells them
// apart.
thread_local const SerialQueue* t_current_queue = nullptr;
}

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
  worker_ = std::thread([this] { work(); });
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  // The worker empties tasks_ before it returns, so this lasts as long as the tasks left. A task
  // must not destroy its own queue, since a thread cannot join itself.
  if (worker_.joinable()) worker_.join();
}

void SerialQueue::async(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(fn));
  }
  cv_.notify_one();
}

void SerialQueue::sync(const std::function<void()>& fn) {
  // Waiting on the worker for a task queued behind the running one would never end.
  if (isCurrent()) {
    fn();
    return;
  }
  std::promise<void> done;
  // Capturing by reference holds because this frame waits until the task has run.
  async([&] {
    fn();
    done.set_value();
  });
  done.get_future().wait();
}

bool SerialQueue::isCurrent() const { return t_current_queue == this; }

void SerialQueue::drain() {
  // The empty task goes to the end of the queue, so its turn comes after those already there. On
  // the worker itself it runs inline and waits for nothing.
  sync([] {});
}

void SerialQueue::work() {
  t_current_queue = this;
  for (;;) {
    std::function<void()> fn;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      cv_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;  // stopping and drained
      fn = std::move(tasks_.front());
      tasks_.pop_front();
    }
    fn();
  }
}

// ---- one-task queues ----

namespace {

class OwnQueues {
 public:
  ~OwnQueues() {
    std::list<Entry> all;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      all.swap(entries_);
    }
    // Joined without the mutex, so that a task needing it cannot block the join.
    for (auto& e : all) e.thread.join();
  }

  void start(const std::string& label, std::function<void()> fn) {
    std::list<Entry> finished;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = entries_.begin(); it != entries_.end();) {
        // Taken first, because splice moves the node into the other list.
        auto next = std::next(it);
        if (it->done->load()) finished.splice(finished.end(), entries_, it);
        it = next;
      }
      auto done = std::make_shared<std::atomic<bool>>(false);
      entries_.push_back(Entry{std::thread([label, done, fn = std::move(fn)] {
                                 // The queue's label names its thread (at most 15 bytes on Linux).
                                 pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
                                 fn();
                                 // Set last, so joining a flagged thread is short. A task that
                                 // calls start() finds its own flag still false and does not join
                                 // itself.
                                 done->store(true);
                               }),
                               done});
    }
    // Threads whose task has run end at once.
    for (auto& e : finished) e.thread.join();
  }

  size_t running() {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& e : entries_) n += e.done->load() ? 0 : 1;
    return n;
  }

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mutex_;
  std::list<Entry> entries_;
};

OwnQueues& ownQueues() {
  static OwnQueues queues;
  return queues;
}

}  // namespace

void asyncOnOwnQueue(const std::string& label, std::function<void()> fn) { ownQueues().start(label, std::move(fn)); }

size_t ownQueuesRunning() { return ownQueues().running(); }

// ---- OperationQueue ----

OperationQueue::OperationQueue(int max_concurrent) : max_concurrent_(std::max(1, max_concurrent)) {}

OperationQueue::~OperationQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ops_.clear();
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& w : workers_) w.join();
}

// A worker is added only when those present cannot cover the waiting and running operations. With
// width 3 and one busy worker, a new operation makes 1 waiting + 1 running, more than 1 worker, so
// a second starts; were that worker idle, the sum would be 1 and it would serve.
void OperationQueue::addOperation(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ops_.push_back(std::move(fn));
    // Workers are started lazily, never more than the width.
    if (static_cast<int>(workers_.size()) < max_concurrent_ &&
        static_cast<int>(workers_.size()) < static_cast<int>(ops_.size()) + running_)
      workers_.emplace_back([this] { work(); });
  }
  cv_.notify_one();
}

void OperationQueue::work() {
  for (;;) {
    std::function<void()> fn;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The width is tested here too because lowering it ends no thread: surplus workers wait
      // until running_ falls below it.
      cv_.wait(lock, [&] { return stopping_ || (!ops_.empty() && running_ < max_concurrent_); });
      if (stopping_) return;
      fn = std::move(ops_.front());
      ops_.pop_front();
      ++running_;
    }
    fn();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --running_;
    }
    cv_.notify_one();
    idle_cv_.notify_all();
  }
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock<std::mutex> lock(mutex_);
  // An operation must not call this: running_ counts it, so it would wait for itself.
  idle_cv_.wait(lock, [&] { return ops_.empty() && running_ == 0; });
}

void OperationQueue::cancelAllOperations() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ops_.clear();
  }
  // With nothing running, the clearing alone can fulfil a waiter's condition.
  idle_cv_.notify_all();
}

void OperationQueue::setMaxConcurrentOperationCount(int n) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    max_concurrent_ = std::max(1, n);
    // Nothing leaves ops_ while the lock is held, so with work waiting this fills up to the width:
    // one worker and a new width of 4 start three more.
    while (static_cast<int>(workers_.size()) < max_concurrent_ && !ops_.empty())
      workers_.emplace_back([this] { work(); });
  }
  cv_.notify_all();
}

int OperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return max_concurrent_;
}

size_t OperationQueue::operationCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ops_.size() + static_cast<size_t>(running_);
}

}  // namespace platform
