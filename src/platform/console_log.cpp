#include "platform/console_log.h"

#include <mutex>

#include "platform/debug_log.h"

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
  // A console line is a trace line: with trace lines off it goes nowhere.
  if (!debugLogEnabled()) return;
  std::lock_guard lock(sinkMutex());
  if (sink()) {
    sink()(line);
    return;
  }
  debugLogLine(line);
}

void Console::setSink(Sink s) {
  std::lock_guard lock(sinkMutex());
  sink() = std::move(s);
}

}  // namespace platform
