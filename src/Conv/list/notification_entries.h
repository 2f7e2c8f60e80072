// The values of a change notification's entries, read the way every
// poster writes them (a number as a number or a text); shared by the chats
// tab's screen and its handlers of the change notifications.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

namespace conv::chats_entries {

// A number of a presence entry: the session writes them as texts, an older
// path as numbers; anything else keeps the fallback.
inline int32_t entryNumber(const nlohmann::json& e, const char* key, int32_t fallback) {
  auto it = e.find(key);
  if (it == e.end()) return fallback;
  if (it->is_number_integer()) return it->get<int32_t>();
  if (!it->is_string()) return fallback;
  const std::string& text = it->get_ref<const std::string&>();
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}
// A conversation id or a text of a notification: written as a text, by
// some posters as a number; any other value reads as empty instead of
// throwing out of the handler.
inline std::string entryText(const nlohmann::json& e, const char* key) {
  if (!e.is_object()) return "";
  auto it = e.find(key);
  if (it == e.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return "";
}

}  // namespace conv::chats_entries
