#include "util/im_services.h"

#include <mutex>

#include "platform/clock.h"

namespace util {
namespace {

// Both live until the process ends and are never destroyed: objects torn
// down at exit (the session among them) still log through the services.
std::mutex& servicesMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::shared_ptr<ImServices>& installed() {
  static auto* s = new std::shared_ptr<ImServices>(std::make_shared<ImServices>());
  return *s;
}

}  // namespace

int32_t ImServices::currentServerTime() const {
  return static_cast<int32_t>(platform::Clock::current().wallMillis() / 1000);
}

std::shared_ptr<ImServices> imServices() {
  std::lock_guard<std::mutex> lock(servicesMutex());
  return installed();
}

void setImServices(std::shared_ptr<ImServices> services) {
  std::lock_guard<std::mutex> lock(servicesMutex());
  installed() = services ? std::move(services) : std::make_shared<ImServices>();
}

}  // namespace util
