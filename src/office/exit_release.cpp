#include "office/exit_release.h"

#include <vector>

#include "NetWorks/cache/portal_store.h"

namespace office {
namespace {
struct OfficeReleasers {
  std::vector<std::function<void()>> releasers;
  ~OfficeReleasers() {
    for (auto& r : releasers) r();
  }
};
}  // namespace

void releaseAtExit(std::function<void()> releaser) {
  // The store is made first, so it is destroyed after the keeper.
  networks::PortalStore::shared();
  static OfficeReleasers keeper;
  keeper.releasers.push_back(std::move(releaser));
}
}  // namespace office
