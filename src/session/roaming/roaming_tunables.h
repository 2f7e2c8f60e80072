// Limits and bounds of the roaming-data, system-group, robot and avatar
// steps, with their units in their names.
#pragma once

#include <cstddef>

namespace session {

// The chain goes on when a waiting step hears nothing for this long.
inline constexpr int kSystemGroupSyncTimeoutSeconds = 60;
inline constexpr int kRobotSyncTimeoutSeconds = 60;
// Ids in one roaming-data record.
inline constexpr size_t kRoamingMaxIds = 400;
// Members in one system-group packet.
inline constexpr size_t kSystemGroupPacketMaxMembers = 300;

// Employees one avatar sync lists; the rest of a longer list is dropped.
inline constexpr size_t kAvatarSyncMaxIds = 100000;

}  // namespace session
