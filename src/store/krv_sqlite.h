// The base class of every IM store: one SQLite connection, opened through the
// page codec (migrating a plain file of an older installation on its first
// open), single statements with bound values, rows as dictionaries, and the
// insert / replace / update statement builders.
//
// Row dictionary: column name -> value. INTEGER comes back as a 32-bit
// number (the low 32 bits), REAL as a single-precision number, TEXT as a
// string; NULL and BLOB columns have no key. 64-bit ids are therefore kept
// as decimal text.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "store/statement_mutex.h"

// A statement text with one placeholder per value, and the values to bind
// in order (null, integer, real or text).
struct SqlStatement {
  std::string text;
  std::vector<nlohmann::json> values;

  SqlStatement() = default;
  SqlStatement(std::string t, std::vector<nlohmann::json> v = {})  // NOLINT: implicit from text
      : text(std::move(t)), values(std::move(v)) {}
  SqlStatement(const char* t) : text(t) {}  // NOLINT
};

namespace store {
class StatementRow;
}

class KRVSqlite {
 public:
  KRVSqlite() = default;
  virtual ~KRVSqlite();
  KRVSqlite(const KRVSqlite&) = delete;
  KRVSqlite& operator=(const KRVSqlite&) = delete;

  bool isSqliteDatabasePath(const std::string& path) const;
  bool createFolderForPath(const std::string& path) const;
  // The connection, or null. The caller keeps it in _handle.
  sqlite3* openSqliteDatabaseAtPath(const std::string& path);
  sqlite3* openSqliteDatabaseWithPathAndNeedEncrypt(const std::string& path, bool need_encrypt);
  // Closes a connection this store opened. A borrowed one only lets go: it
  // belongs to the store that opened it, and the other borrowers go on.
  virtual void closeSqliteDatabase();

  // Runs one statement. With a result array every row is appended to it as
  // a row dictionary. YES only when the statement ran to its end (a query
  // whose steps fail answers NO, keeping the rows read before).
  bool operateSqlDatabaseToResult(const SqlStatement& sql, sqlite3* db, nlohmann::json* result);
  // Steps to the end, appending a row dictionary per row; answers the last
  // step's result code.
  int packageStatementToArray(sqlite3_stmt* stmt, nlohmann::json& array);
  // Runs one query on this store's connection and hands each row to `each`
  // as it is stepped, read in place (StatementRow) rather than made into a
  // dictionary: for queries of many wide rows. `each` runs under the
  // statement mutex and runs no statement of its own. Answers as
  // operateSqlDatabaseToResult does with a result array.
  bool forEachRow(const SqlStatement& sql, const std::function<void(const store::StatementRow&)>& each);

  SqlStatement insertTableNewInfoKeys(const std::string& table, const nlohmann::json& info,
                                      const std::vector<std::string>& keys) const;
  SqlStatement replaceIntoTableNewInfoKeys(const std::string& table, const nlohmann::json& info,
                                           const std::vector<std::string>& keys) const;
  // Sets each key after the first whose new value is present and differs
  // (by text form) from the old, on the row whose first key equals the old
  // value. Nothing changed: no statement.
  std::optional<SqlStatement> updateTableOldInfoNewInfoKeys(
      const std::string& table, const nlohmann::json& old_info, const nlohmann::json& new_info,
      const std::vector<std::string>& keys) const;
  // Appends one value to a values list: a bound placeholder, or NULL.
  void appendSqlContent(SqlStatement& sql, const nlohmann::json* value) const;

  sqlite3* getDbHandle() const { return _handle; }
  // Borrows a connection: no open, no close, no ownership.
  void setDbHandle(sqlite3* handle) {
    _handle = handle;
    owns_handle_ = false;
  }

 protected:
  // Keeps a connection this store opened; it closes it.
  void takeOwnedHandle(sqlite3* handle) {
    _handle = handle;
    owns_handle_ = handle != nullptr;
  }
  bool ownsDbHandle() const { return owns_handle_; }

  // Read by the stores' statements on any thread while the owner's open or
  // close lends or withdraws it.
  std::atomic<sqlite3*> _handle{nullptr};
  store::StatementMutex add_mutex;

 private:
  bool owns_handle_ = false;
};

// 0 when the connection is open and keyed, else the failing result code.
int open_keyed_database(sqlite3** db, const char* path);
// -1 a plain SQLite file; 1 not plain, or missing; 0 exists but unreadable.
int is_plain_sqlite_file(const char* path);
// Copies one table (created from its statement) from source to destination.
int copy_table_into(const char* table, const char* create_sql, sqlite3* source, sqlite3* destination);

namespace store {

// Held shared while a store prepares on its connection and exclusively
// while an owner withdraws and closes one: a prepared statement keeps its
// connection alive after a close, but a prepare on a freed one would not.
std::shared_mutex& connectionLife();

// One row as a row dictionary.
nlohmann::json rowDictionary(sqlite3_stmt* stmt);

// The current row of a stepped statement, read by column name with the
// values its row dictionary would hold: rowText and rowInt below answer
// what record_fields' rowText and rowInt answer on rowDictionary(stmt).
// The column names are looked up once, for every row of the statement.
class StatementRow {
 public:
  explicit StatementRow(sqlite3_stmt* stmt);
  // Whether the dictionary would hold the key (a column of that name that
  // is neither NULL nor a BLOB).
  bool contains(const char* name) const {
    int type;
    return column(name, &type) >= 0;
  }
  std::string text(const char* name) const;
  int32_t integer(const char* name, int32_t fallback = 0) const;

 private:
  struct Lookup {
    const char* asked;  // the caller's text, usually a literal asked for on every row
    std::string_view name;
    int last;           // the last column of that name, or -1
    bool repeated;      // whether an earlier column shares the name
  };
  // The column the dictionary's key would come from (of columns that share
  // a name, the last with a value) and its type, or -1.
  int column(const char* name, int* type) const;
  const Lookup& lookup(const char* name) const;

  sqlite3_stmt* stmt_;
  std::vector<std::pair<std::string_view, int>> names_;  // sorted by name, then column
  // The names asked for, in the order first asked: a row is read field by
  // field in the same order every time, so the next lookup is tried first.
  mutable std::vector<Lookup> asked_;
  mutable size_t next_ = 0;
};

inline std::string rowText(const StatementRow& row, const char* key) { return row.text(key); }
inline int32_t rowInt(const StatementRow& row, const char* key, int32_t fallback = 0) {
  return row.integer(key, fallback);
}
// Binds the values in order; the first failing result code, or SQLITE_OK.
int bindValues(sqlite3_stmt* stmt, const std::vector<nlohmann::json>& values);
// "name" with embedded quotes doubled.
std::string quoteIdentifier(const std::string& name);
// The text form used to compare old and new values.
std::string textForm(const nlohmann::json& value);
// Opens with the codec layer and no key (the plain case of the wrapper).
int openPlain(sqlite3** db, const char* path);

}  // namespace store
