/*
 * Keeps the marks as request addresses in a mutex-guarded set; taking a mark erases it, so a later
 * request at the same address does not inherit it.
 */
#include "NetWorks/http/hop_by_hop.h"

#include <mutex>
#include <set>

namespace networks {

namespace {
std::mutex g_hop_mutex;
std::set<const HttpRequest*>& hopRequests() {
  static std::set<const HttpRequest*> marked;
  return marked;
}
}  // namespace

void answerHopByHop(const HttpRequest& request) {
  std::lock_guard<std::mutex> lock(g_hop_mutex);
  hopRequests().insert(&request);
}

bool takeAnswersHopByHop(const HttpRequest& request) {
  std::lock_guard<std::mutex> lock(g_hop_mutex);
  return hopRequests().erase(&request) > 0;
}

}  // namespace networks
