// Reading typed values out of row dictionaries.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/checked_numbers.h"

namespace store {

inline std::string rowText(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return {};
}

// A REAL column (a server-built database may hold one anywhere) counts by
// its whole part when that fits, else as the fallback.
inline int32_t rowInt(const nlohmann::json& row, const char* key, int32_t fallback = 0) {
  auto it = row.find(key);
  if (it == row.end()) return fallback;
  if (it->is_number_float()) return platform::checkedInteger<int32_t>(it->get<double>(), fallback);
  if (it->is_number()) return it->get<int32_t>();
  if (it->is_string()) {
    return platform::leadingInteger<int32_t>(it->get<std::string>(), fallback);
  }
  return fallback;
}

}  // namespace store
