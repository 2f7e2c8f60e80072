#include "Conv/chat/presence_change.h"

#include <cstdint>
#include <string>

#include "store/records/conv_record.h"
#include "util/number_text.h"
#include "platform/checked_numbers.h"

namespace conv {

namespace {

// The session writes the numbers as texts, older paths as numbers.
int32_t presenceNumberOf(const nlohmann::json& entry, const char* key) {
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
      changed = true;
    }
  }
  return changed;
}

}  // namespace conv
