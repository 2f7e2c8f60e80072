#include "platform/console_log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

Console::Sink& sink() {
  static Console::Sink s;
  return s;
}

}  // namespace

void Console::log(const std::string& line) {
  std::lock_guard lock(sinkMutex());
  if (sink()) {
    sink()(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

void Console::setSink(Sink s) {
  std::lock_guard lock(sinkMutex());
  sink() = std::move(s);
}

}  // namespace platform
