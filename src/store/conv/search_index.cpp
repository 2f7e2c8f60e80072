#include "store/conv/search_index.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "store/conv/conv_like.h"
#include "store/store_log.h"

namespace store {

namespace {

constexpr const char* kIndexObjects[] = {"conv_records_search",    "conv_records_search_terms",
                                         "conv_records_search_counts", "conv_search_convs",
                                         "conv_records_search_ai", "conv_records_search_ad",
                                         "conv_records_search_au"};

// The indexed form of a body: the part LIKE reads (up to a NUL), ASCII
// letters lowered as LIKE folds them, and two U+0001 so that the last two
// characters also start a trigram.
std::string indexedBody(const char* row) {
  const std::string b = std::string(row) + ".msg_body";
  return "lower(substr(" + b + ", 1, length(" + b + "))) || char(1, 1)";
}

std::string indexedWhen(const char* row) {
  return std::string(row) + ".msg_type = 0 and " + row + ".msg_body is not null";
}

// No more than this many trigrams, spread over the text, are counted to
// tell whether a longer text's candidates are few.
constexpr size_t kMaxEstimateTrigrams = 8;
// A search inside one conversation: below the first count of candidates it
// reads them directly; from the second on it reads the conversation's
// records with the plain test, which costs no more than the conversation
// is long.
constexpr int64_t kFewSearchCandidates = 2000;
constexpr int64_t kManySearchCandidates = 20000;

bool exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return true;
  storeLog("message index: " + sql.substr(0, 60) + ": " + (error ? error : "failed"));
  sqlite3_free(error);
  return false;
}

// One character as SQLite's UTF-8 reader takes it: a lead byte and every
// continuation byte after it; malformed forms, surrogates and U+FFFE/FFFF
// read as U+FFFD.
uint32_t readChar(const std::string& s, size_t& at) {
  uint32_t c = static_cast<unsigned char>(s[at++]);
  if (c < 0xC0) return c;
  c = c < 0xE0 ? c - 0xC0 : c < 0xF0 ? c - 0xE0 : c < 0xF8 ? c - 0xF0 : c < 0xFC ? c - 0xF8 : c < 0xFE ? c - 0xFC : 0;
  while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) {
    c = (c << 6) + (0x3F & static_cast<unsigned char>(s[at++]));
  }
  if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
  return c;
}

// One character as the trigram tokenizer writes it into its terms.
void writeChar(uint32_t c, std::string& out) {
  auto put = [&out](uint32_t byte) { out.push_back(static_cast<char>(byte & 0xFF)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 + ((c >> 6) & 0x1F));
    put(0x80 + (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 + ((c >> 12) & 0x0F));
    put(0x80 + ((c >> 6) & 0x3F));
    put(0x80 + (c & 0x3F));
  } else {
    put(0xF0 + ((c >> 18) & 0x07));
    put(0x80 + ((c >> 12) & 0x3F));
    put(0x80 + ((c >> 6) & 0x3F));
    put(0x80 + (c & 0x3F));
  }
}

// The characters of a key, each as its encoded bytes.
std::vector<std::string> charsOf(const std::string& key) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < key.size();) {
    size_t start = i++;
    while (i < key.size() && (static_cast<unsigned char>(key[i]) & 0xC0) == 0x80) ++i;
    chars.push_back(key.substr(start, i - start));
  }
  return chars;
}

// The smallest text above every text that begins with the key.
std::string successorOf(std::string key) {
  while (!key.empty() && static_cast<unsigned char>(key.back()) == 0xFF) key.pop_back();
  if (!key.empty()) key.back() = static_cast<char>(static_cast<unsigned char>(key.back()) + 1);
  return key;
}

int64_t countOf(sqlite3* db, const SqlStatement& sql) {
  sqlite3_stmt* stmt = nullptr;
  int64_t n = 0;
  if (sqlite3_prepare_v2(db, sql.text.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      bindValues(stmt, sql.values) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    n = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return n;
}

// How many records the candidates of a short text are at most: the records
// of each term in the range [from, to), added up. A range of more terms
// than are looked at is taken as the limit.
int64_t rangeCount(sqlite3* db, const std::vector<nlohmann::json>& range, int64_t limit) {
  constexpr int64_t kTermsLookedAt = 1000;
  SqlStatement sql{"select count(*), total(doc) from (select doc from conv_records_search_counts "
                   "where term >= ? and term < ? limit ?)",
                   range};
  sql.values.push_back(kTermsLookedAt);
  sqlite3_stmt* stmt = nullptr;
  int64_t records = limit;
  if (sqlite3_prepare_v2(db, sql.text.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      bindValues(stmt, sql.values) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW &&
      sqlite3_column_int64(stmt, 0) < kTermsLookedAt) {
    records = std::min<int64_t>(limit, sqlite3_column_int64(stmt, 1));
  }
  sqlite3_finalize(stmt);
  return records;
}

// The records of the rarest of the terms, no more than the limit.
int64_t fewestOf(sqlite3* db, const std::vector<std::string>& terms, int64_t limit) {
  int64_t fewest = limit;
  for (const std::string& term : terms) {
    fewest = std::min(fewest, countOf(db, {"select doc from conv_records_search_counts where term = ?", {term}}));
    if (fewest == 0) break;
  }
  return fewest;
}

std::string quotedTerm(const std::string& term) {
  std::string out = "\"";
  for (char c : term) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  return out + "\"";
}

}  // namespace

std::string searchKeyOf(const std::string& text) {
  std::string lowered = text.substr(0, text.find('\0'));
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::string key;
  for (size_t at = 0; at < lowered.size();) writeChar(readChar(lowered, at), key);
  return key;
}

bool hasSearchIndex(sqlite3* db) {
  if (!db) return false;
  SqlStatement sql{"select count(*) from sqlite_master where name in ("};
  for (const char* name : kIndexObjects) {
    sql.text += sql.values.empty() ? "?" : ", ?";
    sql.values.push_back(name);
  }
  sql.text += ")";
  sqlite3_stmt* stmt = nullptr;
  int found = 0;
  if (sqlite3_prepare_v2(db, sql.text.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      bindValues(stmt, sql.values) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    found = sqlite3_column_int(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return found == static_cast<int>(std::size(kIndexObjects));
}

bool ensureSearchIndex(sqlite3* db) {
  if (!db) return false;
  if (hasSearchIndex(db)) return true;
  if (!exec(db, "BEGIN IMMEDIATE")) return false;
  const std::string remove = "insert into conv_records_search(conv_records_search, rowid, body) ";
  const std::string add = "insert into conv_records_search(rowid, body) ";
  // The conversation of every indexed record, so that a search over all
  // records counts its hits per conversation without reading the records.
  const std::string keep = "insert or replace into conv_search_convs(id, conv_id) ";
  const std::string drop = "delete from conv_search_convs where id = old.id";
  const std::vector<std::string> steps = {
      // Leftovers of an index that lost a part are built again.
      "drop trigger if exists conv_records_search_ai",
      "drop trigger if exists conv_records_search_ad",
      "drop trigger if exists conv_records_search_au",
      "drop table if exists conv_records_search_terms",
      "drop table if exists conv_records_search_counts",
      "drop table if exists conv_records_search",
      "drop table if exists conv_search_convs",
      // The positions of the trigrams make a text of three characters and
      // more one phrase of them: its records are exactly those that hold it.
      "create virtual table conv_records_search using fts5(body, content='', "
      "tokenize='trigram case_sensitive 1', detail=full, columnsize=0)",
      "create table conv_search_convs(id INTEGER primary key, conv_id TEXT)",
      "create virtual table conv_records_search_terms using fts5vocab(conv_records_search, instance)",
      "create virtual table conv_records_search_counts using fts5vocab(conv_records_search, row)",
      "create trigger conv_records_search_ai after insert on conv_records when " + indexedWhen("new") + " begin " +
          add + "values (new.id, " + indexedBody("new") + "); " + keep + "values (new.id, new.conv_id); end",
      "create trigger conv_records_search_ad after delete on conv_records when " + indexedWhen("old") + " begin " +
          remove + "values ('delete', old.id, " + indexedBody("old") + "); " + drop + "; end",
      "create trigger conv_records_search_au after update of id, msg_type, msg_body, conv_id on conv_records begin " +
          remove + "select 'delete', old.id, " + indexedBody("old") + " where " + indexedWhen("old") + "; " + drop +
          "; " + add + "select new.id, " + indexedBody("new") + " where " + indexedWhen("new") + "; " + keep +
          "select new.id, new.conv_id where " + indexedWhen("new") + "; end",
      add + "select r.id, " + indexedBody("r") + " from conv_records r where " + indexedWhen("r"),
      keep + "select r.id, r.conv_id from conv_records r where " + indexedWhen("r"),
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

TextMatch textMessageMatch(sqlite3* db, const std::string& alias, const std::string& text, bool one_conversation) {
  TextMatch plain;
  plain.text = alias + ".msg_type = 0 and " + alias + ".msg_body like ?" + kLikeEscape;
  plain.values = {containsPattern(text)};
  const std::string key = searchKeyOf(text);
  if (key.empty() || !hasSearchIndex(db)) return plain;
  const std::vector<std::string> chars = charsOf(key);
  SqlStatement candidates;
  // Trigrams of a longer text (their records are counted below).
  std::vector<std::string> terms;
  if (chars.size() < 3) {
    // Every character of a body starts a trigram, so the records that
    // contain a short text are those with a trigram beginning with it.
    candidates = {"select doc from conv_records_search_terms where term >= ? and term < ?", {key, successorOf(key)}};
  } else {
    const size_t windows = chars.size() - 2;
    const size_t used = std::min(windows, kMaxEstimateTrigrams);
    for (size_t k = 0; k < used; ++k) {
      size_t at = used == 1 ? 0 : k * (windows - 1) / (used - 1);
      std::string term = chars[at] + chars[at + 1] + chars[at + 2];
      if (std::find(terms.begin(), terms.end(), term) == terms.end()) terms.push_back(term);
    }
    candidates = {"select rowid from conv_records_search where conv_records_search match ?", {quotedTerm(key)}};
  }
  TextMatch match;
  if (one_conversation) {
    const int64_t estimate = chars.size() < 3 ? rangeCount(db, candidates.values, kManySearchCandidates)
                                              : fewestOf(db, terms, kManySearchCandidates);
    if (estimate >= kManySearchCandidates) return plain;
    match.few_candidates = estimate < kFewSearchCandidates;
  }
  match.text = alias + ".id in (" + candidates.text + ")";
  match.values = candidates.values;
  // The candidates are the records that hold the text, unless the text has
  // the padding character, which the index also finds at every body's end.
  match.exact = key.find('\x01') == std::string::npos;
  if (!match.exact) {
    match.text += " and " + plain.text;
    match.values.insert(match.values.end(), plain.values.begin(), plain.values.end());
  }
  return match;
}

SqlStatement textMessageHits(sqlite3* db, const std::string& text) {
  const std::string key = searchKeyOf(text);
  if (charsOf(key).size() >= 3 && key.find('\x01') == std::string::npos && hasSearchIndex(db)) {
    // The phrase gives each record once: its ids join the conversations
    // directly.
    return {"select r.id, r.conv_id from conv_records_search f, conv_search_convs r where "
            "conv_records_search match ? and r.id = f.rowid",
            {quotedTerm(key)}};
  }
  TextMatch match = textMessageMatch(db, "r", text);
  if (!match.exact) {
    return {"select r.id, r.conv_id from conv_records r where " + match.text, match.values};
  }
  return {"select r.id, r.conv_id from conv_search_convs r where " + match.text, match.values};
}

}  // namespace store
