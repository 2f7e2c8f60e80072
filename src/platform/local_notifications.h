// Local notifications (the alerts the application raises itself while it
// is not on screen): what the user allowed
// (alerts, sounds, badges), and every notification presented, in order, so the
// console and tests can see them.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

struct LocalNotification {
  std::string alertBody;
  std::string soundName;  // empty: silent
  nlohmann::json userInfo = nlohmann::json::object();
};

inline constexpr const char* kLocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

class LocalNotifications {
 public:
  static LocalNotifications& shared();

  // The user's settings for the application (alerts and sounds allowed by
  // default, the icon's badge not).
  bool alertsAllowed() const;
  bool soundsAllowed() const;
  bool badgesAllowed() const;
  void setAllowed(bool alerts, bool sounds);
  void setBadgesAllowed(bool badges);

  void presentLocalNotificationNow(LocalNotification notification);
  std::vector<LocalNotification> presented() const;
  // The user opens the notification at `index` of `presented()` from the
  // notification centre: it leaves the centre and is answered, for the
  // application delegate to hear; nothing when there is no such one.
  std::optional<LocalNotification> open(size_t index);
  // Back to a fresh start (tests).
  void reset();

 private:
  mutable std::mutex mutex_;
  bool alerts_ = true;
  bool sounds_ = true;
  bool badges_ = false;
  std::vector<LocalNotification> presented_;
};

}  // namespace platform
