/*
 * Delivers named notifications to registered handlers. One mutex guards the list of registrations,
 * but handlers run outside it. Registrations are held by shared pointers: a post collects the
 * matching ones first and then calls them, so an entry can leave the list while a post still holds
 * it.
 */
#include "platform/notification_center.h"

#include "platform/run_loop.h"

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* center = new NotificationCenter();  // lives until exit
  return *center;
}

uint64_t NotificationCenter::addObserver(const void* observer, std::string name, Handler handler) {
  auto r = std::make_shared<Registration>();
  r->observer = observer;
  r->name = std::move(name);
  r->handler = std::move(handler);
  std::lock_guard<std::mutex> lock(mutex_);
  r->token = next_token_++;
  registrations_.push_back(r);
  return r->token;
}

void NotificationCenter::removeObserver(const void* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(registrations_, [&](const auto& r) {
    if (r->observer != observer) return false;
    // Erasing alone would not reach a post that has already collected this registration; the flag
    // is what it checks before the call.
    r->alive = false;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(registrations_, [&](const auto& r) {
    if (r->observer != observer || r->name != name) return false;
    r->alive = false;
    return true;
  });
}

void NotificationCenter::removeObserverToken(uint64_t token) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(registrations_, [&](const auto& r) {
    if (r->token != token) return false;
    r->alive = false;
    return true;
  });
}

void NotificationCenter::post(const std::string& name, std::any object, nlohmann::json userInfo) {
  std::vector<std::shared_ptr<Registration>> targets;
  {
    // Held only while the targets are collected: std::mutex is not recursive, so a handler that
    // adds or removes observers would deadlock under it. A registration made by a handler is not
    // among the targets and first hears a later post.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& r : registrations_)
      if (r->name.empty() || r->name == name) targets.push_back(r);
  }
  const Notification n{name, std::move(object), std::move(userInfo)};
  // A handler may remove other observers (or itself) while we deliver:
  // each registration is checked again just before its call.
  for (const auto& r : targets)
    if (r->alive.load()) r->handler(n);
}

void NotificationCenter::postOnMain(const std::string& name, std::any object,
                                    nlohmann::json userInfo, bool wait) {
  // The task may outlive this call, so it owns its copies of the name, object and userInfo;
  // mutable lets it move the last two on to post.
  RunLoop::main().performOnMain(
      [this, name, object = std::move(object), userInfo = std::move(userInfo)]() mutable {
        post(name, std::move(object), std::move(userInfo));
      },
      wait);
}

size_t NotificationCenter::observerCount(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts exact matches only: a registration with an empty name is left out, although post would
  // call it.
  size_t n = 0;
  for (const auto& r : registrations_)
    if (r->name == name) ++n;
  return n;
}

}  // namespace platform
