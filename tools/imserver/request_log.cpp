/*
 * Keeps requests and errors in two vectors behind one mutex and wakes waiting threads after each
 * addition. Readers get copies, so nothing they hold changes when the log grows or is cleared. The
 * waiting methods look through the stored entries again after each wake-up.
 */
#include "imserver/request_log.h"

namespace imserver {

void RequestLog::add(RecordedRequest request) {
  // Taken before the lock, so time spent waiting for the mutex is not included. The argument's own
  // time is overwritten.
  request.at = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(std::move(request));
  cv_.notify_all();
}

void RequestLog::addError(uint64_t connection, std::string error) {
  std::lock_guard<std::mutex> lock(mutex_);
  errors_.push_back("connection " + std::to_string(connection) + ": " + error);
  cv_.notify_all();
}

std::vector<RecordedRequest> RequestLog::all() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<RecordedRequest> RequestLog::withCommand(uint16_t command) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<RecordedRequest> out;
  for (const auto& r : requests_) {
    if (r.command == command) out.push_back(r);
  }
  return out;
}

size_t RequestLog::count(uint16_t command) const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const auto& r : requests_) n += r.command == command ? 1 : 0;
  return n;
}

std::vector<std::string> RequestLog::errors() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}

// Waiters count what is stored, so requests removed here no longer count towards their n.
void RequestLog::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
  errors_.clear();
}

std::optional<RecordedRequest> RequestLog::waitFor(uint16_t command, std::chrono::milliseconds timeout,
                                                   size_t n) const {
  std::unique_lock<std::mutex> lock(mutex_);
  std::optional<RecordedRequest> found;
  // The condition is tested before the first wait, so a request that is already stored returns at
  // once. On a time-out the result stays empty.
  cv_.wait_for(lock, timeout, [&] {
    size_t seen = 0;
    for (const auto& r : requests_) {
      // The counter rises only for matching commands: with n = 2, another command between two
      // matches is passed over. Counting starts at 1, so n = 0 never matches.
      if (r.command == command && ++seen == n) {
        found = r;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool RequestLog::waitForErrors(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Counts errors from all connections together; n = 0 returns true at once.
  return cv_.wait_for(lock, timeout, [&] { return errors_.size() >= n; });
}

}  // namespace imserver
