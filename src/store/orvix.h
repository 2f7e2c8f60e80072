// The root of every IM store: opens the per-user IM database
// "orvix.sqlite", lends its one connection to the shared instance of every
// store, creates every table, index and later-added column, and offers the
// transaction and query operations all stores use.
//
// Transactions: "BEGIN IMMEDIATE TRANSACTION" is tried again once a second
// while it fails (another store's transaction open on the shared
// connection, a locked file) and given up after kBeginRetryLimitSeconds. A
// commit that fails rolls the transaction back, so none stays open.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "store/krv_sqlite.h"

class Orvix : public KRVSqlite {
 public:
  Orvix() = default;
  ~Orvix() override;

  // The main database object (OrvixDAO), which opens the database.
  static std::shared_ptr<Orvix> getDatabase();

  // Opens (or reopens, for another user) the file and creates the schema.
  void initDatabase(const std::string& user_id);

  void creatOrgAndConvTable();
  void createAdvanceQueryTable();
  void createIndexs();
  void addTormiColumns();
  void createMassTable();
  void createReceiptTable();
  void createPSTable();
  void creatFileAssistantTables();
  void creatAPPPlatformTables();
  // Tables whose stores come later; their createTable runs these.
  void createStatusTable();      // StatusDAO
  void createUserDataTables();   // UserDataDAO: common contacts
  void createRobotTable();       // RobotDAO
  void createPermissionTables(); // PermissionDAO: black and white lists

  bool beginTransaction();
  bool commitTransaction();
  void rollbackTransaction();

  // Begins a transaction for one scope. One that is still open when the
  // scope is left without commitTransaction or rollbackTransaction (an
  // exception, an early return) is rolled back there, so the write turn is
  // always given back and the connection's other writers never wait for
  // good.
  class TransactionScope {
   public:
    explicit TransactionScope(Orvix& store);
    ~TransactionScope();
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;
    bool begun() const { return begun_; }

   private:
    Orvix& store_;
    bool begun_;
    uint64_t serial_ = 0;
  };

  // Every row of a query; empty when it fails.
  nlohmann::json querySql(const SqlStatement& sql);

  std::string lastUserId() const;
  void setLastUserId(const std::string& user_id);

  // Closes the database; every store that borrowed this connection lets
  // it go too, so none runs a statement on a freed connection until the
  // next initDatabase lends the new one (they answer NO or empty meanwhile).
  void closeSqliteDatabase() override;

  // The stores that borrow the connection register here, by class name;
  // initDatabase lends it to them in the fixed order.
  static void registerConnectionBorrower(const std::string& class_name, std::weak_ptr<KRVSqlite> store);

 protected:
  // Runs each statement once, ignoring its result (existing tables and
  // columns).
  void runSchema(std::initializer_list<const char*> statements);

 private:
  // Hands `handle` to every borrowing store; with `only_from` set, only to
  // the stores that hold that connection now.
  void lendConnection(sqlite3* handle, sqlite3* only_from = nullptr);

  // The connection this store's open transaction began on (it holds the
  // write turn there until the commit or rollback).
  std::atomic<sqlite3*> transaction_db_{nullptr};
  // Counts the transactions begun by this store (a scope ends only its own).
  std::atomic<uint64_t> transactions_begun_{0};
  mutable std::mutex last_user_mutex_;
  std::string last_user_id_;
};
