// A screen's read of many statements (the conversation list reads a few
// for every row) against a long batch on the same connection. Statement by
// statement the two take turns, so each of the read's statements waits for
// one of the batch's and the list, read during a batch of thousands of
// rows, takes many times as long. A read marks itself; a batch, between
// two of its statements and outside every mutex, gives way while one runs,
// then keeps on for a slice before it gives way again, so that reads one
// after another cannot hold it up for ever. A read that waits for the
// batch (a write needs its turn) holds it up at most for the bound.
#pragma once

#include <chrono>
#include <cstddef>

namespace store {

// Marks the calling thread's read for its scope.
class ScreenRead {
 public:
  ScreenRead();
  ~ScreenRead();
  ScreenRead(const ScreenRead&) = delete;
  ScreenRead& operator=(const ScreenRead&) = delete;
};

// One batch's side: call before each of its statements.
class BatchGiveWay {
 public:
  static constexpr std::chrono::milliseconds kSlice{20};
  static constexpr std::chrono::milliseconds kBound{5000};
  void beforeStatement();

 private:
  std::chrono::steady_clock::time_point own_until_{};
};

// How many batches give way at this moment (for the tests).
size_t batchesGivingWay();

}  // namespace store
