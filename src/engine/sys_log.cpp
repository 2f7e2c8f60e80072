/*
 * Appends levelled lines to a daily file, with mutex_ guarding the file, prefix, day and roll
 * counter. VPrintLog filters by level, then under the lock opens a missing file, changes file on a
 * new day, rolls over at the size limit, and only then formats and flushes. Methods ending in
 * Locked expect the caller to hold mutex_, which is not recursive, so they must not take it
 * themselves.
 */
#include "engine/sys_log.h"

#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <cstdio>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/private_files.h"

namespace {

struct tm localNow() {
  time_t secs = static_cast<time_t>(platform::Clock::current().wallMillis() / 1000);
  struct tm out {};
  localtime_r(&secs, &out);
  return out;
}

const char* levelName(int level) {
  switch (level) {
    case 1: return "ERROR";
    case 2: return "WARNING";
    case 3: return "INFO";
    default: return "DEBUG";
  }
}

}  // namespace

std::string SysLog::dailyFileName() const {
  struct tm now = localNow();
  char date[32];
  strftime(date, sizeof date, "%Y-%m-%d.log", &now);
  return prefix_ + date;
}

bool SysLog::OpenLogFile(const char* prefix) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ || prefix == nullptr) return false;
  prefix_ = prefix;
  return reopenLocked();
}

bool SysLog::reopenLocked() {
  file_.reset();
  std::string name = dailyFileName();
  file_.reset(platform::openPrivateFile(name, "a"));
  // Set even when the open failed, so VPrintLog can tell a failed open, which it retries on the
  // next line, from a log that was never opened.
  day_ = localNow().tm_yday;
  return file_ != nullptr;
}

void SysLog::rollOverLocked() {
  struct stat st {};
  std::string name = dailyFileName();
  if (!file_ || fstat(fileno(file_.get()), &st) != 0 || st.st_size < size_limit_) return;
  fflush(file_.get());
  file_.reset();
  ++roll_counter_;
  std::string rolled = name + "_" + std::to_string(roll_counter_);
  std::remove(rolled.c_str());
  std::rename(name.c_str(), rolled.c_str());
  file_.reset(platform::openPrivateFile(name, "a"));
}

bool SysLog::SetLogLevel(int level) {
  if (level < kError || level > kDebug) return false;
  // Atomic because VPrintLog reads the level before it takes mutex_.
  std::atomic_ref<int>(level_).store(level, std::memory_order_relaxed);
  return true;
}

bool SysLog::PrintLog(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = VPrintLog(level, format, args);
  va_end(args);
  return ok;
}

bool SysLog::VPrintLog(int level, const char* format, va_list args) {
  // A line above the level costs this one test: no lock, no file, no
  // formatting.
  if (level < kError || level > kDebug || level > std::atomic_ref<int>(level_).load(std::memory_order_relaxed)) {
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_ && (prefix_.empty() && day_ < 0)) return false;  // never opened
  if (!file_ && !reopenLocked()) return false;
  struct tm now = localNow();
  // Compares with != because the day number falls at New Year, from 364 or 365 to 0.
  if (now.tm_yday != day_) {
    roll_counter_ = 0;
    if (!reopenLocked()) return false;
  }
  rollOverLocked();
  if (!file_) return false;

  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &now);
  char message[4096];
  // Cuts a message longer than 4095 bytes.
  vsnprintf(message, sizeof message, format, args);
  fprintf(file_.get(), "%s %s %s\n", stamp, levelName(level), message);
  // Also keeps the size check in rollOverLocked exact, since fstat does not count bytes still in
  // the stdio buffer.
  fflush(file_.get());
  if (echo_) platform::debugLog("%s %s %s", stamp, levelName(level), message);
  return true;
}
