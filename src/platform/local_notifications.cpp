/*
 * Holds the alert, sound and badge settings and a bounded list of presented notifications, all
 * guarded by one mutex. The settings are only stored here: presenting records a notification
 * whatever they say.
 */
#include "platform/local_notifications.h"

namespace platform {

namespace {
constexpr size_t kKeptNotifications = 200;
}

LocalNotifications& LocalNotifications::shared() {
  static LocalNotifications instance;
  return instance;
}

bool LocalNotifications::alertsAllowed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return alerts_;
}

bool LocalNotifications::soundsAllowed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sounds_;
}

bool LocalNotifications::badgesAllowed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return badges_;
}

void LocalNotifications::setBadgesAllowed(bool badges) {
  std::lock_guard<std::mutex> lock(mutex_);
  badges_ = badges;
}

void LocalNotifications::setAllowed(bool alerts, bool sounds) {
  std::lock_guard<std::mutex> lock(mutex_);
  alerts_ = alerts;
  sounds_ = sounds;
}

void LocalNotifications::presentLocalNotificationNow(LocalNotification notification) {
  std::lock_guard<std::mutex> lock(mutex_);
  // With 200 entries kept, the oldest leaves before the new one is added, so the size stays at 200
  // and each remaining entry's index drops by one.
  if (presented_.size() >= kKeptNotifications) presented_.erase(presented_.begin());
  presented_.push_back(std::move(notification));
}

std::vector<LocalNotification> LocalNotifications::presented() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return presented_;
}

std::optional<LocalNotification> LocalNotifications::open(size_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index >= presented_.size()) return std::nullopt;
  LocalNotification opened = std::move(presented_[index]);
  // Later entries move down: after opening index 1 of three, the former index 2 is at 1. An index
  // taken from an earlier presented() copy can therefore name another notification.
  presented_.erase(presented_.begin() + static_cast<std::ptrdiff_t>(index));
  return opened;
}

void LocalNotifications::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  alerts_ = true;
  sounds_ = true;
  badges_ = false;
  presented_.clear();
}

}  // namespace platform
