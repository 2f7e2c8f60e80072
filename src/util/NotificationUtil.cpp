/*
 * Packs a name, object and user info into one dictionary, carries it to the main thread and posts
 * it to the notification centre there. A separate path posts directly on the caller's thread,
 * without the mutex.
 */
#include "util/NotificationUtil.h"

#include "platform/notification_center.h"
#include "platform/run_loop.h"

NotificationUtil& NotificationUtil::getUtil() {
  static NotificationUtil util;  // thread-safe first use
  return util;
}

void NotificationUtil::sendNotificationWithNameAndObjectAndUserInfo(const std::string& name,
                                                                    std::any object,
                                                                    nlohmann::json userInfo) {
  util::NotificationDictionary d;
  if (!name.empty()) d.name = name;
  if (object.has_value()) d.object = std::move(object);
  if (!userInfo.is_null()) d.userInfo = std::move(userInfo);
  // An object or user info without a name passes here but is dropped in sendNotification.
  if (!d.name && !d.object && !d.userInfo) return;
  sendNotificationOnMainThread(std::any(std::move(d)));
}

void NotificationUtil::sendNotificationOnMainThread(const std::any& dictionary) {
  // The dictionary is captured by reference, which holds only because the caller waits until the
  // call has run.
  platform::RunLoop::main().performOnMain([this, &dictionary] { sendNotification(dictionary); },
                                          /*wait=*/true);
}

void NotificationUtil::sendNotification(const std::any& dictionary) {
  // The pointer form yields null for another type instead of throwing.
  const auto* d = std::any_cast<util::NotificationDictionary>(&dictionary);
  if (d == nullptr || !d->name) return;  // the centre needs a name
  // Recursive, so a send made on this thread during the post can lock again.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  platform::NotificationCenter::defaultCenter().post(*d->name, d->object.value_or(std::any()),
                                                     d->userInfo.value_or(nlohmann::json()));
}

void NotificationUtil::postOnCallingThread(const std::string& name, nlohmann::json userInfo) {
  if (name.empty()) return;
  platform::NotificationCenter::defaultCenter().post(name, std::any(), std::move(userInfo));
}
