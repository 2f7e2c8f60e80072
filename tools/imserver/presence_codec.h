// Presence in its two forms (user ids grouped by status, and a bitmap of two
// bits per user over an id range), the status-list answer, and the kick and
// forbid notices.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "imserver/byte_io.h"

namespace imserver {

constexpr size_t kBitmapBytes = 1400;
constexpr uint32_t kBitmapMaxIds = kBitmapBytes * 4;

// Four 16-bit counts, then the ids of group 0, 1, 2 and 3.
Bytes encodeGroupedStatus(const std::array<std::vector<uint32_t>, 4>& groups);
// First id, last id, then 1,400 bytes: id first + 4k + j in bits 2j..2j+1 of
// byte k. Values outside the range (or beyond the bitmap) are left out.
Bytes encodeStatusBitmap(uint32_t firstId, uint32_t lastId, const std::map<uint32_t, uint8_t>& values);

struct UserState {
  uint32_t userId = 0;
  int8_t status = 0;
  uint8_t loginType = 0;
};
Bytes encodeUserStateList(int32_t result, const std::vector<UserState>& entries);

Bytes encodeKickNotice(uint32_t userId);
Bytes encodeForbidNotice(uint32_t userId, uint32_t value = 0);

struct SpecialEntry {
  uint32_t userId = 0;
  uint8_t bytes[3] = {0, 0, 0};
};
struct WhiteEntry {
  uint32_t numbers[3] = {0, 0, 0};
  uint8_t bytes[2] = {0, 0};
};
// Command 131: result, a number, the two counts, the entries, a closing byte.
Bytes encodeSpecialList(int32_t result, const std::vector<SpecialEntry>& special,
                        const std::vector<WhiteEntry>& white, uint8_t closing = 0);

}  // namespace imserver
