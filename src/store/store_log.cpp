#include "store/store_log.h"

#include <mutex>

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

}  // namespace

void storeLog(const std::string& line) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (sink()) sink()(line);
}

void setStoreLogSink(std::function<void(const std::string&)> s) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  sink() = std::move(s);
}

}  // namespace store
