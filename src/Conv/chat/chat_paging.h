// The chat's message list: what it holds and how far it is paged, its page
// size and the time separator a record shows above itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/run_loop.h"

class ConvRecord;

namespace conv {

// History paging waits this long after the pull, as the spinner shows.
constexpr double kHistoryDelaySeconds = 0.5;

// What the list holds and how far it is paged. Pages are read by their
// place before the oldest record shown: totalCount is what is loaded plus
// one while older records remain, offset 0 means the oldest is loaded.
struct ChatListState {
  std::vector<std::shared_ptr<ConvRecord>> convRecordArray;  // oldest first
  int32_t totalCount = 0;
  int32_t loadCount = 0;
  int32_t limit = 0;
  int32_t offset = 0;
  bool isLoading = false;
  platform::Cancelable historyLoad;
  std::map<int32_t, double> rowHeights;  // by record id
  double lastScrollY = 0;
  std::string loadedConvId;  // the conversation whose records the list holds
};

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
