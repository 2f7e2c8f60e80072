// The bounded first-in first-out packet queue between the receive thread
// (the only producer) and the session layer's polling thread (the only
// consumer). Each item is a heap copy; one mutex guards everything. The
// consumer may wait for an item rather than poll for it.
#pragma once

#include <cstddef>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// An item as passed in and out: its size and its bytes.
struct mq_item {
  uint32_t size = 0;
  void* data = nullptr;
};

struct mqueue {
  int capacity = 0;
  int count = 0;
  std::mutex mutex;
  std::condition_variable arrived;  // an item was added
  std::deque<std::vector<uint8_t>> items;
};

// A new empty queue, or null when memory runs out.
std::unique_ptr<mqueue> mq_create(int capacity);
// 0 when added; -1 when the queue holds its capacity; -2 when the copy cannot
// be allocated.
int mq_push(mqueue* queue, const mq_item* item);
// 1 when an item was taken: its bytes are copied to item->data, which must
// hold at least `buffer_size` bytes (no more is copied), and its size stored
// in item->size; 0 when empty.
int mq_pop(mqueue* queue, mq_item* item, size_t buffer_size);
// 1 once an item waits, at once or within `timeout`; 0 when none came.
int mq_wait(mqueue* queue, std::chrono::milliseconds timeout);
// 1 when empty.
int mq_empty(mqueue* queue);
// Drops every item; 0, or -1 for a null or empty queue.
int mq_clear(mqueue* queue);
// Drops every item and frees the queue.
void mq_free(std::unique_ptr<mqueue> queue);
