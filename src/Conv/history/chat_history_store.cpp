// The store of the history's conversation (the mass-message store for a
// mass conversation, the main one otherwise) and a mass conversation's pages.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Conv/history/chat_history_view.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"

using namespace platform::ui;

std::shared_ptr<ConvRecord> ChatHistoryView::getConvRecordByMsgId(const std::string& msgId) const {
  if (talkType == 7) return MassDAO::getDatabase()->getConvRecordByMsgId(msgId);
  return OrvixDAO::getDatabase()->getConvRecordByMsgId(msgId);
}

// Counts in the same store that `getConvRecordByMsgId` reads for this `talkType`, so a mass
// conversation is measured by its own records.
int32_t ChatHistoryView::storedCount() const {
  if (talkType == 7) return MassDAO::getDatabase()->getConvRecordCountBy(convId);
  return OrvixDAO::getDatabase()->getConvRecordCountBy(convId);
}

// Opens a mass conversation at a search hit by position, since its pages are read by limit and
// offset. With 10 older and 20 shown records, a hit at position 57 gives `start` 47: records 47 to
// 66 show, the hit is row 10, and the rest of the window waits in `unloadQueryResultArray_`.
void ChatHistoryView::loadMassSearchResults(int32_t hitId) {
  auto mass = MassDAO::getDatabase();
  totalCount_ = storedCount();
  // The hit's place in the conversation, oldest first.
  int32_t at = -1;
  constexpr int32_t kScanPage = 200;
  for (int32_t from = 0; from < totalCount_ && at < 0; from += kScanPage) {
    auto page = mass->getConvRecordByAndLimitAndOffset(convId, kScanPage, from);
    // Ends the scan if the store returns fewer records than `totalCount_` promised.
    if (page.empty()) break;
    for (size_t k = 0; k < page.size(); ++k) {
      if (page[k]->msgId.get() == hitId) {
        at = from + static_cast<int32_t>(k);
        break;
      }
    }
  }
  // A hit that is not found opens the conversation at its oldest record; `hit_index_` then stays
  // -1 and the list scrolls to its first row.
  if (at < 0) at = 0;
  const int32_t start = std::max(0, at - conv::kHistoryOlderPageRecords);
  const int32_t shownEnd = at + conv::kHistoryShownRecords;
  auto window = mass->getConvRecordByAndLimitAndOffset(convId, shownEnd - start + conv::kHistoryHeldBackRecords, start);
  const size_t shown = std::min(window.size(), static_cast<size_t>(conv::kHistoryShownRecords));
  convRecordArray_.assign(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(shown));
  unloadQueryResultArray_.assign(window.begin() + static_cast<std::ptrdiff_t>(shown), window.end());
  // The store position just after the last record read; `refillHeldBack` continues from here.
  mass_end_ = start + static_cast<int32_t>(window.size());
  newer_in_store_ = mass_end_ < totalCount_;
  // Here `offset_` is the number of older records still unread, not the 0 or 1 flag other
  // conversations keep.
  offset_ = start;
  for (size_t i = 0; i < convRecordArray_.size(); ++i) {
    convRecordArray_[i]->isTimeDisplay = false;
    prepare(static_cast<int>(i));
  }
  hit_index_ = getArrayIndexByMsgId(hitId);
  chatTableView_->reloadData();
  chatTableView_->scrollToRowAtIndexPath(hit_index_ >= 0 ? getIndexPathByIndex(hit_index_) : IndexPath{0, 0},
                                         TableViewScrollPosition::Top, false);
}

// Puts the next older page in front of the list. With `offset_` 4 the limit is 4 and positions 0
// to 3 are read, so no record is fetched twice.
void ChatHistoryView::getMassHistoryRecord() {
  const int32_t limit = std::min(conv::kHistoryOlderPageRecords, offset_);
  auto page = limit > 0 ? MassDAO::getDatabase()->getConvRecordByAndLimitAndOffset(convId, limit, offset_ - limit)
                        : std::vector<std::shared_ptr<ConvRecord>>{};
  offset_ -= static_cast<int32_t>(page.size());
  // Nothing came back, so further pulls past the top must stop asking.
  if (page.empty()) offset_ = 0;
  const int n = static_cast<int>(page.size());
  convRecordArray_.insert(convRecordArray_.begin(), page.begin(), page.end());
  if (hit_index_ >= 0) hit_index_ += n;
  for (int i = 0; i < n; ++i) {
    convRecordArray_[static_cast<size_t>(i)]->isTimeDisplay = false;
    prepare(i);
  }
  // The record that was first now has a predecessor, so whether it shows its time is decided
  // again.
  if (n > 0 && static_cast<size_t>(n) < convRecordArray_.size()) {
    convRecordArray_[static_cast<size_t>(n)]->isTimeDisplay = false;
    prepare(n);
  }
  // Must be read before the reload: the growth in height is what keeps the reader's place. If the
  // new rows add 600 points, the list is set to 580, leaving 20 points of them in view.
  const double oldHeight = chatTableView_->contentSize().height;
  chatTableView_->reloadData();
  hideLoadingCell();
  if (n > 0) chatTableView_->setContentOffset(Point{0, chatTableView_->contentSize().height - oldHeight - 20});
}
