#include "session/session_notifications.h"

#include "store/transaction_gate.h"
#include "util/NotificationUtil.h"

namespace session {

void postImNotification(const std::string& name, int32_t cmdId, nlohmann::json info) {
  auto object = std::make_shared<OrvixNotification>();
  object->cmdId = cmdId;
  object->info = std::move(info);
  // These posts wait for the main thread: a store transaction's turn is
  // given back first, since the main thread may be waiting for it.
  store::afterWriteTurn([name, object] {
    NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo(name, std::any(object), nullptr);
  });
}

void postNotification(const std::string& name, nlohmann::json userInfo) {
  store::afterWriteTurn([name, userInfo = std::move(userInfo)]() mutable {
    NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo(name, std::any(), std::move(userInfo));
  });
}

std::shared_ptr<OrvixNotification> imNotificationOf(const std::any& object) {
  if (const auto* p = std::any_cast<std::shared_ptr<OrvixNotification>>(&object)) return *p;
  return nullptr;
}

}  // namespace session
