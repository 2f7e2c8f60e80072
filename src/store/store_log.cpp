#include "store/store_log.h"

#include <atomic>
#include <mutex>

#include "util/LogUtil.h"

namespace store {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}

// Whether a sink is set: without one a line costs this one test on its way
// to the diagnostic log.
std::atomic<bool> g_has_sink{false};

}  // namespace

void storeLog(const std::string& line) {
  if (g_has_sink.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sink()) {
      sink()(line);
      return;
    }
  }
  LogUtil::debug(line);
}

void setStoreLogSink(std::function<void(const std::string&)> s) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  sink() = std::move(s);
  g_has_sink.store(static_cast<bool>(sink()), std::memory_order_release);
}

}  // namespace store
