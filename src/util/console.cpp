#include "util/console.h"

#include <cstdio>
#include <mutex>

namespace util {

void console(std::string_view line) {
  static std::mutex m;
  std::lock_guard<std::mutex> lock(m);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace util
