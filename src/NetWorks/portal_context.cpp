/*
 * Keeps the process-wide PortalContext in one slot behind a mutex; the lock covers only the lookup
 * or the swap, so a reference from current() must not outlive the next install().
 */
#include "NetWorks/portal_context.h"

#include <mutex>

namespace networks {
namespace {
std::mutex g_mutex;
std::shared_ptr<PortalContext>& slot() {
  static std::shared_ptr<PortalContext> context = std::make_shared<PortalContext>();
  return context;
}
}  // namespace

PortalContext& PortalContext::current() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return *slot();
}

void PortalContext::install(std::shared_ptr<PortalContext> context) {
  std::lock_guard<std::mutex> lock(g_mutex);
  slot() = context ? std::move(context) : std::make_shared<PortalContext>();
}

}  // namespace networks
