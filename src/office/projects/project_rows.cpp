/*
 * Reads loosely typed row values as text, numbers or times, falling back to "" or 0 when the type
 * does not fit; times go through the text form, so numeric and textual ones share one path.
 */
#include "office/projects/project_rows.h"

#include <algorithm>

#include <cmath>
#include <vector>

#include "office/projects/project_figures.h"

namespace office {

std::string rowText(const networks::ManagedObject& row, const std::string& key) {
  const nlohmann::json v = row.valueForKey(key);
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_number()) {
    const double d = v.get<double>();
    // Whole doubles below 1e15 lose their fraction: 12.0 gives "12", while 12.5 keeps its JSON
    // form.
    if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
    return v.dump();
  }
  return {};
}

double rowNumber(const networks::ManagedObject& row, const std::string& key) {
  const nlohmann::json v = row.valueForKey(key);
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    char* end = nullptr;
    const std::string s = v.get<std::string>();
    const double d = std::strtod(s.c_str(), &end);
    // The whole string must parse: "45" gives 45, but "45%" falls through to 0.
    if (end && end != s.c_str() && *end == '\0' && std::isfinite(d)) return d;
  }
  return 0;
}

double rowMillis(const networks::ManagedObject& row, const std::string& key) {
  return millisOfText(rowText(row, key)).value_or(0);
}

}  // namespace office
