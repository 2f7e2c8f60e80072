/*
 * Picks the database key: an override wins over the deployment setting. One mutex covers both the
 * read and the change of the override, so a caller gets a complete copy even while it is being
 * replaced.
 */
#include "store/database_key.h"

#include <mutex>
#include <optional>

#include "platform/deployment_settings.h"

namespace store {
namespace {

std::mutex& keyMutex() {
  static std::mutex m;
  return m;
}

std::optional<std::string>& overrideKey() {
  static std::optional<std::string> k;
  return k;
}

std::string deploymentKey() { return platform::DeploymentSettings::current().databaseKey; }

}  // namespace

std::string databaseKey() {
  std::lock_guard<std::mutex> lock(keyMutex());
  // Tests whether an override is set, not whether it has text: an empty string set as the key
  // still hides the deployment's.
  if (overrideKey()) return *overrideKey();
  return deploymentKey();
}

void setDatabaseKeyForTesting(const std::string* key) {
  std::lock_guard<std::mutex> lock(keyMutex());
  if (key) {
    overrideKey() = *key;
  } else {
    overrideKey().reset();
  }
}

}  // namespace store
