// The system console: plain lines the way the platform's own log call writes
// them (not the application's file log). They go where every trace line
// goes (platform/debug_log.h: standard error unless the application chose
// another destination), and nowhere while trace lines are off
// (DebugLog::setEnabled). Tests install a sink to read what was written.
#pragma once

#include <functional>
#include <string>

namespace platform {

class Console {
 public:
  using Sink = std::function<void(const std::string& line)>;

  static void log(const std::string& line);
  // Replaces the destination; an empty sink restores the trace destination.
  static void setSink(Sink sink);
};

}  // namespace platform
