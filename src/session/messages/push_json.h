#pragma once

// Field reads of the JSON texts that the server pushes (public-service
// messages, the app list and app notices): a missing or mistyped field gives
// the fallback, never an exception.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace session::push_json {

inline std::string textOf(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A whole number that fits the stores' 32-bit columns, or the fallback.
inline int32_t numberOf(const nlohmann::json& j, const char* key, int32_t fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return fallback;
  const int64_t v = it->get<int64_t>();
  return v < INT32_MIN || v > INT32_MAX ? fallback : static_cast<int32_t>(v);
}

}  // namespace session::push_json
