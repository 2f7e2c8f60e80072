// Chat groups as the test server keeps them: who made each, its name, time
// and members. Creation, name and member changes and departures are
// answered to the requester and pushed to the group's other logged-in
// members (commands 49, 53, 59 and 91). Only a member (or the creator) may
// change a group or leave it; anyone else gets a failure result and nothing
// is pushed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imserver/byte_io.h"

namespace imserver {

struct GroupRecord {
  std::string id;
  std::string name;
  uint32_t creatorId = 0;
  uint32_t time = 0;
  std::vector<uint32_t> members;

  bool hasMember(uint32_t userId) const;
  bool mayChange(uint32_t userId) const { return userId == creatorId || hasMember(userId); }
};

constexpr int32_t kGroupResultFailed = 1;

// The body of the group-information answer (56): the group's record, or a
// failure result for a group the server does not have.
Bytes groupInfoAnswerBody(const std::string& groupId, const GroupRecord* group);

}  // namespace imserver
