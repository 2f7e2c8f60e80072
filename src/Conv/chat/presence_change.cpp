/*
 * Copies the status and login kind carried by a presence notice onto the matching message records,
 * and has the list redrawn only when a record matched. The follower listens on the default
 * notification center between start and stop. Each notice first passes the talk type check, then
 * is applied to the records that the list's callback hands over by reference, so no copy of the
 * list is kept here.
 */
#include "Conv/chat/presence_change.h"

#include <cstdint>
#include <string>

#include "platform/notification_center.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/number_text.h"
#include "platform/checked_numbers.h"

namespace conv {

namespace {

// The session writes the numbers as texts, older paths as numbers.
int32_t presenceNumberOf(const nlohmann::json& entry, const char* key) {
  // A missing key, or a value that is neither number nor text, reads as 0, so an entry without
  // emp_status sets the status to 0.
  auto it = entry.find(key);
  if (it == entry.end()) return 0;
  if (it->is_number()) return platform::jsonInteger<int32_t>(*it, 0);
  return it->is_string() ? util::intValue(it->get_ref<const std::string&>()) : 0;
}

}  // namespace

bool applyPresenceChange(const nlohmann::json& userInfo, std::vector<std::shared_ptr<ConvRecord>>& records) {
  if (!userInfo.is_object()) return false;
  auto list = userInfo.find("status_change_array");
  if (list == userInfo.end() || !list->is_array()) return false;
  bool changed = false;
  for (const auto& e : *list) {
    if (!e.is_object()) continue;
    const int32_t empId = presenceNumberOf(e, "emp_id");
    for (auto& r : records) {
      if (!r || r->emp_id.get() != empId) continue;
      r->empStatus = presenceNumberOf(e, "emp_status");
      r->empLoginType = presenceNumberOf(e, "emp_login_type");
      // Set by a match alone, even when the new values equal the old ones.
      changed = true;
    }
  }
  return changed;
}

namespace {

constexpr const char* kPresenceNotification = "EMP_STATUS_CHANGE_NOTIFICATION";

}  // namespace

PresenceFollower::PresenceFollower(List list) : list_(std::move(list)) {}

// The handler captures this, so the registration must end before the object does.
PresenceFollower::~PresenceFollower() { stop(); }

void PresenceFollower::start() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removing first keeps a repeated start from registering a second handler.
  center.removeObserver(this, kPresenceNotification);
  center.addObserver(this, kPresenceNotification, [this](const platform::Notification& n) { empStatusChange(n); });
}

void PresenceFollower::stop() { platform::NotificationCenter::defaultCenter().removeObserver(this, kPresenceNotification); }

void PresenceFollower::empStatusChange(const platform::Notification& note) {
  const int32_t talkType = list_.talkType();
  if (talkType != 0 && talkType != 1) return;
  if (!applyPresenceChange(note.userInfo, list_.records())) return;
  LogUtil::debug("-[" + list_.owner + " empStatusChange:] presence of shown senders changed");
  list_.redraw();
}

}  // namespace conv
