/*
 * Formats one diagnostic line into a fixed buffer for LogUtil; vsnprintf cuts longer text to 1023
 * bytes.
 */
#include "session/session_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "util/LogUtil.h"

namespace session {

void logf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  LogUtil::debug(buffer);
}

}  // namespace session
