#include "platform/queue_waits.h"

#include <future>
#include <memory>

namespace platform {

bool drainWithin(SerialQueue& queue, std::chrono::milliseconds limit) {
  if (queue.isCurrent()) return true;
  // The marker may run after the wait gave up: it owns what it sets.
  auto ran = std::make_shared<std::promise<void>>();
  std::future<void> done = ran->get_future();
  queue.async([ran] { ran->set_value(); });
  return done.wait_for(limit) == std::future_status::ready;
}

}  // namespace platform
