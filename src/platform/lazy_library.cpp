/*
 * Opens a colon-separated list of shared libraries the first time they are asked for and looks
 * functions up in them. Both queries go through handles(), whose single outcome, either every
 * listed library or an error text, is kept for all later calls, so a failed open is not tried
 * again.
 */
#include "platform/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/debug_log.h"

namespace platform {

struct LazyLibrary::Handles {
  std::vector<void*> opened;
  std::string error;
};

const LazyLibrary::Handles& LazyLibrary::handles() const {
  std::call_once(once_, [this] {
    auto* h = new Handles;
    const std::string paths = paths_ ? paths_ : "";
    size_t start = 0;
    // For "a:b" the pieces start at 0 and 2, and start then becomes 4, past the size of 3. An
    // empty list opens nothing and still counts as loaded.
    while (start <= paths.size()) {
      size_t end = paths.find(':', start);
      if (end == std::string::npos) end = paths.size();
      const std::string path = paths.substr(start, end - start);
      start = end + 1;
      if (path.empty()) continue;
      void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        const char* why = ::dlerror();
        h->error = "cannot load " + path + ": " + (why ? why : "unknown reason");
        break;
      }
      h->opened.push_back(handle);
    }
    if (!h->error.empty()) {
      debugLog("%s libraries: %s", what_, h->error.c_str());
      // One failure voids the whole set, so function() finds no handle to search and ends the
      // program with this error.
      h->opened.clear();
    }
    handles_ = h;
  });
  return *handles_;
}

bool LazyLibrary::loaded(std::string* error) const {
  const Handles& h = handles();
  if (!h.error.empty() && error) *error = h.error;
  return h.error.empty();
}

void* LazyLibrary::function(const char* name) const {
  const Handles& h = handles();
  for (void* handle : h.opened) {
    if (void* fn = ::dlsym(handle, name)) return fn;
  }
  std::fprintf(stderr, "tormi: the %s libraries have no %s (%s)\n", what_, name,
               h.error.empty() ? "installed libraries of another version" : h.error.c_str());
  std::abort();
}

}  // namespace platform
