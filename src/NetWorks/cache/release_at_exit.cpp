#include "NetWorks/cache/release_at_exit.h"

#include <vector>

#include "NetWorks/cache/portal_store.h"

namespace networks {
namespace {
struct Releasers {
  std::vector<std::function<void()>> releasers;
  ~Releasers() {
    for (auto& r : releasers) r();
  }
};
}  // namespace

void releaseAtExit(std::function<void()> releaser) {
  // The store is made first, so it is destroyed after the keeper.
  PortalStore::shared();
  static Releasers keeper;
  keeper.releasers.push_back(std::move(releaser));
}
}  // namespace networks
