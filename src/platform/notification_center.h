// Named notifications between the parts of the application. Delivery is
// synchronous on the posting thread; postOnMain delivers on the main loop.
#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

struct Notification {
  std::string name;
  std::any object;
  nlohmann::json userInfo;
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& defaultCenter();

  // Registers handler for name ("" observes every name). The observer is an
  // identity only (never dereferenced); it is how the registration is
  // removed. Answers a token that removeObserverToken also accepts.
  uint64_t addObserver(const void* observer, std::string name, Handler handler);
  // Removes every registration of observer. A post already under way skips
  // the removed handlers it has not yet called.
  void removeObserver(const void* observer);
  void removeObserver(const void* observer, const std::string& name);
  void removeObserverToken(uint64_t token);

  void post(const std::string& name, std::any object = {}, nlohmann::json userInfo = {});
  // Posts on the main loop; with wait the caller blocks until every handler
  // has returned (inline when already on the main thread).
  void postOnMain(const std::string& name, std::any object, nlohmann::json userInfo, bool wait);

  size_t observerCount(const std::string& name) const;

 private:
  struct Registration {
    uint64_t token;
    const void* observer;
    std::string name;
    Handler handler;
    std::atomic<bool> alive{true};
  };

  mutable std::mutex mutex_;
  uint64_t next_token_ = 1;
  std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace platform
