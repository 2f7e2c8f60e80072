/*
 * Arms and disarms the deadline of one step; the atomic open flag lets a single caller win the
 * close.
 */
#include "session/roaming/chain_step.h"

#include <chrono>

#include "session/session_log.h"

namespace session {

void ChainStep::open(int seconds, std::function<void()> onTimeout) {
  std::lock_guard<std::mutex> lock(mutex_);
  deadline_.cancel();
  const uint64_t generation = ++generation_;
  open_ = true;
  deadline_ = platform::RunLoop::main().performAfterDelay(
      std::chrono::seconds(seconds), [this, generation, seconds, fn = std::move(onTimeout)] {
        // The generation stops a callback left from an earlier open from closing the reopened
        // step: after a second open it holds 1 while the counter says 2.
        if (generation_.load() != generation || !close()) return;
        logf("%s,no answer within %d s, going on", name_, seconds);
        if (fn) fn();
      });
}

bool ChainStep::close() {
  bool expected = true;
  if (!open_.compare_exchange_strong(expected, false)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  deadline_.cancel();
  return true;
}

}  // namespace session
