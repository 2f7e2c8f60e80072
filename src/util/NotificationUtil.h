// NotificationUtil: the one poster of IM notifications. Whatever thread
// posts, the observers run on the main thread, and the posting thread waits
// until the last of them has returned. The main thread must therefore never
// wait for a thread while that thread posts.
#pragma once

#include <any>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class NotificationUtil {
 public:
  // The shared poster, created once.
  static NotificationUtil& getUtil();

  // Posts name with the object and user info; does nothing when all three
  // are empty, and posts nothing without a name.
  void sendNotificationWithNameAndObjectAndUserInfo(const std::string& name, std::any object,
                                                    nlohmann::json userInfo);
  // Runs sendNotification on the main thread and waits for it (at once when
  // already there). The dictionary is a util::NotificationDictionary (its
  // name, object and user info, each when present); anything else, or one
  // without a name, posts nothing.
  void sendNotificationOnMainThread(const std::any& dictionary);
  void sendNotification(const std::any& dictionary);
  // The one notification that does not go through the main thread,
  // "APP_PUSH_REFRESH_NOTIFICATION": posted at once on the caller's thread,
  // with no IM notification object.
  static void postOnCallingThread(const std::string& name, nlohmann::json userInfo = nullptr);

  NotificationUtil(const NotificationUtil&) = delete;
  NotificationUtil& operator=(const NotificationUtil&) = delete;

 private:
  NotificationUtil() = default;
  std::recursive_mutex mutex_;  // observers may post again from the main thread
};

namespace util {
// The travelling dictionary of a notification.
struct NotificationDictionary {
  std::optional<std::string> name;
  std::optional<std::any> object;
  std::optional<nlohmann::json> userInfo;
};
}  // namespace util
