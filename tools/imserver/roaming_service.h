// What the test server keeps of each user's roaming data, the system groups,
// the robot list and the avatar changes, and the answer packets it builds
// from them: roaming lists (176) and change answers (178), the system-group
// count (82) followed by one 137 per deleted group and one 188 per packet of
// at most 300 members (fewer with setSystemGroupPacketMembers()), robot
// pages of six (191), and avatar-change pages (160) whose last page has
// continuation 0.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "imserver/byte_io.h"

namespace imserver {

struct RobotEntry {
  uint32_t id = 0;
  uint32_t attr = 0;
  uint8_t type = 0;
  std::string greeting;
};

struct SystemGroupEntry {
  std::string id;
  std::string name;
  uint32_t creator = 0;
  uint32_t time = 0;
  std::vector<std::pair<uint32_t, bool>> members;  // id, administrator
};

using OutPacket = std::pair<uint16_t, Bytes>;

class RoamingService {
 public:
  // Roaming lists by data type (1, 2, 6), answered whole.
  void setList(uint8_t dataType, std::vector<uint32_t> ids);
  // The change answer: result (0 accepted) and the new stamp it carries.
  void setModifyAnswer(int32_t result, uint32_t stamp);
  void setRobots(std::vector<RobotEntry> robots);
  void setSystemGroups(std::vector<SystemGroupEntry> created, std::vector<std::string> deleted);
  void setSystemGroupPacketMembers(size_t members);
  // Announce this many notices in 82 instead of the true number (a fault).
  void setAnnouncedSystemGroupCount(std::optional<uint16_t> count);
  // Avatar changes: the ids, the records per page; unset: the directory's
  // own answer.
  void setAvatarChanges(std::vector<uint32_t> ids, size_t perPage);
  bool hasAvatarChanges() const;

  // The packets that answer a request, in order; empty when the service
  // has nothing to say about the command.
  std::vector<OutPacket> answer(uint16_t command, const nlohmann::json& fields) const;

 private:
  std::vector<OutPacket> systemGroups() const;
  std::vector<OutPacket> robots(uint32_t stamp) const;
  std::vector<OutPacket> modify(const nlohmann::json& fields) const;
  std::vector<OutPacket> avatars() const;

  mutable std::mutex mutex_;
  std::map<uint8_t, std::vector<uint32_t>> lists_;
  int32_t modify_result_ = 0;
  uint32_t modify_stamp_ = 0;
  std::vector<RobotEntry> robots_;
  std::vector<SystemGroupEntry> created_;
  std::vector<std::string> deleted_;
  size_t group_packet_members_ = 300;
  std::optional<uint16_t> announced_;
  std::optional<std::vector<uint32_t>> avatar_ids_;
  size_t avatar_per_page_ = 300;
};

}  // namespace imserver
