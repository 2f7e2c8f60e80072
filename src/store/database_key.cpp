#include "store/database_key.h"

#include <mutex>
#include <optional>

namespace store {
namespace {

// The four-character key with which existing installations wrote their
// files; the deployment setting carries the same default.
constexpr const char* kDefaultDatabaseKey = "Kr7q";

std::mutex& keyMutex() {
  static std::mutex m;
  return m;
}

std::optional<std::string>& overrideKey() {
  static std::optional<std::string> k;
  return k;
}

std::string deploymentKey() { return kDefaultDatabaseKey; }

}  // namespace

std::string databaseKey() {
  std::lock_guard<std::mutex> lock(keyMutex());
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
