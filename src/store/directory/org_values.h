// Small helpers of the directory store: values out of sync records, and
// the text of an id.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/checked_numbers.h"
#include "store/records/record_fields.h"

namespace store {

// The record's text under key, or null when the key is missing.
inline nlohmann::json textOrNull(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return nullptr;
  if (it->is_string()) return *it;
  return rowText(record, key);
}

// The record's integer under key, or null when the key is missing.
inline nlohmann::json intOrNull(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return nullptr;
  return rowInt(record, key);
}

// Text of an integer column, "" when missing.
inline std::string idText(const nlohmann::json& row, const char* key) {
  return row.contains(key) ? std::to_string(rowInt(row, key)) : std::string();
}

// The decimal value of an id text (0 when it is not one).
inline int32_t idValue(const std::string& text) {
  return platform::leadingInteger<int32_t>(text, 0);
}

}  // namespace store
