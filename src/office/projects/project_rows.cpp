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
    if (end && end != s.c_str() && *end == '\0' && std::isfinite(d)) return d;
  }
  return 0;
}

namespace {
struct ProjectProviderReleasers {
  std::vector<std::pair<std::weak_ptr<const void>, std::function<void()>>> releasers;
  ~ProjectProviderReleasers() {
    for (auto& [page, release] : releasers) {
      if (!page.expired()) release();
    }
  }
};

ProjectProviderReleasers& releaserKeeper() {
  // Made after the store, so that it goes (and releases) before the store.
  networks::PortalStore::shared();
  static ProjectProviderReleasers keeper;
  return keeper;
}
}  // namespace

void releaseProvidersAtExit(std::weak_ptr<const void> page, std::function<void()> releaser) {
  auto& list = releaserKeeper().releasers;
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& e) { return e.first.expired(); }), list.end());
  list.emplace_back(std::move(page), std::move(releaser));
}

size_t providerReleasersKept() { return releaserKeeper().releasers.size(); }

double rowMillis(const networks::ManagedObject& row, const std::string& key) {
  return millisOfText(rowText(row, key)).value_or(0);
}

}  // namespace office
