#include "store/transaction_gate.h"

#include <atomic>

#include "platform/clock.h"

namespace store {
namespace {
std::atomic<uint64_t> g_ended{0};
}  // namespace

uint64_t transactionsEnded() { return g_ended.load(std::memory_order_acquire); }

void noteTransactionEnded() {
  g_ended.fetch_add(1, std::memory_order_acq_rel);
  platform::Clock::current().wakeSleepers();
}

void pauseBeforeBeginRetry(uint64_t seen, std::chrono::seconds pause) {
  platform::Clock& clock = platform::Clock::current();
  clock.sleepUntil(clock.now() + pause, [seen] { return transactionsEnded() != seen; });
}

}  // namespace store
