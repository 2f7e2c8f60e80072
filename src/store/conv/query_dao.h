// The searches of the IM screens: conversations whose messages, title or
// members match a text, the matching text messages of one conversation,
// the history page that opens around a chosen hit, and the history search
// of one conversation (by text, and in groups also by sender). A store of
// its own on the shared IM database connection; it writes nothing.
//
// Every search text is matched as a substring: it is bound inside a LIKE
// pattern with its own "%", "_" and "\" escaped. Text messages (type 0)
// are matched through textMessageMatch (search_index.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "store/conv/conv_dao.h"
#include "store/orvix.h"

namespace store {

// The history page around a search hit.
struct HistoryPage {
  RecordList result_array;  // from up to 10 records before the hit to the newest
  std::string offset;       // the hit's index in result_array, as text
  std::string total_count;  // records of the conversation, as text
};

}  // namespace store

class QueryDAO : public Orvix {
 public:
  QueryDAO() = default;
  ~QueryDAO() override = default;

  // The shared instance, created on first use; it borrows the connection
  // of the main database object.
  static std::shared_ptr<QueryDAO> getDatabase();

  // Fills the conversation fields of a "conversation" row, the logo fields
  // and, for a single chat, the partner and its name as title. A list of
  // many rows may hand in its partners, read at once (getEmployeesByIds).
  void putDicToConversation(const nlohmann::json& row, Conversation& conv,
                            const std::map<int64_t, std::shared_ptr<Emp>>* partners = nullptr);
  // Conversations with matching text messages, latest first; each with a
  // last record carrying the hit (one) or the localised count (several),
  // and the count in tryCount.
  store::ConvList getConversationBySearchConvRecord(const std::string& text);
  // The matching text messages of one conversation, newest first, each as
  // a copy of the conversation whose last record is the hit; nothing when
  // there are none.
  std::optional<store::ConvList> getSearchResultsByConversationAndSearchStr(const Conversation& conv,
                                                                           const std::string& text);
  // The page around the hit conv.last_record->msgId.
  store::HistoryPage getConvRecordListByConversation(const Conversation& conv);
  // The same page cut to what a screen shows first: up to 10 records
  // before the hit, then at most `after` records from the hit on, read by
  // position (never by counting offsets), however long the conversation.
  // "offset" is the hit's index; "total_count" is the number of records
  // read, the held-back ones of the caller included. A hit that is no longer
  // stored gives the records from the first one after its id.
  store::HistoryPage getConvRecordWindowByConversation(const Conversation& conv, int32_t after);
  // Conversations by title or by member: other kinds, then single chats,
  // then groups; nothing for an empty text or when none match.
  std::optional<store::ConvList> getConversationBy(const std::string& text);
  // Rows ("file_name", "msg_type", "last_msg_id", "msg_time", "msg_body",
  // "emp_id", "emp_name", "emp_sex", "emp_status", "emp_login_type"),
  // newest first, with the bodies of pictures, voice clips, files and long
  // messages replaced by display texts.
  nlohmann::json searchConvRecordsInConvWithSearchStrWithConvType(const std::string& conv_id,
                                                                  const std::string& text, int32_t conv_type);
};
