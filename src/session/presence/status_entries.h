// Status entries as the presence steps pass them around: {"emp_id",
// "emp_status" (client status: 0 online, 1 away, 2 offline), "emp_login_type"
// (3 a desktop client)}, all decimal text; made from the engine's records
// with their counts cut to the capacity of the record's array.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/commands/presence.h"

namespace session {

nlohmann::json statusEntry(uint32_t empId, int serverStatus, int loginType);
// An entry whose status is already the client's.
nlohmann::json clientStatusEntry(int32_t empId, int clientStatus, int loginType);
nlohmann::json entriesOfStateList(const _GetUserStateListAck& ack);
nlohmann::json entriesOfNoticeList(const _UserStatusNoticeList& list);
std::vector<std::string> idsOfNoticeList(const _UserStatusNoticeList& list);
// The portal's status: 1 online on a desktop client, 2 online on a phone,
// 3 away, 4 offline.
int portalStatus(int clientStatus, int loginType);
// The key of a portal request: the ids sorted as text and joined.
void sortEmpIdArray(std::vector<std::string>& ids);
std::string getEmpIdString(const std::vector<std::string>& ids);

}  // namespace session
