// The two small text logs ("log.txt" and "webServiceLog.txt" in the caches
// folder). Each log starts over once it passes a tenth of a MiB.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class LogManage {
 public:
  static void writeToLog(const std::optional<std::string>& text);
  // Secrets are redacted first (see utils::redactSecrets).
  static void writeWebServiceToLog(const std::optional<std::string>& text);
  static std::string stringFromDate(int64_t millis);
};
