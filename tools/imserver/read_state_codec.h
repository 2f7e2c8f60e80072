// The pushes that change read state and presence pages: the presence list
// answer split into pages with continuation values (66), the read notice
// of a peer (75), the read-state sync of the user's other devices (187) and
// the special-list notice (132).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imserver/byte_io.h"
#include "imserver/presence_codec.h"

namespace imserver {

// One body per page of at most `perPage` entries; every page but the last
// carries a non-zero continuation value. An empty list is one empty page.
std::vector<Bytes> encodeUserStatePages(int32_t result, const std::vector<UserState>& entries, size_t perPage);
// A page with the count field set to `claimedCount` whatever the entries.
Bytes encodeUserStatePage(int32_t result, uint16_t continuation, uint16_t claimedCount,
                          const std::vector<UserState>& entries);

Bytes encodeMsgReadNotice(uint32_t readerId, uint32_t senderId, uint64_t msgId, uint8_t kind, uint32_t readTime);

// One read-sync entry: a single chat's peer (kind 1) or a group id (kind 2).
struct ReadSyncEntry {
  uint32_t readUpTo = 0;
  uint8_t kind = 1;
  uint32_t peerId = 0;   // kind 1
  std::string groupId;   // kind 2, cut to 20 bytes (20 leave no terminator)
};
// The count field says `claimedCount` when it is not negative (fault tests).
Bytes encodeReadSync(const std::vector<ReadSyncEntry>& entries, int claimedCount = -1);

Bytes encodeSpecialListNotice(const std::vector<SpecialEntry>& special, const std::vector<WhiteEntry>& white,
                              uint32_t stamp = 0);

}  // namespace imserver
