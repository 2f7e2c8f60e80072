#include "store/orvix.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/checked_numbers.h"
#include "platform/clock.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/search_index.h"
#include "store/file_assistant_doa.h"
#include "store/status_dao.h"
#include "store/store_env.h"
#include "store/store_log.h"
#include "store/store_tunables.h"
#include "store/transaction_gate.h"

using store::storeLog;

namespace {

std::mutex& borrowersMutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, std::weak_ptr<KRVSqlite>>& borrowers() {
  static std::map<std::string, std::weak_ptr<KRVSqlite>> b;
  return b;
}

// The order in which the stores receive the connection.
constexpr const char* kLendOrder[] = {
    "ReceiptDAO", "MassDAO",  "PublicServiceDAO", "PermissionDAO", "APPPlatformDOA", "QueryDAO",
    "StatusDAO",  "UserDataDAO", "OrvixDAO",      "FileAssistantDOA", "RobotDAO"};

bool isNumericId(const std::string& id) {
  return !id.empty() && id.size() <= 10 &&
         std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string errorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "no database"; }

}  // namespace

Orvix::~Orvix() { setLastUserId(""); }

std::shared_ptr<Orvix> Orvix::getDatabase() { return OrvixDAO::getDatabase(); }

void Orvix::registerConnectionBorrower(const std::string& class_name, std::weak_ptr<KRVSqlite> store) {
  std::lock_guard<std::mutex> lock(borrowersMutex());
  borrowers()[class_name] = std::move(store);
}

std::string Orvix::lastUserId() const {
  std::lock_guard<std::mutex> lock(last_user_mutex_);
  return last_user_id_;
}

void Orvix::setLastUserId(const std::string& user_id) {
  std::lock_guard<std::mutex> lock(last_user_mutex_);
  last_user_id_ = user_id;
}

void Orvix::initDatabase(const std::string& user_id) {
  std::string owner = store::session().currentUserId();
  if (owner.empty()) owner = user_id;
  // The id names a folder: only a decimal user id may.
  if (!isNumericId(owner) || !isNumericId(user_id)) {
    storeLog("initDatabase: refused user id that is not a decimal number");
    return;
  }
  std::string path = store::imDatabasePath(owner).string();
  storeLog("dbPath is " + path);
  std::string last = lastUserId();
  if (!_handle) {
    takeOwnedHandle(openSqliteDatabaseAtPath(path));
  } else if (!last.empty() && platform::integerInText<int64_t>(last) != platform::integerInText<int64_t>(user_id)) {
    closeSqliteDatabase();
    takeOwnedHandle(openSqliteDatabaseAtPath(path));
  }
  if (!_handle) {
    // Every store answers NO or empty; the user is not taken as open, so
    // the next login tries the file again.
    storeLog("initDatabase: could not open " + path);
    setLastUserId("");
    lendConnection(nullptr);
    return;
  }
  setLastUserId(user_id);
  lendConnection(_handle);

  // One transaction around the whole schema, so creating it costs one sync
  // (a failing statement inside, such as an existing column, rolls back
  // alone).
  store::WriteTurn schema_turn(_handle.load());
  bool grouped = _handle && sqlite3_exec(_handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  creatOrgAndConvTable();
  StatusDAO::getDatabase()->createTable();
  createUserDataTables();
  createRobotTable();
  creatAPPPlatformTables();
  createPSTable();
  createReceiptTable();
  createMassTable();
  createAdvanceQueryTable();
  creatFileAssistantTables();
  createIndexs();
  addTormiColumns();
  createPermissionTables();
  if (grouped && sqlite3_exec(_handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    storeLog("initDatabase: schema commit failed: " + errorText(_handle));
    sqlite3_exec(_handle, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // Once per database: the message index over the records already stored.
  if (_handle) store::ensureSearchIndex(_handle);
}

void Orvix::lendConnection(sqlite3* handle, sqlite3* only_from) {
  std::map<std::string, std::weak_ptr<KRVSqlite>> registered;
  {
    std::lock_guard<std::mutex> lock(borrowersMutex());
    registered = borrowers();
  }
  auto lend = [&](KRVSqlite& store) {
    if (only_from == nullptr || store.getDbHandle() == only_from) store.setDbHandle(handle);
  };
  for (const char* name : kLendOrder) {
    std::string n = name;
    if (n == "StatusDAO") {
      lend(*StatusDAO::getDatabase());
    } else if (n == "OrvixDAO") {
      // The main database object, unless it is the one lending.
      auto main_db = OrvixDAO::getDatabase();
      if (main_db.get() != this) lend(*main_db);
    } else if (n == "FileAssistantDOA") {
      lend(*FileAssistantDOA::getDatabase());
    } else if (auto it = registered.find(n); it != registered.end()) {
      if (auto store = it->second.lock()) lend(*store);
    }
  }
}

void Orvix::closeSqliteDatabase() {
  // The borrowers let go first, so none picks the connection up once it is
  // freed; a statement already running keeps it until it finalizes.
  sqlite3* closing = getDbHandle();
  if (closing && ownsDbHandle()) {
    // Withdrawn from every store while none prepares on it.
    std::lock_guard<std::shared_mutex> life(store::connectionLife());
    lendConnection(nullptr, closing);
  }
  KRVSqlite::closeSqliteDatabase();
}

void Orvix::runSchema(std::initializer_list<const char*> statements) {
  for (const char* sql : statements) operateSqlDatabaseToResult(sql, _handle, nullptr);
}

bool Orvix::beginTransaction() {
  platform::Clock& clock = platform::Clock::current();
  const auto interval = std::chrono::seconds(store::kBeginRetryIntervalSeconds);
  const auto deadline = clock.now() + std::chrono::seconds(store::kBeginRetryLimitSeconds);
  for (int attempt = 1;; ++attempt) {
    int rc;
    std::string error;
    const uint64_t ended = store::transactionsEnded();
    // Another thread's transaction on the connection is waited for here,
    // so this one never takes in its statements (nor it in this one's).
    sqlite3* db = _handle.load();
    const bool turn = store::tryEnterWriteTurn(db);
    if (!turn) {
      rc = SQLITE_LOCKED;
      error = "another thread's transaction or write is open on the connection";
    } else {
      // Not withdrawn and closed since the handle was read.
      std::shared_lock<std::shared_mutex> alive(store::connectionLife());
      std::lock_guard<store::StatementMutex> lock(add_mutex);
      const bool lent = db && _handle.load() == db;
      rc = lent ? sqlite3_exec(db, "BEGIN IMMEDIATE TRANSACTION", nullptr, nullptr, nullptr) : SQLITE_MISUSE;
      if (rc != SQLITE_OK) error = lent ? errorText(db) : "the connection was withdrawn";
    }
    if (rc == SQLITE_OK) {
      transaction_db_ = db;
      ++transactions_begun_;
      storeLog("开启事务成功" + std::to_string(attempt));
      return true;
    }
    if (turn) store::leaveWriteTurn(db);
    storeLog("BEGIN IMMEDIATE TRANSACTION failed: " + error);
    // Waiting helps a busy file or another store's open transaction; an I/O
    // error or a damaged file fails at once.
    int primary = rc & 0xFF;
    bool worth_waiting = primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_ERROR;
    if (!_handle || !worth_waiting || clock.now() + interval > deadline) {
      storeLog("beginTransaction gave up after " + std::to_string(attempt) + " attempts");
      return false;
    }
    // The usual cause is another thread's transaction on this connection:
    // its end, or the turn coming free, wakes the pause.
    if (turn) {
      store::pauseBeforeBeginRetry(ended, interval);
    } else {
      store::pauseForWriteTurn(db, ended, interval);
    }
    storeLog("休眠后重试" + std::to_string(attempt));
  }
}

bool Orvix::commitTransaction() {
  bool committed = false;
  bool withdrawn = false;
  {
    // Not withdrawn and closed while the commit runs.
    std::shared_lock<std::shared_mutex> alive(store::connectionLife());
    std::lock_guard<store::StatementMutex> lock(add_mutex);
    withdrawn = !_handle;
    if (!withdrawn) {
      committed = sqlite3_exec(_handle, "COMMIT TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK;
      if (!committed) {
        storeLog("COMMIT TRANSACTION failed: " + errorText(_handle));
        if (!sqlite3_get_autocommit(_handle) &&
            sqlite3_exec(_handle, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr) != SQLITE_OK) {
          storeLog("ROLLBACK TRANSACTION failed: " + errorText(_handle));
        }
      }
    }
  }
  // Outside every lock: what waited for the turn's end runs now.
  store::endTransactionTurn(transaction_db_.exchange(nullptr));
  if (withdrawn) return false;
  store::noteTransactionEnded();
  return committed;
}

void Orvix::rollbackTransaction() {
  {
    std::shared_lock<std::shared_mutex> alive(store::connectionLife());
    std::lock_guard<store::StatementMutex> lock(add_mutex);
    if (_handle && sqlite3_exec(_handle, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr) != SQLITE_OK) {
      storeLog("ROLLBACK TRANSACTION failed: " + errorText(_handle));
    }
  }
  store::endTransactionTurn(transaction_db_.exchange(nullptr));
  store::noteTransactionEnded();
}

Orvix::TransactionScope::TransactionScope(Orvix& store) : store_(store), begun_(store.beginTransaction()) {
  // Read while this thread holds the turn: no other begin can come between.
  if (begun_) serial_ = store_.transactions_begun_.load();
}

Orvix::TransactionScope::~TransactionScope() {
  if (!begun_) return;
  sqlite3* db = store_.transaction_db_.load();
  if (!db || store_.transactions_begun_.load() != serial_ || !store::holdsWriteTurn(db)) return;
  storeLog("事务未提交，回滚");
  store_.rollbackTransaction();
}

nlohmann::json Orvix::querySql(const SqlStatement& sql) {
  nlohmann::json rows = nlohmann::json::array();
  if (!operateSqlDatabaseToResult(sql, _handle, &rows)) return nlohmann::json::array();
  return rows;
}
