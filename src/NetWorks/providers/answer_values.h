// Reading the values of a portal answer the way every provider stores them,
// through the portal's value readers (QZUtils): a missing text key is the
// empty text, a JSON null no value, a number its decimal text, a list or an
// object its JSON text; a number is a number or a text's value; a list is a
// list or the JSON list inside a text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace networks {

std::optional<std::string> textOf(const nlohmann::json& object, const std::string& key);
std::optional<double> numberOf(const nlohmann::json& object, const std::string& key);
// Always an array (empty when the value is neither a list nor a text holding one).
nlohmann::json arrayOf(const nlohmann::json& object, const std::string& key);
// Always an object (empty when the value is not one).
nlohmann::json dictionaryOf(const nlohmann::json& object, const std::string& key);

// Puts row[attribute] from object[key] when the value is present.
void putText(nlohmann::json& row, const std::string& attribute, const nlohmann::json& object, const std::string& key);
void putNumber(nlohmann::json& row, const std::string& attribute, const nlohmann::json& object,
               const std::string& key);

// A server time text "yyyy-MM-dd HH:mm:ss" (anything from the first "." on
// is dropped) in Asia/Shanghai, as milliseconds since 1970.
std::optional<int64_t> shanghaiTimeMillis(const std::string& text);
// A day text "yyyy-MM-dd" (the part before the first blank) as the midnight
// that starts it in Asia/Shanghai, in milliseconds since 1970.
std::optional<int64_t> shanghaiDayMillis(const std::string& text);

}  // namespace networks
