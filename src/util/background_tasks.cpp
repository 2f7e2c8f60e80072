/*
 * Runs tasks on detached threads, either one thread per task or a named pool's few workers, and
 * counts them in a single number. The count rises before a task can start and falls after it
 * returns, so waitUntilIdle sees queued work as well as running work. One mutex guards the count
 * and the pools but is not held while a task runs, so tasks may start others. A task must not
 * throw, since an exception leaving a thread ends the process.
 */
#include "util/background_tasks.h"

#include <pthread.h>

#include <thread>

#include "platform/run_loop.h"

namespace util {

BackgroundTasks& BackgroundTasks::shared() {
  static BackgroundTasks* tasks = new BackgroundTasks();  // outlives detached workers
  return *tasks;
}

void BackgroundTasks::run(const std::string& label, std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++running_;
  }
  std::thread([this, label, fn = std::move(fn)] {
    // Linux refuses thread names longer than 15 bytes plus the terminator, hence the cut.
    pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
    fn();
    finished();
  }).detach();
}

void BackgroundTasks::finished() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (--running_ == 0) idle_.notify_all();
}

void BackgroundTasks::runInPool(const std::string& name, size_t workers, std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++running_;
  // The map holds pointers, so a Pool keeps its address when others are added; its workers hold a
  // reference to it.
  auto& slot = pools_[name];
  if (!slot) {
    slot = std::make_unique<Pool>();
    slot->name = name;
    slot->workers = workers > 0 ? workers : 1;
  }
  Pool& pool = *slot;
  pool.queue.push_back(std::move(fn));
  if (pool.idleWorkers > 0) {
    pool.wake.notify_one();
    return;
  }
  if (pool.started >= pool.workers) return;  // a worker takes it when done with its own
  ++pool.started;
  // Pools live as long as the process, like the object itself.
  std::thread([this, &pool] { serve(pool); }).detach();
}

void BackgroundTasks::serve(Pool& pool) {
  pthread_setname_np(pthread_self(), pool.name.substr(0, 15).c_str());
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    ++pool.idleWorkers;
    // The condition is tested before sleeping, so a task queued before this worker got the lock is
    // not missed.
    pool.wake.wait(lock, [&pool] { return !pool.queue.empty(); });
    --pool.idleWorkers;
    std::function<void()> fn = std::move(pool.queue.front());
    pool.queue.pop_front();
    lock.unlock();
    fn();
    fn = nullptr;  // what the task holds goes before it counts as ended
    lock.lock();
    if (--running_ == 0) idle_.notify_all();
  }
}

// A task that calls this counts itself as running, so it would wait out the whole limit and get
// false.
bool BackgroundTasks::waitUntilIdle(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock<std::mutex> lock(mutex_);
  if (!platform::isMainThread()) return idle_.wait_until(lock, deadline, [this] { return running_ == 0; });
  while (running_ != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The lock is released while main-thread work runs, so that ending tasks can lower the count.
    lock.unlock();
    if (platform::RunLoop::main().runUntilIdle() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.lock();
  }
  return true;
}

}  // namespace util
