// The mutex a store holds around each statement on its connection. It
// hands itself over in the order the threads asked for it: a sync that
// writes thousands of rows, one statement at a time, would otherwise take
// it back at once after every row and keep a reader on another thread
// waiting for the whole batch.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace store {

class StatementMutex {
 public:
  void lock() {
    std::unique_lock<std::mutex> guard(state_);
    const uint64_t ticket = next_++;
    if (ticket != serving_) turn_.wait(guard, [&] { return serving_ == ticket; });
  }

  bool try_lock() {
    std::lock_guard<std::mutex> guard(state_);
    if (next_ != serving_) return false;
    ++next_;
    return true;
  }

  // How many threads wait for their turn (for the tests).
  uint64_t queued() {
    std::lock_guard<std::mutex> guard(state_);
    return next_ - serving_ - (next_ != serving_ ? 1 : 0);
  }

  void unlock() {
    bool waiting;
    {
      std::lock_guard<std::mutex> guard(state_);
      ++serving_;
      waiting = next_ != serving_;
    }
    if (waiting) turn_.notify_all();
  }

 private:
  std::mutex state_;
  std::condition_variable turn_;
  uint64_t next_ = 0;     // the ticket the next caller of lock() draws
  uint64_t serving_ = 0;  // the ticket that holds the mutex
};

}  // namespace store
