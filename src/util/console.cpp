/*
 * Hands each line unchanged to the platform's debug log.
 */
#include "util/console.h"

#include "platform/debug_log.h"

namespace util {

void console(std::string_view line) { platform::debugLogLine(line); }

}  // namespace util
