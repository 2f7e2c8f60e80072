// Lines for the developer's console, outside the file log: trace lines, so
// they go to the platform's trace destination (platform/debug_log.h).
#pragma once

#include <string_view>

namespace util {
void console(std::string_view line);
}  // namespace util
