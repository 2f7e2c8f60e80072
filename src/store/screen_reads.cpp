/*
 * Keeps a process-wide count of running screen reads. ScreenRead raises and lowers it, and a batch
 * sleeps on the condition until it is zero or the bound runs out.
 */
#include "store/screen_reads.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace store {
namespace {

std::mutex g_mutex;
std::condition_variable g_reads_ended;
size_t g_reads = 0;            // under g_mutex
std::atomic<size_t> g_any{0};  // the same count, read without the lock
std::atomic<size_t> g_giving_way{0};

}  // namespace

ScreenRead::ScreenRead() {
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_reads;
  g_any = g_reads;
}

ScreenRead::~ScreenRead() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    --g_reads;
    g_any = g_reads;
  }
  g_reads_ended.notify_all();
}

void BatchGiveWay::beforeStatement() {
  const auto now = std::chrono::steady_clock::now();
  if (now < own_until_ || g_any.load() == 0) return;
  {
    std::unique_lock<std::mutex> lock(g_mutex);
    ++g_giving_way;
    g_reads_ended.wait_for(lock, kBound, [] { return g_reads == 0; });
    --g_giving_way;
  }
  // The clock is read again after the wait, so the batch gets its whole 20 ms even if it waited
  // the full 5 seconds.
  own_until_ = std::chrono::steady_clock::now() + kSlice;
}

size_t batchesGivingWay() { return g_giving_way.load(); }

}  // namespace store
