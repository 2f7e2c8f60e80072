/*
 * Splits one page of records around a search hit into a shown part and a waiting part. Loading
 * fills the host's shown records and keeps the rest here; later calls move them across from the
 * front, so the page's order holds. Each record that enters the shown list has its time display
 * set and is prepared.
 */
#include "Conv/chat/search_hit_page.h"

#include <algorithm>
#include <cstdlib>

#include "Conv/chat/chat_host.h"
#include "Conv/chat/chat_paging.h"
#include "platform/checked_numbers.h"
#include "store/conv/query_dao.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"

namespace conv {

namespace {

constexpr size_t kShownAtOnce = 20;
constexpr size_t kAppendedAtOnce = 20;

}  // namespace

ChatSearchPage::ChatSearchPage(ChatHost& host) : host_(host) {}

ChatSearchPage::Loaded ChatSearchPage::load(const Conversation& conv) {
  unloadQueryResultArray_.clear();
  auto& shown = host_.shownRecords();
  store::HistoryPage page = QueryDAO::getDatabase()->getConvRecordListByConversation(conv);
  Loaded loaded;
  loaded.totalCount = platform::leadingInteger<int>(page.total_count, 0);
  for (size_t i = 0; i < page.result_array.size(); ++i) {
    // A page of 35 records shows 20 and leaves 15 waiting; appendWaiting then moves those 15 and
    // returns 0 after that.
    if (i < kShownAtOnce) {
      shown.push_back(page.result_array[i]);
    } else {
      unloadQueryResultArray_.push_back(page.result_array[i]);
    }
  }
  const auto hit = conv.last_record.get();
  const int32_t hitId = hit ? hit->msgId.get() : 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    setTimeDisplay(shown, static_cast<int>(i));
    host_.prepareAgain(*shown[i]);
    // A hit at index 10 gives row 11; one among the waiting records leaves hitRow at 0.
    if (shown[i]->msgId.get() == hitId) loaded.hitRow = static_cast<int>(i) + 1;
  }
  // Older records remain when the page does not begin with the oldest one.
  loaded.olderRemain = static_cast<int32_t>(page.result_array.size()) < loaded.totalCount;
  return loaded;
}

size_t ChatSearchPage::appendWaiting() {
  auto& shown = host_.shownRecords();
  const size_t n = std::min(kAppendedAtOnce, unloadQueryResultArray_.size());
  for (size_t i = 0; i < n; ++i) {
    shown.push_back(unloadQueryResultArray_[i]);
    setTimeDisplay(shown, static_cast<int>(shown.size()) - 1);
    host_.prepareAgain(*shown.back());
  }
  // n never exceeds the number waiting, so the range stays within the vector.
  unloadQueryResultArray_.erase(unloadQueryResultArray_.begin(),
                                unloadQueryResultArray_.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

}  // namespace conv
