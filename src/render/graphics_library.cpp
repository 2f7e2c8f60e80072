#include "render/graphics_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/debug_log.h"

namespace render {

namespace {

struct Loaded {
  std::vector<void*> handles;
  std::string error;
};

// The libraries the build found, the first one's own dependencies after it,
// separated by ':'.
const Loaded& loaded() {
  static const Loaded libraries = [] {
    Loaded l;
    const std::string paths = ORVIX_GRAPHICS_LIBRARIES;
    size_t start = 0;
    while (start <= paths.size()) {
      size_t end = paths.find(':', start);
      if (end == std::string::npos) end = paths.size();
      const std::string path = paths.substr(start, end - start);
      start = end + 1;
      if (path.empty()) continue;
      void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        const char* why = ::dlerror();
        l.error = "cannot load " + path + ": " + (why ? why : "unknown reason");
        break;
      }
      l.handles.push_back(handle);
    }
    if (!l.error.empty()) {
      platform::debugLog("graphics libraries: %s", l.error.c_str());
      l.handles.clear();
    }
    return l;
  }();
  return libraries;
}

}  // namespace

bool graphicsLibrariesLoaded(std::string* error) {
  const Loaded& l = loaded();
  if (!l.error.empty() && error) *error = l.error;
  return l.error.empty();
}

void* graphicsFunction(const char* name) {
  const Loaded& l = loaded();
  for (void* handle : l.handles) {
    if (void* fn = ::dlsym(handle, name)) return fn;
  }
  std::fprintf(stderr, "tormi: the graphics libraries have no %s (%s)\n", name,
               l.error.empty() ? "installed libraries of another version" : l.error.c_str());
  std::abort();
}

}  // namespace render
