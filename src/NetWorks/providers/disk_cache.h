// The shared key-value disk cache: one JSON value per key, each in its own
// file under <Caches>/PortalDiskCache, named by the key's digest (so no key
// can name a path). A write is finished (atomically) before it returns;
// values survive launches.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace networks {

class DiskCache {
 public:
  static DiskCache& sharedCache();
  bool setObjectForKey(const nlohmann::json& value, const std::string& key);
  std::optional<nlohmann::json> objectForKey(const std::string& key) const;
  void removeObjectForKey(const std::string& key);
};

}  // namespace networks
