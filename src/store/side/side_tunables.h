// Limits and fixed values of the side stores, with their units.
#pragma once

#include <cstdint>

namespace store {

// The client type the session layer writes into its message ids.
constexpr uint32_t kMsgIdClientType = 2;
// A flight group is removed this long after the midnight of its flight day.
constexpr int64_t kFltGroupValidSeconds = 604800;
// Most normal groups the recent-group list answers.
constexpr int kRecentNormalGroupLimit = 100;

}  // namespace store
