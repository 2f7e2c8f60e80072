// Lines for the developer's console (standard output), outside the file log.
#pragma once

#include <string_view>

namespace util {
void console(std::string_view line);
}  // namespace util
