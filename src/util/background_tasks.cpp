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
    pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
    fn();
    std::lock_guard<std::mutex> lock(mutex_);
    if (--running_ == 0) idle_.notify_all();
  }).detach();
}

bool BackgroundTasks::waitUntilIdle(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock<std::mutex> lock(mutex_);
  if (!platform::isMainThread()) return idle_.wait_until(lock, deadline, [this] { return running_ == 0; });
  while (running_ != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    lock.unlock();
    if (platform::RunLoop::main().runUntilIdle() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.lock();
  }
  return true;
}

}  // namespace util
