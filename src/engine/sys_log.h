// The engine's own daily log: one file per day named prefix + "%Y-%m-%d.log",
// rolled over to "<name>_1", "<name>_2" ... when it reaches the size limit.
// Lines read "<local time> <LEVEL> <message>". Times come from the platform
// clock, so a test can cross midnight. Never pass a secret to it.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "engine/engine_config.h"

class SysLog {
 public:
  enum Level { kError = 1, kWarning = 2, kInfo = 3, kDebug = 4 };

  SysLog() = default;
  ~SysLog() = default;
  SysLog(const SysLog&) = delete;
  SysLog& operator=(const SysLog&) = delete;

  // Opens today's file for appending; false when one is already open or the
  // file cannot be opened.
  bool OpenLogFile(const char* prefix);
  // Writes one line; false when it was not written (bad level, level above
  // the object's, file not openable).
  bool PrintLog(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  bool VPrintLog(int level, const char* format, va_list args);
  // Accepts 1 to 4.
  bool SetLogLevel(int level);

  int level() const { return level_; }
  // Echo: every line also goes to the trace destination (platform/debug_log.h).
  void setEcho(bool echo) { echo_ = echo; }
  void setSizeLimit(int64_t bytes) { size_limit_ = bytes; }
  int rollCounter() const { return roll_counter_; }
  // The daily file name for the current clock time.
  std::string dailyFileName() const;

 private:
  struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
  };
  bool reopenLocked();
  void rollOverLocked();

  std::unique_ptr<FILE, FileCloser> file_;
  std::string prefix_;
  int level_ = kInfo;
  std::mutex mutex_;
  int day_ = -1;
  bool echo_ = true;
  int64_t size_limit_ = engine::kLogSizeLimitBytes;
  int roll_counter_ = 0;
};
