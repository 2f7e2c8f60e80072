// The chat's message list: its page size and the time separator a record
// shows above itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ConvRecord;

namespace conv {

// Records per page, first and older pages alike.
constexpr int32_t kChatPageRecords = 10;
// A record shows its time when it came more than this after the last record
// above it that shows one.
constexpr int32_t kTimeSeparatorSeconds = 180;

// The highest index at or below `index` whose record shows its time, or -1.
int getLastDisplayTimeMsg(const std::vector<std::shared_ptr<ConvRecord>>& records, int index);
// Decides the time separator of the record at `index` (its flag is set or
// cleared).
void setTimeDisplay(std::vector<std::shared_ptr<ConvRecord>>& records, int index);

}  // namespace conv
