#include "util/background_tasks.h"

#include <pthread.h>

#include <thread>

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

void BackgroundTasks::waitUntilIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace util
