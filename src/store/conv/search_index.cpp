#include "store/conv/search_index.h"

#include <algorithm>
#include <unordered_map>

#include "store/conv/conv_like.h"
#include "store/store_log.h"
#include "store/text_grams.h"

namespace store {

namespace {

constexpr const char* kIndexObjects[] = {
    "conv_records_grams",    "conv_grams_convs",      "conv_grams_pending",    "conv_grams_pending_ai",
    "conv_records_grams_ai", "conv_records_grams_ad", "conv_records_grams_au"};

// The triggers queue the index's changes ("conv_grams_pending") and move
// them into the index this many at a time, in one statement: the
// full-text table writes its pending terms out at the end of every
// statement that changes it, which record by record would cost far more
// than storing the record. A search moves what is queued first.
constexpr int kPendingChanges = 256;

// A row id of the index: the conversation's number above bit 40, the
// record's id below, so that a conversation's hits lie together. Records
// and numbers beyond these bounds are not indexed; while such a record
// exists the searches take the plain test.
constexpr int64_t kIdBits = 40;
constexpr int64_t kMaxId = (int64_t{1} << kIdBits) - 1;
constexpr int64_t kMaxConversationNumber = (int64_t{1} << (62 - kIdBits)) - 1;

// The indexed form of a body: the part LIKE reads (up to a NUL), ASCII
// letters lowered as LIKE folds them.
std::string indexedBody(const char* row) {
  const std::string b = std::string(row) + ".msg_body";
  return "lower(substr(" + b + ", 1, length(" + b + ")))";
}

std::string indexedWhen(const char* row) {
  const std::string r = row;
  return r + ".msg_type = 0 and " + r + ".msg_body is not null and " + r + ".id between 0 and " +
         std::to_string(kMaxId);
}

// Records without a conversation are number 0.
std::string indexedRowid(const char* row) {
  const std::string r = row;
  return "(coalesce((select ordinal from conv_grams_convs where conv_id = " + r + ".conv_id), 0) << " +
         std::to_string(kIdBits) + ") + " + r + ".id";
}

// Queues the index change of a record, the delete form carrying the text
// the index holds.
std::string queueChange(const char* row, bool remove, bool guarded) {
  const std::string values = indexedRowid(row) + ", " + indexedBody(row) + ", " + (remove ? "1" : "0");
  return "insert into conv_grams_pending(doc, body, is_delete) " +
         (guarded ? "select " + values + " where " + indexedWhen(row) : "values (" + values + ")");
}

// Moves the queued changes into the index, by row id and each row's in
// their order: the full-text table also writes its pending terms out
// whenever a row id comes lower than the one before, and records arrive
// interleaved from many conversations.
constexpr const char* kMovePending =
    "insert into conv_records_grams(conv_records_grams, rowid, body) select case when is_delete then 'delete' end, "
    "doc, body from conv_grams_pending order by doc, seq; delete from conv_grams_pending";

// Numbers a new conversation. Not "insert or ignore": a statement's own
// conflict rule would override it inside the trigger.
std::string numberConversation(const char* row) {
  const std::string r = row;
  return "insert into conv_grams_convs(conv_id) select " + r + ".conv_id where " + indexedWhen(row) + " and " + r +
         ".conv_id is not null and not exists (select 1 from conv_grams_convs where conv_id = " + r + ".conv_id)";
}

bool exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return true;
  storeLog("message index: " + sql.substr(0, 60) + ": " + (error ? error : "failed"));
  sqlite3_free(error);
  return false;
}

std::optional<int64_t> integerOf(sqlite3* db, const SqlStatement& sql) {
  sqlite3_stmt* stmt = nullptr;
  std::optional<int64_t> n;
  if (sqlite3_prepare_v2(db, sql.text.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      bindValues(stmt, sql.values) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    n = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return n;
}

// The index is in place and holds every text message, the queued changes
// moved in.
bool indexUsable(sqlite3* db) {
  if (!hasSearchIndex(db)) return false;
  if (integerOf(db, {"select exists (select 1 from conv_grams_pending)"}).value_or(1) != 0) {
    // Within the caller's transaction, if one is open, so that a rollback
    // takes the moved changes back with the records.
    if (!exec(db, std::string("savepoint conv_grams_move; ") + kMovePending + "; release conv_grams_move")) {
      exec(db, "rollback to conv_grams_move; release conv_grams_move");
      return false;
    }
  }
  const std::optional<int64_t> fits =
      integerOf(db, {"select coalesce((select min(id) from conv_records), 0) >= 0 and "
                     "coalesce((select max(id) from conv_records), 0) <= ? and "
                     "coalesce((select max(ordinal) from conv_grams_convs), 0) <= ?",
                     {kMaxId, kMaxConversationNumber}});
  return fits.value_or(0) == 1;
}

std::string quotedTerm(const std::string& term) {
  std::string out = "\"";
  for (char c : term) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  return out + "\"";
}

// The hits of a search counted per conversation, as the index hands its
// rows over in row id order: a conversation's hits follow one another, so
// its group is looked up only when the conversation changes. The last hit
// of a conversation is its newest.
struct HitTally {
  struct Group {
    int64_t count = 0, newest = 0;
  };
  std::unordered_map<int64_t, Group> groups;
  Group* group = nullptr;
  int64_t number = -1;
  bool counted = false;

  void add(int64_t rowid) {
    if ((rowid >> kIdBits) != number || !group) {
      number = rowid >> kIdBits;
      group = &groups[number];
    }
    ++group->count;
    group->newest = std::max(group->newest, rowid & kMaxId);
  }
};

constexpr const char* kHitTallyType = "conv_grams_hit_tally";
// The statement stops at its first hit: there the function walks the
// search's every hit itself.
constexpr const char* kTallyHits =
    "select conv_grams_tally(conv_records_grams, ?2) from conv_records_grams where conv_records_grams match ?1 "
    "limit 1";

int tallyHit(const Fts5ExtensionApi* api, Fts5Context* hit, void* tally) {
  static_cast<HitTally*>(tally)->add(api->xRowid(hit));
  return SQLITE_OK;
}

// conv_grams_tally(index, tally): an auxiliary function of the index that
// adds every row id the search finds to the tally, which the caller binds
// as a pointer (SQL text cannot make one, so for any other caller the
// function does nothing but fail). The index walks the hits and calls back
// for each: a search can find a large part of all records, and a row
// handed through the statement, one step of the engine each, costs more
// than finding it. A search of this index is one phrase; the function
// counts once, on the first hit.
void tallyHits(const Fts5ExtensionApi* api, Fts5Context* search, sqlite3_context* context, int count,
               sqlite3_value** values) {
  auto* tally = count == 1 ? static_cast<HitTally*>(sqlite3_value_pointer(values[0], kHitTallyType)) : nullptr;
  if (!tally) {
    sqlite3_result_error(context, "conv_grams_tally: no tally", -1);
    return;
  }
  if (api->xPhraseCount(search) != 1) {
    sqlite3_result_error(context, "conv_grams_tally: a search of one phrase only", -1);
    return;
  }
  if (!tally->counted) {
    tally->counted = true;
    const int rc = api->xQueryPhrase(search, 0, tally, tallyHit);
    if (rc != SQLITE_OK) {
      sqlite3_result_error_code(context, rc);
      return;
    }
  }
  sqlite3_result_null(context);
}

bool registerHitTally(sqlite3* db) {
  fts5_api* api = fts5Of(db);
  return api && api->xCreateFunction(api, "conv_grams_tally", nullptr, tallyHits, nullptr) == SQLITE_OK;
}

// The tokenizer the index is built with now: the wide form of the grams.
std::string currentTokenize() { return std::string(kTextGramsTokenizer) + " " + kTextGramsWideForm; }

// Whether the index in place was built with the current form. An index of
// the narrow form still answers every search rightly, only slower; it is
// built again in the current form on opening.
bool hasCurrentForm(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  bool current = false;
  if (sqlite3_prepare_v2(db, "select sql from sqlite_master where name = 'conv_records_grams'", -1, &stmt,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    current = sql && std::string(sql).find("tokenize='" + currentTokenize() + "'") != std::string::npos;
  }
  sqlite3_finalize(stmt);
  return current;
}

bool buildSearchIndex(sqlite3* db) {
  if (!exec(db, "BEGIN IMMEDIATE")) return false;
  const std::string add = "insert into conv_records_grams(rowid, body) ";
  const std::vector<std::string> steps = {
      // Earlier forms of the index, and leftovers of one that lost a part,
      // go; the index is built again from the records.
      "drop trigger if exists conv_records_search_ai",
      "drop trigger if exists conv_records_search_ad",
      "drop trigger if exists conv_records_search_au",
      "drop table if exists conv_records_search_terms",
      "drop table if exists conv_records_search_counts",
      "drop table if exists conv_records_search",
      "drop table if exists conv_search_convs",
      "drop trigger if exists conv_records_grams_ai",
      "drop trigger if exists conv_records_grams_ad",
      "drop trigger if exists conv_records_grams_au",
      "drop table if exists conv_records_grams",
      "drop table if exists conv_grams_convs",
      "drop table if exists conv_grams_pending",
      "drop trigger if exists conv_grams_pending_ai",
      "create virtual table conv_records_grams using fts5(body, content='', tokenize='" + currentTokenize() +
          "', detail=full, columnsize=0)",
      "create table conv_grams_convs(ordinal INTEGER primary key, conv_id TEXT not null unique)",
      "create table conv_grams_pending(seq INTEGER primary key, doc INTEGER not null, body TEXT, "
      "is_delete INTEGER not null)",
      // The queue is emptied whole each time, so its first entry tells its
      // length without counting it.
      "create trigger conv_grams_pending_ai after insert on conv_grams_pending when new.seq - "
      "(select min(seq) from conv_grams_pending) >= " + std::to_string(kPendingChanges - 1) + " begin " +
          kMovePending + "; end",
      "create trigger conv_records_grams_ai after insert on conv_records when " + indexedWhen("new") + " begin " +
          numberConversation("new") + "; " + queueChange("new", false, false) + "; end",
      "create trigger conv_records_grams_ad after delete on conv_records when " + indexedWhen("old") + " begin " +
          queueChange("old", true, false) + "; end",
      "create trigger conv_records_grams_au after update of id, msg_type, msg_body, conv_id on conv_records begin " +
          queueChange("old", true, true) + "; " + numberConversation("new") + "; " + queueChange("new", false, true) +
          "; end",
      "insert into conv_grams_convs(conv_id) select distinct r.conv_id from conv_records r where " +
          indexedWhen("r") + " and r.conv_id is not null",
      add + "select " + indexedRowid("r") + ", " + indexedBody("r") + " from conv_records r where " +
          indexedWhen("r") + " order by 1",
  };
  for (const std::string& step : steps) {
    if (!exec(db, step)) {
      exec(db, "ROLLBACK");
      storeLog("message index: not built, searches read every record");
      return false;
    }
  }
  if (!exec(db, "COMMIT")) {
    if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    return false;
  }
  storeLog("message index: built");
  return true;
}

}  // namespace

bool hasSearchIndex(sqlite3* db) {
  if (!db) return false;
  SqlStatement sql{"select count(*) from sqlite_master where name in ("};
  for (const char* name : kIndexObjects) {
    sql.text += sql.values.empty() ? "?" : ", ?";
    sql.values.push_back(name);
  }
  sql.text += ")";
  return integerOf(db, sql).value_or(0) == static_cast<int64_t>(std::size(kIndexObjects));
}

bool ensureSearchIndex(sqlite3* db) {
  if (!db || !registerTextGrams(db)) return false;
  if (hasSearchIndex(db) && hasCurrentForm(db)) return true;
  // The build reads every record and writes the index in large pieces: a
  // larger page cache for its time saves most of the reading again.
  const int64_t cache = integerOf(db, {"pragma cache_size"}).value_or(-2000);
  exec(db, "pragma cache_size = -65536");
  const bool built = buildSearchIndex(db);
  exec(db, "pragma cache_size = " + std::to_string(cache));
  // A failed build of the current form leaves an older form in place.
  return built || hasSearchIndex(db);
}

TextMatch textMessageMatch(sqlite3* db, const std::string& alias, const std::string& text,
                           const std::optional<std::string>& conv_id) {
  TextMatch plain;
  plain.text = alias + ".msg_type = 0 and " + alias + ".msg_body like ?" + kLikeEscape;
  plain.values = {containsPattern(text)};
  const std::string key = searchKeyOf(text);
  if (key.empty() || !indexUsable(db)) return plain;
  TextMatch match;
  match.text = alias + ".id in (select rowid & " + std::to_string(kMaxId) +
               " from conv_records_grams where conv_records_grams match ?";
  match.values = {quotedTerm(key)};
  if (conv_id) {
    // A conversation without a number has no text messages yet: the range
    // stays empty.
    const int64_t number =
        integerOf(db, {"select ordinal from conv_grams_convs where conv_id = ?", {*conv_id}}).value_or(-1);
    match.text += " and rowid >= ? and rowid < ?";
    match.values.push_back(number < 0 ? 0 : number << kIdBits);
    match.values.push_back(number < 0 ? 0 : (number + 1) << kIdBits);
  }
  match.text += ")";
  match.direct = true;
  return match;
}

std::optional<std::vector<ConversationHits>> textMessageHitsByConversation(sqlite3* db, const std::string& text) {
  const std::string key = searchKeyOf(text);
  if (key.empty() || !indexUsable(db)) return std::nullopt;
  // The hits are tallied inside the index, by a function it hands its rows
  // to, rather than stepped out one by one: a search can find a large part
  // of all records, and each row taken out through the library costs more
  // than finding it.
  HitTally tally;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, kTallyHits, -1, &stmt, nullptr);
  if (rc != SQLITE_OK && registerHitTally(db)) rc = sqlite3_prepare_v2(db, kTallyHits, -1, &stmt, nullptr);
  const std::string term = quotedTerm(key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_text(stmt, 1, term.data(), static_cast<int>(term.size()), SQLITE_STATIC);
  if (rc == SQLITE_OK) rc = sqlite3_bind_pointer(stmt, 2, &tally, kHitTallyType, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    storeLog("message index: search failed, the plain test takes over");
    return std::nullopt;
  }
  const auto& groups = tally.groups;
  std::unordered_map<int64_t, std::string> conversations;
  if (sqlite3_prepare_v2(db, "select ordinal, conv_id from conv_grams_convs", -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return std::nullopt;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    conversations.emplace(sqlite3_column_int64(stmt, 0),
                          std::string(id ? id : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 1))));
  }
  sqlite3_finalize(stmt);
  std::vector<ConversationHits> hits;
  hits.reserve(groups.size());
  for (const auto& [number, group] : groups) {
    auto found = conversations.find(number);
    if (found != conversations.end()) hits.push_back({found->second, group.count, group.newest});
  }
  return hits;
}

}  // namespace store
