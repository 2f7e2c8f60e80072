/*
 * A bounded first-in, first-out queue of byte blocks, shared between threads. mq_push copies a
 * block in and signals, mq_wait sleeps until something is there, and mq_pop copies the oldest
 * block out. One mutex guards the list and its count, which change together.
 */
#include "engine/mqueue.h"

#include <cstring>
#include <new>

std::unique_ptr<mqueue> mq_create(int capacity) {
  try {
    auto queue = std::make_unique<mqueue>();
    queue->capacity = capacity;
    return queue;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int mq_push(mqueue* queue, const mq_item* item) {
  if (queue == nullptr || item == nullptr || (item->data == nullptr && item->size > 0)) return -2;
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    if (queue->count >= queue->capacity) return -1;
    try {
      const auto* bytes = static_cast<const uint8_t*>(item->data);
      // Copied before the count rises, so if memory runs out the count still matches the list.
      queue->items.emplace_back(bytes, bytes + item->size);
    } catch (const std::bad_alloc&) {
      return -2;
    }
    ++queue->count;
  }
  queue->arrived.notify_one();
  return 0;
}

int mq_wait(mqueue* queue, std::chrono::milliseconds timeout) {
  if (queue == nullptr) return 0;
  std::unique_lock<std::mutex> lock(queue->mutex);
  // Reserves nothing for the caller: another thread may pop the item first, and mq_pop then
  // returns 0.
  return queue->arrived.wait_for(lock, timeout, [queue] { return queue->count > 0; }) ? 1 : 0;
}

int mq_pop(mqueue* queue, mq_item* item, size_t buffer_size) {
  if (queue == nullptr || item == nullptr || item->data == nullptr) return 0;
  std::lock_guard<std::mutex> lock(queue->mutex);
  if (queue->count <= 0) return 0;
  std::vector<uint8_t>& front = queue->items.front();
  size_t n = front.size() < buffer_size ? front.size() : buffer_size;
  if (n > 0) std::memcpy(item->data, front.data(), n);
  // Reports the full size even when the copy was cut: a 2,504-byte item popped into 100 bytes
  // gives 2,504, and the rest is lost.
  item->size = static_cast<uint32_t>(front.size());
  queue->items.pop_front();
  --queue->count;
  return 1;
}

int mq_empty(mqueue* queue) {
  if (queue == nullptr) return 1;
  std::lock_guard<std::mutex> lock(queue->mutex);
  return queue->count <= 0 ? 1 : 0;
}

int mq_clear(mqueue* queue) {
  if (queue == nullptr) return -1;
  std::lock_guard<std::mutex> lock(queue->mutex);
  if (queue->count <= 0) return -1;
  queue->items.clear();
  queue->count = 0;
  return 0;
}

// Takes ownership, so the queue is gone on return; no other thread may still be using it.
void mq_free(std::unique_ptr<mqueue> queue) {
  if (queue) mq_clear(queue.get());
}
