// LogUtil: the one entry point of the IM's diagnostic lines. While the
// protocol engine has a context the line goes into the engine's daily log;
// otherwise into the file log "Orvix.log" with a time stamp. Never pass a
// secret (password, token, key) to it.
#pragma once

#include <string>

class LogUtil {
 public:
  LogUtil() = delete;
  static void debug(const std::string& text);
};
