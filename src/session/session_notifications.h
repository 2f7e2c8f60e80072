// Posting the session layer's notifications. The object of an IM
// notification is a std::shared_ptr<OrvixNotification> (cmdId and info);
// observers read it with session::imNotificationOf. Every post goes through
// NotificationUtil: observers run on the main thread and the poster waits.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "store/records/session_records.h"

namespace session {

// Posts `name` with a new OrvixNotification of cmdId and info, no user info.
void postImNotification(const std::string& name, int32_t cmdId,
                        nlohmann::json info = nlohmann::json::object());
// Posts `name` with no object and the user info (nothing when null).
void postNotification(const std::string& name, nlohmann::json userInfo = nullptr);
// The IM notification carried as a notification's object, or null.
std::shared_ptr<OrvixNotification> imNotificationOf(const std::any& object);

}  // namespace session
