// The interface files registered by name and the views made from them.
#include "Utils/controls/xib_views.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace utils {

namespace {

// The map is built on the first call, so a registration made during static initialisation finds it
// ready, whatever order the source files initialise in.
std::map<std::string, XibViewUtils::Maker>& xibFiles() {
  static std::map<std::string, XibViewUtils::Maker> m;
  return m;
}

}  // namespace

// Registering a name again replaces its maker.
void XibViewUtils::registerXib(const std::string& name, Maker maker) { xibFiles()[name] = std::move(maker); }

void XibViewUtils::unregisterXib(const std::string& name) { xibFiles().erase(name); }

std::shared_ptr<View> XibViewUtils::loadViewFromXibNamedWithFileOwner(const std::string& name, const void* owner) {
  auto it = xibFiles().find(name);
  // An empty maker counts as no file, since calling an empty std::function throws.
  if (it == xibFiles().end() || !it->second) return nullptr;
  std::vector<std::shared_ptr<View>> objects = it->second(owner);
  return objects.empty() ? nullptr : objects.front();
}

}  // namespace utils
