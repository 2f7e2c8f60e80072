// The one destination of trace lines: what the engine, the session and the
// platform write for the developer ("recvthread exit", "wCmdID:100" ...).
// Standard output belongs to the console's screens and to a command's
// report, so trace lines go to standard error unless the application sends
// them to a file (the console does) or, asked to be verbose, to standard
// output. Lines of several threads never interleave.
#pragma once

#include <atomic>
#include <cstdarg>
#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {

namespace debug_log_detail {
inline std::atomic<bool> enabled{true};
}  // namespace debug_log_detail

// Whether trace lines go out at all (DebugLog::setEnabled). Off, each call
// below is this one test: nothing is formatted and no lock is taken. A
// caller that builds its line before the call tests it first.
inline bool debugLogEnabled() { return debug_log_detail::enabled.load(std::memory_order_relaxed); }

// Writes one formatted trace line; a missing final newline is added.
void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debugLogV(const char* format, va_list args);
// The same for text that is already formatted (it may hold '%').
void debugLogLine(std::string_view line);

class DebugLog {
 public:
  DebugLog() = delete;
  enum class Target { StandardError, StandardOutput, File };

  static void toStandardError();
  static void toStandardOutput();
  // Appends to the file, created 0600 in a 0700 folder. When it cannot be
  // opened the destination stays as it was and the answer is false. The
  // file is started afresh (the old one kept as "<name>.1") when it has
  // grown past kDebugLogMaxBytes.
  static bool toFile(const std::filesystem::path& path);
  static Target target();
  static std::filesystem::path filePath();

  // Trace lines on (the default) or off, for a run where nobody reads them.
  // Off, no line reaches the destination or the sink.
  static void setEnabled(bool on);

  // Tests: every line (without its newline) goes to the sink instead of
  // the destination; an empty sink restores it.
  using Sink = std::function<void(std::string_view line)>;
  static void setSink(Sink sink);

  static constexpr long long kDebugLogMaxBytes = 16LL * 1024 * 1024;
};

}  // namespace platform
