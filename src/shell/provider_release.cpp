/*
 * Collects callbacks and runs them in the order added, from a static object's destructor.
 */
#include "shell/provider_release.h"

#include <vector>

#include "NetWorks/cache/portal_store.h"

namespace shell {

namespace {
struct ProviderReleasers {
  std::vector<std::function<void()>> releasers;
  ~ProviderReleasers() {
    for (auto& r : releasers) r();
  }
};
}  // namespace

void releaseProvidersAtExit(std::function<void()> releaser) {
  // Must precede the keeper: statics are destroyed in reverse order of construction.
  networks::PortalStore::shared();
  static ProviderReleasers keeper;
  keeper.releasers.push_back(std::move(releaser));
}

}  // namespace shell
