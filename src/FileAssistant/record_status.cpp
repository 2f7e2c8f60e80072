#include "FileAssistant/record_status.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace fileassistant {
namespace {

struct RecordFlag {
  std::atomic<bool> value{false};
  std::mutex mutex;
  std::condition_variable changed;
  unsigned long generation = 0;
};

RecordFlag& flag() {
  static RecordFlag f;
  return f;
}

void store(bool recording) {
  RecordFlag& f = flag();
  {
    std::lock_guard lock(f.mutex);
    f.value.store(recording, std::memory_order_release);
    ++f.generation;
  }
  f.changed.notify_all();
}

}  // namespace

bool recordStatus() { return flag().value.load(std::memory_order_acquire); }

void waitForRecordStatusChange(int max_millis) {
  RecordFlag& f = flag();
  std::unique_lock lock(f.mutex);
  const unsigned long seen = f.generation;
  // A polling interval for a file another thread appends to, not a timer of
  // the application, so it runs on real time even under a test clock.
  f.changed.wait_for(lock, std::chrono::milliseconds(max_millis),
                     [&] { return f.generation != seen; });
}

}  // namespace fileassistant

int set_record_status(bool recording) {
  fileassistant::store(recording);
  return 0;
}

int toggle_record_status() {
  // Only the main thread writes the flag, so read-then-write is enough.
  fileassistant::store(!fileassistant::recordStatus());
  return 0;
}
