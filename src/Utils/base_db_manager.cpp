/*
 * Builds SQL for one table from JSON rows and conditions and runs it on an SQLite file. The
 * builders use only keys that are columns of the table, quote them as identifiers and put each
 * value behind a "?" in DBQuery::values, in the order of the marks. The query methods then pass
 * the DBQuery through prepare, which binds those values. The database has to be open before a
 * query is built, not just before it runs, because the builders read the column names over the
 * same connection.
 */
#include "Utils/base_db_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sqlite3.h>

#include "platform/console_log.h"
#include "platform/checked_numbers.h"

namespace {

// A number keeps its value: a whole number binds as a 64-bit integer (not
// cut to 32 bits, which would match or store a different number) and a
// fraction as a real; anything else binds as its text.
bool bindValue(sqlite3_stmt* stmt, int index, const nlohmann::json& v) {
  if (v.is_null()) return sqlite3_bind_null(stmt, index) == SQLITE_OK;
  // A whole number past the signed 64-bit range binds as its decimal text,
  // which keeps every digit, rather than wrapping to a negative number.
  if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
    // 9223372036854775808, one past the signed maximum, takes this path. SQLITE_TRANSIENT makes
    // SQLite copy the text, which is needed because digits is gone before the statement is
    // stepped.
    const std::string digits = std::to_string(v.get<uint64_t>());
    return sqlite3_bind_text(stmt, index, digits.data(), static_cast<int>(digits.size()), SQLITE_TRANSIENT) == SQLITE_OK;
  }
  // This test is also true for unsigned numbers, so the range check has to come before it.
  if (v.is_number_integer()) return sqlite3_bind_int64(stmt, index, v.get<int64_t>()) == SQLITE_OK;
  if (v.is_number_float()) return sqlite3_bind_double(stmt, index, v.get<double>()) == SQLITE_OK;
  if (v.is_boolean()) return sqlite3_bind_int64(stmt, index, v.get<bool>() ? 1 : 0) == SQLITE_OK;
  // Bytes (a BLOB column as read) go back as a BLOB, so a row read and
  // written again keeps them.
  if (v.is_binary()) {
    const auto& bytes = v.get_binary();
    return sqlite3_bind_blob64(stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
  }
  // Arrays and objects are stored as their JSON text.
  const std::string text = v.is_string() ? v.get<std::string>() : platform::dumpReplacing(v);
  return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Finalizes the statement on every way out, early returns included; finalizing null does nothing.
// It must not be copied, or one statement would be finalized twice.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

bool prepare(sqlite3* db, const DBQuery& query, Statement& out) {
  // The builders return an empty query when they have nothing to do, and it fails here without
  // reaching SQLite.
  if (!db || query.sql.empty()) return false;
  if (sqlite3_prepare_v2(db, query.sql.c_str(), -1, &out.stmt, nullptr) != SQLITE_OK) {
    platform::Console::log(std::string("table store: cannot prepare: ") + sqlite3_errmsg(db));
    return false;
  }
  // SQLite reads an unbound parameter as NULL, so a count that does not match is refused instead
  // of run with gaps.
  if (sqlite3_bind_parameter_count(out.stmt) != static_cast<int>(query.values.size())) return false;
  for (size_t i = 0; i < query.values.size(); ++i) {
    // Parameters count from 1, so values[0] goes to index 1.
    if (!bindValue(out.stmt, static_cast<int>(i + 1), query.values[i])) return false;
  }
  return true;
}

bool run(sqlite3* db, const DBQuery& query) {
  Statement s;
  if (!prepare(db, query, s)) return false;
  int rc;
  // Rows are stepped over and dropped; only SQLITE_DONE counts as success, so a broken constraint
  // gives false.
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE;
}

}  // namespace

BaseDBManager::~BaseDBManager() { sqlite3_close(db_); }

bool BaseDBManager::openDatabaseInFolder(const std::filesystem::path& folder) {
  // Once open, a further call returns true without looking at its folder; with no database name
  // and nothing open it returns false.
  if (db_ || databaseName().empty()) return db_ != nullptr;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = (folder / databaseName()).string();
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it has to be closed. Setting
    // db_ back to null lets a later call try again.
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  return true;
}

// Doubles each inner quote, as SQL identifiers need: a"b becomes "a""b".
std::string BaseDBManager::quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A query that cannot be prepared gives an empty array, just like one without matches, and an
// error while stepping ends the rows early; the caller cannot tell these apart.
nlohmann::json BaseDBManager::querySelect(const DBQuery& query) {
  nlohmann::json rows = nlohmann::json::array();
  Statement s;
  if (!prepare(db_, query, s)) return rows;
  while (sqlite3_step(s.stmt) == SQLITE_ROW) {
    nlohmann::json row = nlohmann::json::object();
    for (int c = 0; c < sqlite3_column_count(s.stmt); ++c) {
      // Columns are keyed by name, so of two with the same name in one result the later one stays.
      const std::string name = sqlite3_column_name(s.stmt, c);
      switch (sqlite3_column_type(s.stmt, c)) {
        case SQLITE_INTEGER:
          row[name] = static_cast<int64_t>(sqlite3_column_int64(s.stmt, c));
          break;
        case SQLITE_FLOAT:
          row[name] = sqlite3_column_double(s.stmt, c);
          break;
        case SQLITE_TEXT:
          // The length comes from SQLite, so a text with a zero byte inside is not cut there.
          row[name] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, c)),
                                  static_cast<size_t>(sqlite3_column_bytes(s.stmt, c)));
          break;
        case SQLITE_BLOB: {
          const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(s.stmt, c));
          const auto size = static_cast<size_t>(sqlite3_column_bytes(s.stmt, c));
          // SQLite returns null for a BLOB of zero length, which becomes an empty binary value,
          // not a JSON null.
          row[name] = nlohmann::json::binary(bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>{});
          break;
        }
        default:
          row[name] = nullptr;  // every column has its entry, an empty one too
          break;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

bool BaseDBManager::queryUpdate(const DBQuery& query) { return run(db_, query); }

// All or nothing: the first query that fails undoes those before it. BEGIN fails inside an open
// transaction, so batches cannot be nested. An empty list commits nothing and returns true.
bool BaseDBManager::queryUpdates(const std::vector<DBQuery>& queries) {
  if (!db_ || sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  for (const DBQuery& q : queries) {
    if (!run(db_, q)) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  // A commit that failed (the file busy or locked) leaves the transaction
  // open; it is rolled back, so the next batch can begin its own.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

std::vector<std::string> BaseDBManager::getColumnNames() {
  std::vector<std::string> names;
  if (tableName().empty()) return names;
  for (const auto& row : querySelect({"PRAGMA table_info(" + quoted(tableName()) + ")", {}})) {
    auto it = row.find("name");
    if (it == row.end() || !it->is_string()) continue;
    std::string name = it->get<std::string>();
    // The builders compare keys with these names exactly, so keys have to be in lower case even
    // where the table was created with capitals; SQLite itself ignores that difference.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    names.push_back(name);
  }
  return names;
}

// Numbers and texts compare with "=", a filled array with LIKE for each pattern. {"id": 5,
// "title": ["%a%", "b%"]} gives WHERE "id" = ? AND ("title" LIKE ? OR "title" LIKE ?), with 5,
// "%a%" and "b%" appended to values. Keys that are no column are left out; with none left the
// clause is empty and the statement covers the whole table.
std::string BaseDBManager::whereClause(const nlohmann::json& conditions, std::vector<nlohmann::json>& values) {
  if (!conditions.is_object()) return {};
  const std::vector<std::string> columns = getColumnNames();
  std::vector<std::string> parts;
  for (const auto& [key, value] : conditions.items()) {
    if (std::find(columns.begin(), columns.end(), key) == columns.end()) continue;
    if (value.is_number()) {
      parts.push_back(quoted(key) + " = ?");
      values.push_back(value);
    } else if (value.is_array() && !value.empty()) {
      std::string any;
      for (const auto& pattern : value) {
        any += std::string(any.empty() ? "" : " OR ") + quoted(key) + " LIKE ?";
        values.push_back(pattern.is_string() ? pattern.get<std::string>() : platform::dumpReplacing(pattern));
      }
      // AND binds tighter than OR, so without the brackets a later pattern would match rows that
      // fail the other conditions.
      parts.push_back(value.size() > 1 ? "(" + any + ")" : any);
    } else {
      parts.push_back(quoted(key) + " = ?");
      values.push_back(value.is_string() ? value.get<std::string>() : platform::dumpReplacing(value));
    }
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? " WHERE " : " AND ") + p;
  return out;
}

DBQuery BaseDBManager::getSelectAllQueryWithAttribute(const nlohmann::json& conditions) {
  DBQuery q;
  if (tableName().empty()) return q;
  q.sql = "SELECT * FROM " + quoted(tableName()) + whereClause(conditions, q.values);
  return q;
}

DBQuery BaseDBManager::getDeleteQueryWithArribute(const nlohmann::json& conditions) {
  DBQuery q;
  if (tableName().empty()) return q;
  q.sql = "DELETE FROM " + quoted(tableName()) + whereClause(conditions, q.values);
  return q;
}

DBQuery BaseDBManager::getInsertQueryWithdata(const nlohmann::json& row) {
  DBQuery q;
  if (tableName().empty() || !row.is_object()) return q;
  const std::vector<std::string> columns = getColumnNames();
  std::string names, marks;
  // Names, marks and values grow together, one of each per known column. With only "id" in the
  // table, {"id": 1, "x": 2} becomes ("id") VALUES (?) with the value 1.
  for (const auto& [key, value] : row.items()) {
    if (std::find(columns.begin(), columns.end(), key) == columns.end()) continue;
    names += (names.empty() ? "" : ", ") + quoted(key);
    marks += marks.empty() ? "?" : ", ?";
    q.values.push_back(value);
  }
  if (names.empty()) return {};
  q.sql = "INSERT INTO " + quoted(tableName()) + " (" + names + ") VALUES (" + marks + ")";
  return q;
}

DBQuery BaseDBManager::getUpdateQueryWithDataAttribute(const nlohmann::json& row, const nlohmann::json& conditions) {
  DBQuery q;
  if (tableName().empty() || !row.is_object() || row.empty()) return q;
  const std::vector<std::string> columns = getColumnNames();
  std::string sets;
  for (const auto& [key, value] : row.items()) {
    if (std::find(columns.begin(), columns.end(), key) == columns.end()) continue;
    sets += (sets.empty() ? "" : ", ") + quoted(key) + " = ?";
    // Pushed unchanged, so bindValue picks the type and a null is stored as NULL.
    q.values.push_back(value);
  }
  if (sets.empty()) return {};
  // The SET values are already in place when whereClause appends its own, matching the marks:
  // {"name": "b"} for {"id": 5} binds "b", then 5.
  q.sql = "UPDATE " + quoted(tableName()) + " SET " + sets + whereClause(conditions, q.values);
  return q;
}
