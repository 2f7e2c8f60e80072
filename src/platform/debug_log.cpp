/*
 * Writes each trace line to standard error, standard output or a size-limited file. debugLog
 * formats through debugLogV, which hands the finished text to debugLogLine, where the writing is
 * done. The destination, the open file, its byte count and the sink live in one state object
 * behind one mutex, and the DebugLog setters change them under that lock. The on/off switch is a
 * separate atomic, read before the lock is taken.
 */
#include "platform/debug_log.h"

#include <cstdio>
#include <memory>
#include <new>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/private_files.h"

namespace platform {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct DebugLogState {
  std::mutex mutex;
  DebugLog::Target target = DebugLog::Target::StandardError;
  std::unique_ptr<std::FILE, FileCloser> file;
  std::filesystem::path path;
  long long fileBytes = 0;
  DebugLog::Sink sink;
};

// Never destroyed: a trace line may still come from a thread or another
// object's destructor while the process exits.
DebugLogState& state() {
  // Built in static storage by placement new, so no destructor is registered for exit and the
  // reference stays usable to the end.
  alignas(DebugLogState) static unsigned char storage[sizeof(DebugLogState)];
  static DebugLogState* s = ::new (storage) DebugLogState();
  return *s;
}

// Moves a full file aside and opens a fresh one, with the lock held.
bool openFileLocked(DebugLogState& s, const std::filesystem::path& path) {
  std::error_code ec;
  // A file that does not exist yet sets ec, which skips the move.
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && static_cast<long long>(size) >= DebugLog::kDebugLogMaxBytes) {
    // An earlier ".1" is replaced, so one old file is kept at most. If the move fails, the file is
    // opened as it is and grows on.
    std::filesystem::rename(path, path.string() + ".1", ec);
  }
  if (!path.parent_path().empty()) createPrivateDirectories(path.parent_path());
  std::unique_ptr<std::FILE, FileCloser> file(openPrivateFile(path, "a"));
  if (!file) return false;
  // Append mode keeps what the file held, so counting starts from its present size.
  s.fileBytes = static_cast<long long>(std::filesystem::file_size(path, ec));
  if (ec) s.fileBytes = 0;
  s.file = std::move(file);
  s.path = path;
  s.target = DebugLog::Target::File;
  return true;
}

}  // namespace

void debugLogLine(std::string_view line) {
  if (!debugLogEnabled()) return;
  while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  DebugLogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The sink runs with the lock held, so it must not write trace lines or call a DebugLog function
  // that locks.
  if (s.sink) {
    s.sink(line);
    return;
  }
  std::FILE* out = stderr;
  if (s.target == DebugLog::Target::StandardOutput) out = stdout;
  if (s.target == DebugLog::Target::File) {
    // Tested before the write, so the line that crosses the limit still goes in whole and the next
    // one starts the new file. If reopening fails, fileBytes keeps its value and each later line
    // tries again.
    if (s.fileBytes >= DebugLog::kDebugLogMaxBytes) {
      s.file.reset();
      openFileLocked(s, s.path);
    }
    if (s.file) {
      out = s.file.get();
      s.fileBytes += static_cast<long long>(line.size()) + 1;
    }
    // A file that could not be opened again: the line goes to standard error.
  }
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

void debugLogV(const char* format, va_list args) {
  if (!debugLogEnabled()) return;
  char small[1024];
  va_list copy;
  // The first vsnprintf uses up the copy, which leaves args whole for the second pass.
  va_copy(copy, args);
  const int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return;
  // The ending zero needs a byte too: 1023 characters fit in small, 1024 go to a vector of 1025.
  if (static_cast<size_t>(needed) < sizeof small) {
    debugLogLine(std::string_view(small, static_cast<size_t>(needed)));
    return;
  }
  std::vector<char> big(static_cast<size_t>(needed) + 1);
  std::vsnprintf(big.data(), big.size(), format, args);
  debugLogLine(std::string_view(big.data(), static_cast<size_t>(needed)));
}

void debugLog(const char* format, ...) {
  if (!debugLogEnabled()) return;
  va_list args;
  va_start(args, format);
  debugLogV(format, args);
  va_end(args);
}

void DebugLog::toStandardError() {
  DebugLogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.file.reset();
  s.path.clear();
  s.target = Target::StandardError;
}

void DebugLog::toStandardOutput() {
  DebugLogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.file.reset();
  s.path.clear();
  s.target = Target::StandardOutput;
}

bool DebugLog::toFile(const std::filesystem::path& path) {
  DebugLogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // After a failed reopening s.file is null, so the same path is then tried again.
  if (s.target == Target::File && s.path == path && s.file) return true;
  // Opened beside the old state so that a failure keeps the destination.
  DebugLogState fresh;
  if (!openFileLocked(fresh, path)) return false;
  s.file = std::move(fresh.file);
  s.path = fresh.path;
  s.fileBytes = fresh.fileBytes;
  s.target = Target::File;
  return true;
}

void DebugLog::setEnabled(bool on) { debug_log_detail::enabled.store(on, std::memory_order_relaxed); }

DebugLog::Target DebugLog::target() {
  DebugLogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.target;
}

std::filesystem::path DebugLog::filePath() {
  DebugLogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.path;
}

void DebugLog::setSink(Sink sink) {
  DebugLogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sink = std::move(sink);
}

}  // namespace platform
