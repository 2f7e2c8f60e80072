// Bounded waits on a serial queue, for callers that must not hang when a
// task is stuck (tests, tear-downs that report instead of waiting on).
#pragma once

#include <chrono>

#include "platform/dispatch_queue.h"

namespace platform {

// Blocks until every task queued so far has run, like SerialQueue::drain,
// but no longer than the limit: false when the tasks had not all run by
// then. On the queue itself there is nothing to wait for: true.
bool drainWithin(SerialQueue& queue, std::chrono::milliseconds limit);

}  // namespace platform
