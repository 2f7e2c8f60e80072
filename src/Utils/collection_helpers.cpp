/*
 * Draws random 32-bit values, turns JSON values into display text and sorts names by number. The
 * JSON form of descValues describes each element through descriptionOf and leaves the joining to
 * the string form. The sorter works on a copy and logs the names before and after.
 */
#include "Utils/collection_helpers.h"

#include <openssl/rand.h>

#include <algorithm>
#include <random>

#include "Utils/string_helpers.h"
#include "platform/console_log.h"
#include "platform/checked_numbers.h"

namespace utils {

uint32_t secureRandom32() {
  uint32_t value = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) == 1) return value;
  // The generator failed to seed: the system's entropy source still serves.
  std::random_device device;
  return device();
}

bool containsObjectForKey(const nlohmann::json& dictionary, const std::string& key) {
  return dictionary.is_object() && dictionary.contains(key);
}

std::string descriptionOf(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "<null>";
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  // Numbers, arrays and objects get here; strings returned earlier so that they carry no JSON
  // quotes.
  return platform::dumpReplacing(value);
}

std::string descValues(const std::vector<std::string>& descriptions) {
  std::string text = "[";
  for (const std::string& d : descriptions) {
    text += text.size() < 2 ? d : ", " + d;
  }
  return text + "]";
}

std::string descValues(const nlohmann::json& array) {
  std::vector<std::string> descriptions;
  // Anything but an array leaves the list empty and so gives "[]".
  if (array.is_array()) {
    for (const auto& element : array) descriptions.push_back(descriptionOf(element));
  }
  return descValues(descriptions);
}

}  // namespace utils

std::string SortFunc::getStringBySorting(const std::vector<std::string>& strings) const {
  std::string before;
  for (const std::string& s : strings) before += s;
  platform::Console::log("排序前:" + before);
  std::vector<std::string> sorted = strings;
  // A stable sort keeps names of equal value in their given order: "b" and "a" both count as 0 and
  // stay "b,a,".
  std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return utils::longLongValue(a) < utils::longLongValue(b);
  });
  std::string result;
  for (const std::string& s : sorted) result += s + ",";
  platform::Console::log("排序后:" + result);
  return result;
}
