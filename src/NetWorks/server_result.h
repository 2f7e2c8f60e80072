// The parsed answer that every request delegate receives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Client statuses for answers that never became a usable dictionary.
enum : int32_t {
  kServerStatusNoDictionary = 7000,
  kServerStatusNotJson = 7001,
  kServerStatusEmptyBody = 7002,
  kServerStatusNotObject = 7003,
  kServerStatusBadFormat = 7004,
};

class ServerResult {
 public:
  ServerResult() : ServerResult(std::nullopt) {}
  // With a dictionary: its "msg", its "status" (number or numeric text, else
  // 0) and the whole dictionary. Without one: 7000 "网络错误".
  explicit ServerResult(const std::optional<nlohmann::json>& dictionary);
  static ServerResult initWithDictionary(const std::optional<nlohmann::json>& dictionary) {
    return ServerResult(dictionary);
  }

  bool success() const { return status == 0; }

  std::string msg;
  int32_t status = 0;
  std::optional<nlohmann::json> dic;
};
