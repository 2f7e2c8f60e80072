/*
 * Turns fields of a portal answer into row values and times. The readers look up one member and
 * hand it to the QZUtils converters, the put functions build on them, and the two time functions
 * read server text as Shanghai time.
 */
#include "NetWorks/providers/answer_values.h"

#include "Utils/qz_utils.h"
#include "platform/date_format.h"

namespace networks {
namespace {
// A fixed zone, so the same text gives the same instant whatever zone the device is set to.
constexpr const char* kServerZone = "Asia/Shanghai";
}  // namespace

std::optional<std::string> textOf(const nlohmann::json& object, const std::string& key) {
  return QZUtils::stringFromObject(QZUtils::member(object, key));
}

std::optional<double> numberOf(const nlohmann::json& object, const std::string& key) {
  return QZUtils::numberFromObject(QZUtils::member(object, key));
}

nlohmann::json arrayOf(const nlohmann::json& object, const std::string& key) {
  return QZUtils::arrayFromObject(QZUtils::member(object, key)).value_or(nlohmann::json::array());
}

nlohmann::json dictionaryOf(const nlohmann::json& object, const std::string& key) {
  return QZUtils::dictionaryFromObject(QZUtils::member(object, key)).value_or(nlohmann::json::object());
}

// Without a value the attribute stays out of the row rather than being set to null.
void putText(nlohmann::json& row, const std::string& attribute, const nlohmann::json& object,
             const std::string& key) {
  if (auto t = textOf(object, key)) row[attribute] = *t;
}

void putNumber(nlohmann::json& row, const std::string& attribute, const nlohmann::json& object,
               const std::string& key) {
  if (auto n = numberOf(object, key)) row[attribute] = *n;
}

std::optional<int64_t> shanghaiTimeMillis(const std::string& text) {
  // "2024-05-01 08:30:00.0" is cut to 19 characters; without a "." find gives npos and the whole
  // text stays.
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
