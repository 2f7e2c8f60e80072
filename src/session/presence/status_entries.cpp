/*
 * Turns the engine's presence records into JSON entries or id lists, and holds the two portal
 * conversions: the status number and the request key. The list functions walk a record up to its
 * cut count and build each entry through statusEntry, which maps the server status to the
 * client's.
 */
#include "session/presence/status_entries.h"

#include <algorithm>

#include "util/StringUtil.h"

namespace session {

nlohmann::json statusEntry(uint32_t empId, int serverStatus, int loginType) {
  return {{"emp_id", std::to_string(empId)},
          {"emp_status", StringUtil::getClientStatusByServerStatus(serverStatus)},
          {"emp_login_type", std::to_string(loginType)}};
}

nlohmann::json clientStatusEntry(int32_t empId, int clientStatus, int loginType) {
  return {{"emp_id", std::to_string(empId)},
          {"emp_status", std::to_string(clientStatus)},
          {"emp_login_type", std::to_string(loginType)}};
}

nlohmann::json entriesOfStateList(const _GetUserStateListAck& ack) {
  // Taken from the array itself, so the cut below stays right if the record's size changes.
  constexpr size_t capacity = sizeof ack.entries / sizeof ack.entries[0];
  const size_t count = std::min<size_t>(ack.count, capacity);
  nlohmann::json out = nlohmann::json::array();
  for (size_t i = 0; i < count; ++i) {
    const _UserStateEntry e = ack.entries[i];
    out.push_back(statusEntry(e.userId, e.status, e.loginType));
  }
  return out;
}

nlohmann::json entriesOfNoticeList(const _UserStatusNoticeList& list) {
  const size_t count = std::min<size_t>(list.count, kStatusListCapacity);
  nlohmann::json out = nlohmann::json::array();
  for (size_t i = 0; i < count; ++i) {
    const _UserStatusNotice e = list.entries[i];
    out.push_back(statusEntry(e.userId, e.status, e.loginType));
  }
  return out;
}

std::vector<std::string> idsOfNoticeList(const _UserStatusNoticeList& list) {
  const size_t count = std::min<size_t>(list.count, kStatusListCapacity);
  std::vector<std::string> ids;
  for (size_t i = 0; i < count; ++i) ids.push_back(std::to_string(uint32_t{list.entries[i].userId}));
  return ids;
}

// Login type matters only for client status 0: type 3 gives 1, other types give 2. Status 1 gives
// 3, and anything else, unknown values included, counts as offline.
int portalStatus(int clientStatus, int loginType) {
  if (clientStatus == 0) return loginType == 3 ? 1 : 2;
  return clientStatus == 1 ? 3 : 4;
}

void sortEmpIdArray(std::vector<std::string>& ids) { std::sort(ids.begin(), ids.end()); }

// The key depends on the order, so sort first: "9" and "10" sort as text to "10", "9" and give
// "109".
std::string getEmpIdString(const std::vector<std::string>& ids) {
  std::string key;
  for (const auto& id : ids) key += id;
  return key;
}

}  // namespace session
