// The system console: plain lines on standard error, the way the platform's
// own log call writes them (not the application's file log). Tests install
// a sink to read what was written.
#pragma once

#include <functional>
#include <string>

namespace platform {

class Console {
 public:
  using Sink = std::function<void(const std::string& line)>;

  static void log(const std::string& line);
  // Replaces the destination; an empty sink restores standard error.
  static void setSink(Sink sink);
};

}  // namespace platform
