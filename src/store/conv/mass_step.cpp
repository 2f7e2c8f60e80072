// The mass-message store's instance, its prepared-statement pattern and
// the small readers the other mass files share.
#include <mutex>

#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/records/record_fields.h"
#include "store/store_log.h"

using nlohmann::json;
using store::storeLog;

namespace {

// The connection's own mutex, so that no other store's statement runs
// between a step and the reading of its row id and change count.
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

std::shared_ptr<MassDAO> MassDAO::getDatabase() {
  static std::shared_ptr<MassDAO> shared = [] {
    auto dao = std::make_shared<MassDAO>();
    Orvix::registerConnectionBorrower("MassDAO", [weak = std::weak_ptr<MassDAO>(dao)](sqlite3* db) {
      if (auto d = weak.lock()) d->setDbHandle(db);
    });
    return dao;
  }();
  // A database opened before the first call is borrowed now.
  if (!shared->getDbHandle()) {
    if (sqlite3* open = OrvixDAO::getDatabase()->getDbHandle()) shared->setDbHandle(open);
  }
  return shared;
}

MassDAO::StepResult MassDAO::step(const char* operation, const SqlStatement& sql) {
  StepResult result;
  sqlite3* db = _handle;
  sqlite3_stmt* stmt = nullptr;
  int rc;
  {
    std::lock_guard<std::mutex> lock(add_mutex);
    rc = db ? sqlite3_prepare_v2(db, sql.text.c_str(), -1, &stmt, nullptr) : SQLITE_MISUSE;
    if (rc == SQLITE_OK && stmt) rc = store::bindValues(stmt, sql.values);
  }
  if (rc != SQLITE_OK || !stmt) {
    storeLog(std::string(operation) + ",prepare state is " + std::to_string(rc));
    std::lock_guard<std::mutex> lock(add_mutex);
    sqlite3_finalize(stmt);
    result.code = rc;
    return result;
  }
  result.prepared = true;
  {
    std::lock_guard<std::mutex> lock(add_mutex);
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
  std::lock_guard<std::mutex> lock(add_mutex);
  sqlite3_finalize(stmt);
  return result;
}

int32_t MassDAO::countOf(const SqlStatement& sql) {
  json rows = querySql(sql);
  if (rows.empty() || !rows[0].is_object() || rows[0].empty()) return 0;
  return store::rowInt(rows[0], rows[0].begin().key().c_str());
}

store::MassRecordList MassDAO::recordsOf(const SqlStatement& sql) {
  store::MassRecordList list;
  for (const json& row : querySql(sql)) {
    auto record = std::make_shared<ConvRecord>();
    putDataToConvRecord(row, *record);
    list.push_back(record);
  }
  return list;
}
