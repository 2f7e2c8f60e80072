// The IM's small file log, "Orvix.log" in the home folder, with one ".bak"
// backup once it grows past kFileLogMaxBytes. Every line opens, appends and
// closes the file under one process-wide lock, so the last lines are on disk
// when the process ends abruptly and lines of two threads never interleave.
#pragma once

#include <cstdio>
#include <string>

// Sets the log file's path (once, at launch). An empty path turns the file
// log off; lines then reach the trace destination only.
void set_log_file_path(const char* path);
// Appends the formatted text to the log file (created 0600) and echoes it
// to the trace destination of platform/debug_log.h (unless the echo switch
// is 1). Returns the bytes formatted.
int write_log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes "<time stamp> [DEBU](+[LogUtil debug:] 15) <text>\n" as above, the
// stamp formed under the log's lock.
void write_debug_line(const std::string& text);
// Rotates the log when it is too large and opens it for appending; nullptr
// when there is no path or it cannot be opened. The caller closes it.
std::FILE* open_log_file();
// True when the debug level is above 1.
bool log_debug_disabled();
// The local time of day of the current wall clock as "HH:MM:SS.mmm".
std::string log_time_stamp();

namespace util {
// The stamp of a wall-clock reading in microseconds since 1970.
std::string logTimeStampOf(int64_t wallMicros);
// The current path of the file log.
std::string logFilePath();
}  // namespace util
