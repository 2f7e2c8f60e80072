// What the chat screen's files share: the send states of an own record and
// the read of a text or number field of a session notice.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace conv::chat_internal {

inline constexpr int32_t kStateSending = 0;
inline constexpr int32_t kStateSent = 1;
inline constexpr int32_t kStateUploading = 2;
inline constexpr int32_t kStateUploadFailed = 3;
inline constexpr int32_t kStateSendFailed = -1;

inline std::string textOf(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return {};
}

}  // namespace conv::chat_internal

// The screen's files are not in namespace conv; they name these
// chat_internal::... (a using-directive could meet a part's own constants
// of the same names in one unity batch).
namespace chat_internal = conv::chat_internal;
