// One waiting step of the post-login chain (system groups, robots) that
// ends on an answer or, when the answers stop coming, after a bound: a
// deadline on the main run loop goes on with the chain instead. Whichever
// comes first ends the step; the other finds it closed and does nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/run_loop.h"

namespace session {

class ChainStep {
 public:
  explicit ChainStep(const char* name) : name_(name) {}
  ChainStep(const ChainStep&) = delete;
  ChainStep& operator=(const ChainStep&) = delete;

  // Opens the step; when it is still open after `seconds`, onTimeout runs
  // (on the main thread) and closes it.
  void open(int seconds, std::function<void()> onTimeout);
  // Closes the open step; true for the one caller that closed it.
  bool close();
  bool isOpen() const { return open_.load(); }

 private:
  const char* name_;
  std::atomic<bool> open_{false};
  std::atomic<uint64_t> generation_{0};
  std::mutex mutex_;
  platform::Cancelable deadline_;
};

}  // namespace session
