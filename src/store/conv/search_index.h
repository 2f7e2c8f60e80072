// How the searches match text messages: the condition that a record of
// alias is a text message (type 0) whose body contains the text, as a SQL
// fragment with its bound values, and the hits of a search over every
// record counted per conversation. Every search of text messages goes
// through here.
//
// The answer is always the rows of the plain LIKE test with the text
// escaped. When the database holds the message index, it comes from the
// index alone.
//
// The index ("conv_records_grams") is a contentless full-text table of the
// character grams of store/text_grams.h (their wide form; an index of the
// narrow form, from before, is built again on opening) over the
// ASCII-lowered body of every text message. Its row id is the record's id plus its
// conversation's number ("conv_grams_convs") times 2^40, so the hits tell
// their conversation without reading the records and a search inside one
// conversation reads only that conversation's part. Triggers on "conv_records"
// keep the index in step with every insert, update and delete, whichever
// connection makes them: they queue the changes ("conv_grams_pending")
// and move them in some hundred at a time; a search moves the rest first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "store/krv_sqlite.h"
#include "store/text_grams.h"

namespace store {

struct TextMatch : SqlStatement {
  // The fragment takes its records from the index: a search reads them by
  // id rather than walking a conversation's records.
  bool direct = false;
};

// conv_id: the search is limited to that conversation (the caller still
// names it in its own condition); the index then gives only its records.
TextMatch textMessageMatch(sqlite3* db, const std::string& alias, const std::string& text,
                           const std::optional<std::string>& conv_id = std::nullopt);

struct ConversationHits {
  std::string conv_id;
  int64_t count = 0;
  int64_t newest = 0;  // the highest record id among the hits
};

// The text messages that contain the text, counted per conversation,
// records without a conversation left out; nullopt when the index cannot
// answer and the caller has to run the plain test.
std::optional<std::vector<ConversationHits>> textMessageHitsByConversation(sqlite3* db, const std::string& text);

// Whether the index and its triggers are all in place.
bool hasSearchIndex(sqlite3* db);
// Builds the index once for a database that does not have it yet, or has
// it in an older form of the grams, from the records already stored, in
// one transaction of its own. On any failure the transaction is rolled
// back: the records stay as they were, an older index stays as it was, and
// without one the searches use the plain LIKE test. Answers whether an
// index is in place afterwards.
bool ensureSearchIndex(sqlite3* db);

}  // namespace store
