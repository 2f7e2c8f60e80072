/*
 * Holds the releasers in one function-local static whose destructor, run at process exit, calls
 * those whose page has not expired.
 */
#include "NetWorks/cache/release_at_exit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "NetWorks/cache/portal_store.h"

namespace networks {
namespace {
struct Releasers {
  std::vector<std::pair<std::weak_ptr<const void>, std::function<void()>>> releasers;
  ~Releasers() {
    for (auto& [page, release] : releasers) {
      if (!page.expired()) release();
    }
  }
};

Releasers& keeper() {
  // The store is made first, so it is destroyed after the keeper.
  PortalStore::shared();
  // Built on first use, after the store: statics are destroyed in reverse order of construction,
  // so the releasers still find the store.
  static Releasers k;
  return k;
}
}  // namespace

void releaseAtExit(std::weak_ptr<const void> page, std::function<void()> releaser) {
  auto& list = keeper().releasers;
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& e) { return e.first.expired(); }), list.end());
  list.emplace_back(std::move(page), std::move(releaser));
}

size_t releasersKept() { return keeper().releasers.size(); }

}  // namespace networks
