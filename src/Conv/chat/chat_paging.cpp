#include "Conv/chat/chat_paging.h"

#include <cstdlib>

#include "platform/checked_numbers.h"
#include "store/records/conv_record.h"

namespace conv {

int getLastDisplayTimeMsg(const std::vector<std::shared_ptr<ConvRecord>>& records, int index) {
  for (int i = index; i >= 0; --i) {
    if (i < static_cast<int>(records.size()) && records[i]->isTimeDisplay.get()) return i;
  }
  return -1;
}

namespace {
int64_t secondsOf(const std::string& text) { return platform::leadingInteger<long long>(text, 0LL); }
}  // namespace

void setTimeDisplay(std::vector<std::shared_ptr<ConvRecord>>& records, int index) {
  if (index < 0 || index >= static_cast<int>(records.size())) return;
  ConvRecord& record = *records[index];
  if (record.msg_type.get() == 8 && record.recordType.get() == 2) {
    record.isTimeDisplay = false;
    return;
  }
  if (index == 0) {
    record.isTimeDisplay = true;
    return;
  }
  // The record's own flag is still clear when it is decided first; clear it
  // so that a reused record is not compared with itself.
  record.isTimeDisplay = false;
  const int j = getLastDisplayTimeMsg(records, index);
  if (j < 0) {
    record.isTimeDisplay = true;
    return;
  }
  const int64_t d = secondsOf(record.msg_time.get()) - secondsOf(records[j]->msg_time.get());
  record.isTimeDisplay = d > kTimeSeparatorSeconds;
}

}  // namespace conv
