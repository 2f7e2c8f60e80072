// What the IM port received: every decoded request, in arrival order, with
// the fields the server read from it, and every protocol fault it saw.
// Thread-safe; tests wait on it with a (real-time) time-out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "imserver/byte_io.h"

namespace imserver {

struct RecordedRequest {
  uint64_t connection = 0;  // numbered from 1 in accept order
  uint8_t frameType = 0;
  uint16_t command = 0;
  uint32_t sequence = 0;
  Bytes body;
  // The decoded fields ("account", "msgId", ...); "error" when the body did
  // not have the command's layout.
  nlohmann::json fields = nlohmann::json::object();
  // When the server had decoded it (set by the log).
  std::chrono::steady_clock::time_point at{};
};

class RequestLog {
 public:
  void add(RecordedRequest request);
  void addError(uint64_t connection, std::string error);

  std::vector<RecordedRequest> all() const;
  std::vector<RecordedRequest> withCommand(uint16_t command) const;
  size_t count(uint16_t command) const;
  std::vector<std::string> errors() const;
  void clear();

  // Waits until at least `n` requests of the command have arrived; returns the n-th.
  std::optional<RecordedRequest> waitFor(uint16_t command, std::chrono::milliseconds timeout, size_t n = 1) const;
  bool waitForErrors(size_t n, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::string> errors_;
};

// The fields of a request body, by command.
nlohmann::json decodeRequestFields(uint16_t command, const Bytes& body);

}  // namespace imserver
