#include "NetWorks/providers/answer_values.h"

#include <cstdlib>

#include "platform/date_format.h"

namespace networks {
namespace {
constexpr const char* kServerZone = "Asia/Shanghai";

const nlohmann::json* find(const nlohmann::json& object, const std::string& key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}
}  // namespace

std::optional<std::string> textOf(const nlohmann::json& object, const std::string& key) {
  const nlohmann::json* v = find(object, key);
  if (!v) return std::string();
  if (v->is_null()) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  return v->dump();
}

std::optional<double> numberOf(const nlohmann::json& object, const std::string& key) {
  const nlohmann::json* v = find(object, key);
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) {
    const std::string& s = v->get_ref<const std::string&>();
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    // Its floating-point reading: the leading number, as a text's value.
    if (end == s.c_str()) return std::nullopt;
    return d;
  }
  return std::nullopt;
}

nlohmann::json arrayOf(const nlohmann::json& object, const std::string& key) {
  const nlohmann::json* v = find(object, key);
  if (v && v->is_array()) return *v;
  if (v && v->is_string()) {
    nlohmann::json j = nlohmann::json::parse(v->get<std::string>(), nullptr, false);
    if (j.is_array()) return j;
  }
  return nlohmann::json::array();
}

nlohmann::json dictionaryOf(const nlohmann::json& object, const std::string& key) {
  const nlohmann::json* v = find(object, key);
  if (v && v->is_object()) return *v;
  if (v && v->is_string()) {
    nlohmann::json j = nlohmann::json::parse(v->get<std::string>(), nullptr, false);
    if (j.is_object()) return j;
  }
  return nlohmann::json::object();
}

void putText(nlohmann::json& row, const std::string& attribute, const nlohmann::json& object,
             const std::string& key) {
  if (auto t = textOf(object, key)) row[attribute] = *t;
}

void putNumber(nlohmann::json& row, const std::string& attribute, const nlohmann::json& object,
               const std::string& key) {
  if (auto n = numberOf(object, key)) row[attribute] = *n;
}

std::optional<int64_t> shanghaiTimeMillis(const std::string& text) {
  const std::string whole = text.substr(0, text.find('.'));
  if (whole.empty()) return std::nullopt;
  return platform::parseDate(whole, "yyyy-MM-dd HH:mm:ss", "en_US_POSIX", kServerZone);
}

std::optional<int64_t> shanghaiDayMillis(const std::string& text) {
  const std::string day = text.substr(0, text.find(' '));
  if (day.empty()) return std::nullopt;
  return platform::parseDate(day, "yyyy-MM-dd", "en_US_POSIX", kServerZone);
}

}  // namespace networks
