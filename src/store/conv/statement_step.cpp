#include "store/conv/statement_step.h"

#include <optional>
#include <string>

#include "store/store_log.h"
#include "store/transaction_gate.h"

namespace store {
namespace {

// Holds the connection's own mutex (serialised connections have one), so
// that no other store's statement on the shared connection runs between a
// step and the reading of its row id and change count.
class ConnectionMutex {
 public:
  explicit ConnectionMutex(sqlite3* db) : mutex_(db ? sqlite3_db_mutex(db) : nullptr) {
    if (mutex_) sqlite3_mutex_enter(mutex_);
  }
  ~ConnectionMutex() {
    if (mutex_) sqlite3_mutex_leave(mutex_);
  }
  ConnectionMutex(const ConnectionMutex&) = delete;
  ConnectionMutex& operator=(const ConnectionMutex&) = delete;

 private:
  sqlite3_mutex* mutex_;
};

}  // namespace

StepResult stepStatement(const std::atomic<sqlite3*>& handle, StatementMutex& mutex, const char* operation,
                         const SqlStatement& sql) {
  StepResult result;
  sqlite3_stmt* stmt = nullptr;
  sqlite3* db = handle.load();
  int rc;
  {
    // Not withdrawn and closed between the read of the handle and the prepare.
    std::shared_lock<std::shared_mutex> alive(connectionLife());
    if (handle.load() != db) db = nullptr;
    std::lock_guard<StatementMutex> lock(mutex);
    rc = db ? sqlite3_prepare_v2(db, sql.text.c_str(), -1, &stmt, nullptr) : SQLITE_MISUSE;
    if (rc == SQLITE_OK && stmt) rc = bindValues(stmt, sql.values);
  }
  if (rc != SQLITE_OK || !stmt) {
    storeLog(std::string(operation) + ",prepare state is " + std::to_string(rc));
    std::lock_guard<StatementMutex> lock(mutex);
    sqlite3_finalize(stmt);
    result.code = rc;
    return result;
  }
  result.prepared = true;
  {
    // A write waits for its turn, outside the mutex (see transaction_gate.h).
    std::optional<WriteTurn> turn;
    if (!sqlite3_stmt_readonly(stmt)) turn.emplace(db);
    std::lock_guard<StatementMutex> lock(mutex);
    ConnectionMutex connection(db);
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
      result.changes = sqlite3_changes(db);
      if (result.changes > 0) result.rowid = sqlite3_last_insert_rowid(db);
    } else if (rc != SQLITE_ROW) {
      rc = sqlite3_extended_errcode(db);
    }
  }
  result.code = rc;
  if (rc != SQLITE_DONE && rc != SQLITE_OK) {
    storeLog(std::string(operation) + ",exe state is " + std::to_string(rc));
  }
  std::lock_guard<StatementMutex> lock(mutex);
  sqlite3_finalize(stmt);
  return result;
}

}  // namespace store
