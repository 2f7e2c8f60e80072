/*
 * Checks the bounded packet queue: items leave in the order they came, a push on a full queue is
 * refused, and a pop returns 1 with an item or 0 when there is none.
 */
#include <gtest/gtest.h>

#include "engine/mqueue.h"

TEST(PacketQueueTest, FifoCapacityAndSizes) {
  auto q = mq_create(2);
  ASSERT_TRUE(q);
  uint8_t a[3] = {1, 2, 3}, b[5] = {9, 8, 7, 6, 5}, c[1] = {4};
  mq_item ia{3, a}, ib{5, b}, ic{1, c};
  EXPECT_EQ(mq_empty(q.get()), 1);
  EXPECT_EQ(mq_push(q.get(), &ia), 0);
  EXPECT_EQ(mq_push(q.get(), &ib), 0);
  EXPECT_EQ(mq_push(q.get(), &ic), -1);  // full: both items stay
  EXPECT_EQ(q->count, 2);
  uint8_t buf[8] = {};
  mq_item out{0, buf};
  ASSERT_EQ(mq_pop(q.get(), &out, sizeof buf), 1);
  EXPECT_EQ(+out.size, 3u);
  EXPECT_EQ(buf[0], 1);
  ASSERT_EQ(mq_pop(q.get(), &out, sizeof buf), 1);
  EXPECT_EQ(+out.size, 5u);
  EXPECT_EQ(buf[4], 5);
  EXPECT_EQ(mq_pop(q.get(), &out, sizeof buf), 0);
  EXPECT_EQ(mq_empty(q.get()), 1);
  mq_free(std::move(q));
}

TEST(PacketQueueTest, ClearAndBoundedPop) {
  auto q = mq_create(5);
  EXPECT_EQ(mq_clear(q.get()), -1);  // empty
  uint8_t big[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  mq_item in{10, big};
  mq_push(q.get(), &in);
  uint8_t small[4] = {};
  mq_item out{0, small};
  ASSERT_EQ(mq_pop(q.get(), &out, sizeof small), 1);  // copies no more than the buffer
  // The size is that of the stored item, not of the copied part: 10 is reported though 4 bytes
  // were written, so a caller must compare it with its own buffer to notice the cut.
  EXPECT_EQ(+out.size, 10u);
  EXPECT_EQ(small[3], 4);
  mq_push(q.get(), &in);
  mq_push(q.get(), &in);
  EXPECT_EQ(mq_clear(q.get()), 0);
  EXPECT_EQ(mq_empty(q.get()), 1);
  EXPECT_EQ(mq_clear(nullptr), -1);
}
