// Local notifications (the alerts the application raises itself while it
// is not on screen): what the user allowed
// (alerts, sounds, badges), and every notification presented, in order, so the
// console and tests can see them.
#pragma once

#include <mutex>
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
