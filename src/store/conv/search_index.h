// How the searches match text messages: the condition that a record of
// alias is a text message (type 0) whose body contains the text, as a SQL
// fragment with its bound values. Every search of text messages goes
// through here.
//
// The answer is always the rows of the plain LIKE test with the text
// escaped. When the database holds the message index, the fragment takes
// the records the index gives for the text; where the index cannot tell
// alone (a text with the padding character below), the LIKE test then
// checks those candidates.
//
// The index ("conv_records_search") is a contentless full-text table of
// character trigrams over the ASCII-lowered body of every text message,
// followed by two U+0001 characters, so that every character of the body
// starts one trigram. Texts of three characters and more find their
// records as one phrase of their trigrams in a row; texts of one or two characters by the
// trigrams that begin with them ("conv_records_search_terms"); the records
// per trigram ("conv_records_search_counts") tell a search inside one
// conversation whether the candidates are few; "conv_search_convs" holds
// the conversation id of every indexed record. Triggers on "conv_records"
// keep the index in step with every insert, update and delete, whichever
// connection makes them.
#pragma once

#include <string>

#include <sqlite3.h>

#include "store/krv_sqlite.h"

namespace store {

struct TextMatch : SqlStatement {
  // The index gives few candidates: a search inside one conversation reads
  // them directly rather than walking the conversation's records.
  bool few_candidates = false;
  // The index alone decides: the fragment names no column but the id.
  bool exact = false;
};

// one_conversation: the search is limited to one conversation, whose own
// records it may read more cheaply than a long list of candidates from
// every conversation; the match is then the plain test when the text
// occurs in too many records.
TextMatch textMessageMatch(sqlite3* db, const std::string& alias, const std::string& text,
                           bool one_conversation = false);

// The id and conversation id of every text message that contains the
// text, as a query. Where the index alone decides, the records themselves
// are not read.
SqlStatement textMessageHits(sqlite3* db, const std::string& text);

// Whether the index and its triggers are all in place.
bool hasSearchIndex(sqlite3* db);
// Builds the index once for a database that does not have it yet, from the
// records already stored, in one transaction of its own. On any failure
// the transaction is rolled back: the records stay as they were, there is
// no index and the searches use the plain LIKE test. Answers whether the
// index is in place afterwards.
bool ensureSearchIndex(sqlite3* db);

// The text as the index writes it: cut at the first NUL (where LIKE stops
// reading), ASCII letters lowered, each character decoded and encoded again
// the way SQLite reads UTF-8. Exposed for the tests.
std::string searchKeyOf(const std::string& text);

}  // namespace store
