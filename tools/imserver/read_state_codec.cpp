/*
 * Builds the bodies for paged presence lists, read notices, read-state sync and special-list
 * notices. The paging function cuts the list into slices and has the single-page function encode
 * each one. Two functions accept a claimed count, which lets the count field differ from the
 * entries that follow.
 */
#include "imserver/read_state_codec.h"

#include <algorithm>

namespace imserver {

Bytes encodeUserStatePage(int32_t result, uint16_t continuation, uint16_t claimedCount,
                          const std::vector<UserState>& entries) {
  ByteWriter w;
  w.u32(static_cast<uint32_t>(result)).u16(continuation).u16(claimedCount);
  for (const auto& e : entries) w.u32(e.userId).u8(static_cast<uint8_t>(e.status)).u8(e.loginType);
  return w.take();
}

std::vector<Bytes> encodeUserStatePages(int32_t result, const std::vector<UserState>& entries, size_t perPage) {
  std::vector<Bytes> pages;
  // A page size of 0 becomes 1; otherwise the loop would never move forward.
  perPage = std::max<size_t>(perPage, 1);
  size_t at = 0;
  // The body runs before the test, so an empty list still yields one page with count 0.
  do {
    const size_t n = std::min(perPage, entries.size() - at);
    std::vector<UserState> part(entries.begin() + static_cast<std::ptrdiff_t>(at),
                                entries.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    // Set after the position has moved, so the last page gets 0. Five entries at two per page give
    // continuation values 1, 2, 0 and counts 2, 2, 1.
    const uint16_t continuation = at < entries.size() ? static_cast<uint16_t>(pages.size() + 1) : 0;
    pages.push_back(encodeUserStatePage(result, continuation, static_cast<uint16_t>(n), part));
  } while (at < entries.size());
  return pages;
}

Bytes encodeMsgReadNotice(uint32_t readerId, uint32_t senderId, uint64_t msgId, uint8_t kind, uint32_t readTime) {
  ByteWriter w;
  w.u32(readerId).u32(senderId).u64(msgId).u8(kind).u32(readTime);
  return w.take();
}

Bytes encodeReadSync(const std::vector<ReadSyncEntry>& entries, int claimedCount) {
  ByteWriter w;
  w.u32(0).u8(0).u16(static_cast<uint16_t>(claimedCount >= 0 ? claimedCount : static_cast<int>(entries.size())));
  for (const auto& e : entries) {
    w.u32(e.readUpTo).u8(e.kind);
    if (e.kind == 1) {
      // The peer id and 16 zero bytes fill the same 20 bytes as a group id, so each entry is 25
      // bytes long whatever its kind.
      w.u32(e.peerId).zeros(16);
    } else {
      w.fixed(e.groupId, 20);
    }
  }
  return w.take();
}

Bytes encodeSpecialListNotice(const std::vector<SpecialEntry>& special, const std::vector<WhiteEntry>& white,
                              uint32_t stamp) {
  ByteWriter w;
  // Twelve bytes precede the two counts here, against eight in encodeSpecialList; the entries
  // themselves have the same layout.
  w.u64(0).u32(stamp);
  w.u16(static_cast<uint16_t>(special.size())).u16(static_cast<uint16_t>(white.size()));
  for (const auto& s : special) w.u32(s.userId).bytes(s.bytes, 3);
  for (const auto& e : white) w.u32(e.numbers[0]).u32(e.numbers[1]).u32(e.numbers[2]).bytes(e.bytes, 2);
  w.u8(0);
  return w.take();
}

}  // namespace imserver
