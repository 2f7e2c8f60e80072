#include "store/statement_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Waits until `n` threads queue on the mutex, at most five seconds.
bool waitForQueue(store::StatementMutex& mutex, uint64_t n) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (mutex.queued() < n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A writer that unlocks and at once locks again must not overtake a
// thread that was already waiting: that was how a long sync batch kept a
// reader out until its end.
TEST(StatementMutexTest, AWaitingThreadGoesBeforeTheHolderLocksAgain) {
  store::StatementMutex mutex;
  mutex.lock();
  std::atomic<bool> reader_had_it{false};
  std::thread reader([&] {
    mutex.lock();
    reader_had_it = true;
    mutex.unlock();
  });
  EXPECT_TRUE(waitForQueue(mutex, 1));
  mutex.unlock();
  // Either the reader's turn still holds the mutex, or the reader has been
  // and gone: never the holder first.
  if (mutex.try_lock()) {
    EXPECT_TRUE(reader_had_it.load()) << "the holder took the mutex back before the reader";
    mutex.unlock();
  }
  reader.join();
  EXPECT_TRUE(reader_had_it.load());
}

TEST(StatementMutexTest, WaitersAreServedInTheOrderTheyCame) {
  store::StatementMutex mutex;
  mutex.lock();
  std::vector<int> order;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      mutex.lock();
      order.push_back(i);
      mutex.unlock();
    });
    EXPECT_TRUE(waitForQueue(mutex, static_cast<uint64_t>(i + 1)));
  }
  mutex.unlock();
  for (auto& t : threads) t.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(mutex.try_lock());
  EXPECT_EQ(mutex.queued(), 0u);
  mutex.unlock();
}

}  // namespace
