#include "util/file_log.h"

#include <cstdarg>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/private_files.h"
#include "util/tunables.h"

namespace {

struct FileLogState {
  std::mutex mutex;
  std::string path;
  int echo = 65535;
  int debugLevel = 1;
};

FileLogState& state() {
  static FileLogState s;
  return s;
}

// Opens (rotating first when too large) with the lock held.
std::FILE* openLocked(const std::string& path) {
  if (path.empty()) return nullptr;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && static_cast<int64_t>(size) > util::kFileLogMaxBytes) {
    const std::string backup = path + ".bak";
    std::filesystem::remove(backup, ec);
    std::filesystem::rename(path, backup, ec);  // on failure the line is appended as is
  }
  return platform::openPrivateFile(path, "a+");
}

}  // namespace

namespace util {

std::string logTimeStampOf(int64_t wallMicros) {
  const std::time_t seconds = static_cast<std::time_t>(wallMicros / 1000000);
  const int millis = static_cast<int>((wallMicros % 1000000) / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                local.tm_sec, millis);
  return buffer;
}

std::string logFilePath() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().path;
}

}  // namespace util

void set_log_file_path(const char* path) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().path = path ? path : "";
}

std::FILE* open_log_file() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return openLocked(state().path);
}

bool log_debug_disabled() { return state().debugLevel > 1; }

std::string log_time_stamp() {
  return util::logTimeStampOf(platform::Clock::current().wallMillis() * 1000);
}

namespace {

// Appends the line and echoes it; the caller holds the lock.
void writeLocked(FileLogState& s, std::string_view line) {
  if (std::FILE* f = openLocked(s.path)) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
  // The echo is a trace line: never on standard output beside the screens.
  if (s.echo != 1) platform::debugLogLine(line);
}

}  // namespace

int write_log_line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::vector<char> text(needed > 0 ? static_cast<size_t>(needed) + 1 : 1, '\0');
  if (needed > 0) std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  const size_t length = needed > 0 ? static_cast<size_t>(needed) : 0;

  FileLogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  writeLocked(s, std::string_view(text.data(), length));
  return needed;
}

void write_debug_line(const std::string& text) {
  FileLogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The stamp is formed under the lock: the file's lines are in the order
  // of their stamps, whichever thread wrote them.
  writeLocked(s, log_time_stamp() + " [DEBU](+[LogUtil debug:] 15) " + text + "\n");
}
