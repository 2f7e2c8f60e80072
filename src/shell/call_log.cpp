/*
 * Keeps the lines in one list for the whole process, with a mutex held during each operation;
 * entries returns a copy, which later additions do not change.
 */
#include "shell/call_log.h"

#include <mutex>

namespace shell {
namespace {
std::mutex g_call_log_mutex;
std::vector<std::string>& lines() {
  static std::vector<std::string> v;
  return v;
}
}  // namespace

void CallLog::add(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_call_log_mutex);
  lines().push_back(line);
}

std::vector<std::string> CallLog::entries() {
  std::lock_guard<std::mutex> lock(g_call_log_mutex);
  return lines();
}

void CallLog::clear() {
  std::lock_guard<std::mutex> lock(g_call_log_mutex);
  lines().clear();
}

}  // namespace shell
