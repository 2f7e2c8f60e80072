// The page a chat opens at when it is opened on a search hit: up to ten
// records before the hit and the rest to the newest, of which the first
// twenty show at once and the others wait until the list is scrolled to
// its end, twenty at a time. The part owns the records that wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ConvRecord;
class Conversation;

namespace conv {

class ChatHost;

class ChatSearchPage {
 public:
  explicit ChatSearchPage(ChatHost& host);

  // What the screen's list needs to know of a page read.
  struct Loaded {
    int32_t totalCount = 0;  // the conversation's records
    int hitRow = 0;          // the hit's row, counted from 1 (0: not shown)
    bool olderRemain = false;
  };
  // Reads the page around the conversation's hit (its last_record) into the
  // shown records, which the screen emptied; each shown record is prepared.
  Loaded load(const Conversation& conv);
  // Up to twenty of the records that wait go to the end of the shown
  // records, prepared; how many went.
  size_t appendWaiting();
  const std::vector<std::shared_ptr<ConvRecord>>& waiting() const { return unloadQueryResultArray_; }
  void clear() { unloadQueryResultArray_.clear(); }

 private:
  ChatHost& host_;
  std::vector<std::shared_ptr<ConvRecord>> unloadQueryResultArray_;
};

}  // namespace conv
