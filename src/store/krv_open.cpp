// Keyed open of an IM database, and the one-time migration of a plain file
// of an older installation into an enciphered one. The plain copy is kept
// beside it as "<path>_decrypt.db" only until the new file has been verified
// (every table's row count matches and the file opens under the key).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "store/codec/codec_vfs.h"
#include "store/codec/page_codec.h"
#include "store/database_key.h"
#include "store/krv_sqlite.h"
#include "store/store_log.h"
#include "store/store_tunables.h"

using store::quoteIdentifier;
using store::storeLog;

namespace {

// Opens a database through the codec VFS, looks at the file's first 16 bytes and then either keys
// the connection or rewrites a plain file as a keyed one. A rewrite moves the plain file aside,
// opens a fresh keyed file under the old path, copies tables and then indexes with copy_table_into
// and runSingle, and compares row counts. The order matters: the file must be closed before it is
// renamed, and the plain copy is deleted only after the checks. Result codes are SQLite's, and a
// handle may still be set when one reports failure, so the caller closes it.
constexpr char kPlainSignature[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                      'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

int keyConnection(sqlite3* db) {
  std::string key = store::databaseKey();
  if (key.empty()) {
    storeLog("no database key in the deployment settings: the database is not opened");
    return SQLITE_AUTH;
  }
  int rc = store::sqlite3_key(db, key.data(), static_cast<int>(key.size()));
  if (rc == SQLITE_OK) {
    // New files get the IM page size; an existing file keeps its own.
    sqlite3_exec(db, "PRAGMA page_size=1024", nullptr, nullptr, nullptr);
  }
  return rc;
}

// Creates the file if it is missing. SQLite can leave a handle in *db even when the open fails, so
// callers close it either way.
int openCodecFile(sqlite3** db, const char* path) { return store::openPlain(db, path); }

// Whether the text is one statement that starts with one of the prefixes.
bool isSingleCreate(const std::string& sql, std::initializer_list<const char*> prefixes) {
  // Only this copy is upper-cased, so the prefixes must be given in capitals. They match character
  // for character: "create index" passes, but two blanks between the words do not.
  std::string upper;
  for (char c : sql) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t start = upper.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return false;
  bool matched = false;
  for (const char* p : prefixes) matched = matched || upper.compare(start, std::strlen(p), p) == 0;
  // sqlite_master keeps its statements without a closing semicolon, which sqlite3_complete
  // requires. An unclosed quote or comment swallows the added one and the text is refused.
  return matched && sqlite3_complete((sql + ";").c_str()) != 0;
}

int runSingle(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, &tail);
  // A second statement is refused before anything is stepped. For "a; b" the tail is " b": strspn
  // counts 1 character, strlen 2, so the result is SQLITE_ERROR.
  if (rc == SQLITE_OK && tail && std::strspn(tail, " \t\r\n;") != std::strlen(tail)) rc = SQLITE_ERROR;
  // Blank text or a lone comment prepares to a null statement with SQLITE_OK, and counts as
  // success.
  if (rc == SQLITE_OK && stmt) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc;
}

struct MasterRow {
  std::string name;
  std::string sql;
};

// The query must select the name first and the statement second. Rows whose sql is NULL, as for
// automatic indexes, are dropped because nothing could be run for them.
std::vector<MasterRow> readMaster(sqlite3* db, const char* query) {
  std::vector<MasterRow> rows;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, query, -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      if (name && sql) rows.push_back({name, sql});
    }
  }
  sqlite3_finalize(stmt);
  return rows;
}

// Answers -1 when the table cannot be counted, which no real count can equal.
long long rowCount(sqlite3* db, const std::string& table) {
  sqlite3_stmt* stmt = nullptr;
  long long count = -1;
  std::string sql = "SELECT count(*) FROM " + quoteIdentifier(table);
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    count = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return count;
}

// Uses a second connection of its own, so the answer does not lean on what the migrating
// connection has in its cache. Counting sqlite_master forces a read of the file, which tests the
// key beyond the result of setting it.
bool opensUnderKey(const char* path) {
  sqlite3* db = nullptr;
  bool ok = openCodecFile(&db, path) == SQLITE_OK && keyConnection(db) == SQLITE_OK &&
            runSingle(db, "SELECT count(*) FROM sqlite_master") == SQLITE_OK;
  sqlite3_close_v2(db);
  return ok;
}

// Copies every table and index of the plain source into the keyed
// destination, then checks the result. Answers whether it verified.
bool migrateInto(sqlite3* source, sqlite3* destination, const char* path) {
  auto tables = readMaster(source, "select tbl_name, sql from sqlite_master where type='table';");
  // The result is not looked at here, because the counts below catch a failed copy of a table with
  // rows: 120 before against 0 after a rollback, or -1 if the table was never created.
  for (const MasterRow& t : tables) copy_table_into(t.name.c_str(), t.sql.c_str(), source, destination);
  // Indexes follow the rows, so each is built once over a filled table instead of being updated by
  // every insert.
  auto indexes = readMaster(
      source, "select name, sql from sqlite_master where type='index' and name not like 'sqlite_%';");
  for (const MasterRow& index : indexes) {
    if (isSingleCreate(index.sql, {"CREATE INDEX", "CREATE UNIQUE INDEX"})) {
      runSingle(destination, index.sql);
    }
  }
  bool verified = true;
  for (const MasterRow& t : tables) {
    // SQLite reserves names with this prefix and refuses a CREATE TABLE for them, so their counts
    // need not agree.
    if (t.name.rfind("sqlite_", 0) == 0) continue;
    long long before = rowCount(source, t.name);
    long long after = rowCount(destination, t.name);
    // If both counts failed they would be equal at -1, hence the separate test of the first.
    if (before < 0 || before != after) {
      storeLog("migration check failed for table " + t.name + ": " + std::to_string(before) +
               " rows before, " + std::to_string(after) + " after");
      verified = false;
    }
  }
  if (verified && !opensUnderKey(path)) {
    storeLog("migration check failed: the new file does not open under the key");
    verified = false;
  }
  return verified;
}

// The result code speaks only of the connection left in *db. It is SQLITE_OK even when the rows
// were not verified, and the log tells the two cases apart.
int migratePlainFile(sqlite3** db, const char* path) {
  sqlite3_close_v2(*db);
  *db = nullptr;
  std::string plain_copy = std::string(path) + "_decrypt.db";
  std::error_code ec;
  // The path must be free before the next open, which then creates a new file there. "im.db"
  // becomes "im.db_decrypt.db".
  std::filesystem::rename(path, plain_copy, ec);
  if (ec) {
    storeLog("migration: cannot move the plain file aside, it stays in use");
    return openCodecFile(db, path);
  }
  int rc = openCodecFile(db, path);
  if (rc == SQLITE_OK) rc = keyConnection(*db);
  if (rc != SQLITE_OK) {
    // The plain file goes back where it was, so that the next open finds
    // it and tries again, instead of starting an empty database beside it.
    sqlite3_close_v2(*db);
    *db = nullptr;
    std::filesystem::remove(path, ec);
    // SQLite would take a journal left under this name for the plain file's own and could play it
    // back into that file.
    std::filesystem::remove(std::string(path) + "-journal", ec);
    // Each of these calls overwrites ec, so the message below reports on this rename alone.
    std::filesystem::rename(plain_copy, path, ec);
    storeLog(ec ? "migration: the new file did not open, and the plain copy could not be moved back"
                : "migration: the new file did not open; the plain file is back in place");
    return rc;
  }
  sqlite3* source = nullptr;
  if (sqlite3_open_v2(plain_copy.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    storeLog("migration: cannot open the plain copy; it is kept");
    sqlite3_close_v2(source);
    return SQLITE_OK;
  }
  bool verified = migrateInto(source, *db, path);
  // Closed before the removal below, since some platforms do not delete a file that is still open.
  sqlite3_close_v2(source);
  if (verified) {
    std::filesystem::remove(plain_copy, ec);
    storeLog(ec ? "migration verified, but the plain copy could not be deleted"
                : "migration verified, plain copy deleted");
  } else {
    storeLog("migration not verified: the plain copy is kept");
  }
  return SQLITE_OK;
}

}  // namespace

int is_plain_sqlite_file(const char* path) {
  if (!path) return 1;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return 1;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  char head[16] = {0};
  size_t got = std::fread(head, 1, sizeof head, f);
  (void)got;  // a shorter file compares as if filled up with zeros
  std::fclose(f);
  // An empty file leaves the buffer all zeros, differs from the signature and answers 1, so a
  // newly created database is keyed from the start. The closing zero byte is compared too, and a
  // file of just the 15 visible characters still matches.
  return std::memcmp(head, kPlainSignature, sizeof head) == 0 ? -1 : 1;
}

int open_keyed_database(sqlite3** db, const char* path) {
  // Tested before anything is opened, so without a key no file is created, no plain file is moved
  // and *db is left untouched.
  if (store::databaseKey().empty()) {
    storeLog("no database key in the deployment settings: the database is not opened");
    return SQLITE_AUTH;
  }
  int rc = openCodecFile(db, path);
  if (rc != SQLITE_OK) return rc;
  switch (is_plain_sqlite_file(path)) {
    case 0:
      return rc;
    case 1:
      sqlite3_close_v2(*db);
      *db = nullptr;
      rc = openCodecFile(db, path);
      if (rc != SQLITE_OK) return rc;
      return keyConnection(*db);
    default:
      return migratePlainFile(db, path);
  }
}

// The table is created outside the transaction, so a failed copy leaves it in place but empty. The
// destination must have no transaction open, or the begin below fails.
int copy_table_into(const char* table, const char* create_sql, sqlite3* source, sqlite3* destination) {
  storeLog(std::string("Dump table: ") + table + " ...");
  if (!isSingleCreate(create_sql, {"CREATE TABLE", "CREATE VIRTUAL TABLE"})) {
    storeLog(std::string("exec [") + create_sql + "] failed, abort!");
    return SQLITE_ERROR;
  }
  int rc = runSingle(destination, create_sql);
  if (rc != SQLITE_OK) {
    storeLog(std::string("exec [") + create_sql + "] failed, abort!");
    return rc;
  }
  sqlite3_stmt* select = nullptr;
  std::string select_sql = "SELECT * FROM " + quoteIdentifier(table) + ";";
  rc = sqlite3_prepare_v2(source, select_sql.c_str(), -1, &select, nullptr);
  if (rc != SQLITE_OK) {
    storeLog("exec [" + select_sql + "] failed, abort!");
    sqlite3_finalize(select);
    return rc;
  }
  int columns = sqlite3_column_count(select);
  if (columns == 0) {
    sqlite3_finalize(select);
    return SQLITE_OK;
  }
  // Columns are named in the order the SELECT returns them, so parameter i + 1 takes column i. For
  // a table t with id and name this gives INSERT INTO "t"("id","name") values (?1,?2);
  std::string insert_sql = "INSERT INTO " + quoteIdentifier(table) + "(";
  std::string params;
  for (int i = 0; i < columns; ++i) {
    if (i) {
      insert_sql += ",";
      params += ",";
    }
    insert_sql += quoteIdentifier(sqlite3_column_name(select, i));
    params += "?" + std::to_string(i + 1);
  }
  insert_sql += ") values (" + params + ");";
  rc = sqlite3_exec(destination, "begin transaction;", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    storeLog("begin transaction; failed!");
    sqlite3_finalize(select);
    return rc;
  }
  sqlite3_stmt* insert = nullptr;
  rc = sqlite3_prepare_v2(destination, insert_sql.c_str(), -1, &insert, nullptr);
  if (rc != SQLITE_OK) storeLog("exec DML [" + insert_sql + "] is failed!");
  int step = SQLITE_DONE;
  while (rc == SQLITE_OK) {
    step = sqlite3_step(select);
    if (step != SQLITE_ROW) break;
    // Values keep their own type (integers, reals, text and blobs alike).
    for (int i = 0; i < columns && rc == SQLITE_OK; ++i) {
      // SQLite allows the value of a result column to be passed on directly only to calls such as
      // this one. Columns count from 0, parameters from 1.
      rc = sqlite3_bind_value(insert, i + 1, sqlite3_column_value(select, i));
      if (rc != SQLITE_OK) storeLog("Bind [" + std::to_string(i) + "] failed, abort!");
    }
    if (rc == SQLITE_OK) {
      int done = sqlite3_step(insert);
      rc = done == SQLITE_DONE ? SQLITE_OK : done;
      // Without the reset, the next row's binds would be refused with SQLITE_MISUSE.
      sqlite3_reset(insert);
    }
  }
  // With rc still SQLITE_OK the loop ended because the SELECT stopped. Any code but SQLITE_DONE is
  // a read failure, and a partial copy must be rolled back rather than committed.
  if (rc == SQLITE_OK && step != SQLITE_DONE) rc = step;
  sqlite3_finalize(insert);
  sqlite3_finalize(select);
  if (rc != SQLITE_OK) {
    // The code may come from either connection, so its general text is logged instead of one
    // connection's last message.
    storeLog(std::string("copy of table ") + table + " failed: " + sqlite3_errstr(rc));
    sqlite3_exec(destination, "rollback transaction;", nullptr, nullptr, nullptr);
    return rc;
  }
  rc = sqlite3_exec(destination, "commit transaction;", nullptr, nullptr, nullptr);
  // A failed commit can leave the transaction open, and the next table's begin would then fail.
  if (rc != SQLITE_OK) sqlite3_exec(destination, "rollback transaction;", nullptr, nullptr, nullptr);
  return rc;
}
