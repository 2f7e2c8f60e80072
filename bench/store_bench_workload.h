// The workload of the storage benchmark, shared by the programs that run it
// on the enciphered store, on stock SQLite and on SQLCipher (which exports
// the same symbols as SQLite, so it lives in a program of its own). Each
// store gets the IM schema of the message table, 100,000 message rows
// inserted in transactions of 500, and indexed queries of one
// conversation's latest records. Syncing is off for every store alike, so
// the numbers compare the page paths rather than the disk's flushes; the
// page cache is kept small so queries read pages through the file layer.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace storebench {

constexpr int kRowsPerTransaction = 500;
// 100,000 rows; STORE_BENCH_ROWS picks fewer (whole transactions) for a
// brief run that only shows the programs still work.
inline int rowCount() {
  static const int rows = [] {
    const char* text = std::getenv("STORE_BENCH_ROWS");
    const int asked = text ? std::atoi(text) / kRowsPerTransaction * kRowsPerTransaction : 0;
    return asked > 0 ? asked : 100000;
  }();
  return rows;
}
constexpr int kConversations = 200;
constexpr int kQueryLimit = 50;
constexpr int kCachePages = 64;

// Opens and prepares a connection (keying it, for the enciphered stores).
using Opener = std::function<sqlite3*(const std::string& path)>;

inline void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "bench: %s: %s\n", sql, error ? error : "?");
    sqlite3_free(error);
  }
}

inline void createSchema(sqlite3* db) {
  exec(db, "PRAGMA synchronous=OFF");
  exec(db, "create table if not exists conv_records(id INTEGER primary key, conv_id TEXT, emp_id INTEGER, "
           "msg_type INTEGER, msg_body TEXT, file_name TEXT, file_size TEXT, msg_time TEXT, read_flag INTEGER, "
           "msg_flag INTEGER, send_flag INTEGER, origin_msg_id TEXT, read_notice_flag INTEGER, "
           "is_set_redstate INTEGER, receipt_msg_flag integer)");
  exec(db, "create index if not exists conv_records_index on conv_records(conv_id)");
  exec(db, "create unique index if not exists conv_records_index_2 on conv_records(emp_id, origin_msg_id)");
  exec(db, "create index if not exists conv_records_index_3 on conv_records(conv_id, msg_time)");
}

inline std::string conversationId(int n) { return "g" + std::to_string(100000 + n); }

// Inserts the workload's rows one transaction at a time, so that two
// stores' inserts can take turns (see store_bench's paired figures).
class MessageInserter {
 public:
  explicit MessageInserter(sqlite3* db) : db_(db) {
    sqlite3_prepare_v2(db,
                       "insert into conv_records(conv_id, emp_id, msg_type, msg_body, msg_time, read_flag, msg_flag, "
                       "send_flag, origin_msg_id, read_notice_flag, is_set_redstate, receipt_msg_flag) "
                       "values (?, ?, 0, ?, ?, 1, 1, 1, ?, 0, 0, 0)",
                       -1, &stmt_, nullptr);
  }
  MessageInserter(const MessageInserter&) = delete;
  MessageInserter& operator=(const MessageInserter&) = delete;
  ~MessageInserter() { sqlite3_finalize(stmt_); }

  // The transaction of the rows from `first` (a multiple of the
  // transaction's size) on.
  void insertTransaction(int first) {
    exec(db_, "BEGIN IMMEDIATE TRANSACTION");
    for (int row = first; row < first + kRowsPerTransaction; ++row) {
      std::string conv = conversationId(row % kConversations);
      std::string time = std::to_string(1700000000 + row);
      std::string id = std::to_string(7000000000000000000LL + row);
      sqlite3_bind_text(stmt_, 1, conv.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(stmt_, 2, 1000 + row % 97);
      sqlite3_bind_text(stmt_, 3, body_.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(stmt_, 4, time.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(stmt_, 5, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(stmt_);
      sqlite3_reset(stmt_);
    }
    exec(db_, "COMMIT TRANSACTION");
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::string body_ = "a message of ordinary length, with a few words in it and a link to nothing";
};

inline void insertMessages(sqlite3* db) {
  MessageInserter inserter(db);
  for (int first = 0; first < rowCount(); first += kRowsPerTransaction) inserter.insertTransaction(first);
}

// Reads the latest records of `count` conversations; answers the rows read.
inline long queryConversations(sqlite3* db, int first, int count) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "select * from conv_records where conv_id = ? order by msg_time desc limit ?", -1, &stmt,
                     nullptr);
  long rows = 0;
  for (int i = 0; i < count; ++i) {
    std::string conv = conversationId((first + i * 7) % kConversations);
    sqlite3_bind_text(stmt, 1, conv.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, kQueryLimit);
    while (sqlite3_step(stmt) == SQLITE_ROW) ++rows;
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  return rows;
}

inline std::string benchPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / "orvix-store-bench";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

inline void removeDatabase(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::filesystem::remove(path + "-journal", ec);
}

// The store of every row opened again with the small page cache.
inline sqlite3* reopenQueryDatabase(const Opener& open, const std::string& path) {
  sqlite3* db = open(path);
  exec(db, ("PRAGMA cache_size=" + std::to_string(kCachePages)).c_str());
  return db;
}

// A store of every row, reopened with the small page cache, ready for the
// queries.
inline sqlite3* openQueryDatabase(const Opener& open, const std::string& path) {
  removeDatabase(path);
  sqlite3* db = open(path);
  createSchema(db);
  insertMessages(db);
  sqlite3_close(db);
  return reopenQueryDatabase(open, path);
}

}  // namespace storebench

// Registers the insert and query benchmarks of one store under its label.
#define STORE_BENCH_REGISTER(label, opener)                                                    \
  static void BM_Insert_##label(benchmark::State& state) {                                   \
    std::string path = storebench::benchPath(#label "_insert.db");                           \
    for (auto _ : state) {                                                                    \
      state.PauseTiming();                                                                    \
      storebench::removeDatabase(path);                                                       \
      sqlite3* db = opener(path);                                                             \
      storebench::createSchema(db);                                                           \
      state.ResumeTiming();                                                                   \
      storebench::insertMessages(db);                                                         \
      state.PauseTiming();                                                                    \
      sqlite3_close(db);                                                                      \
      state.ResumeTiming();                                                                   \
    }                                                                                         \
    storebench::removeDatabase(path);                                                         \
    state.SetItemsProcessed(state.iterations() * storebench::rowCount());                     \
  }                                                                                           \
  BENCHMARK(BM_Insert_##label)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5); \
  static void BM_Query_##label(benchmark::State& state) {                                    \
    std::string path = storebench::benchPath(#label "_query.db");                            \
    sqlite3* db = storebench::openQueryDatabase(opener, path);                                \
    int first = 0;                                                                            \
    long rows = 0;                                                                            \
    for (auto _ : state) {                                                                    \
      rows += storebench::queryConversations(db, first, 100);                                 \
      first += 13;                                                                            \
    }                                                                                         \
    benchmark::DoNotOptimize(rows);                                                           \
    sqlite3_close(db);                                                                        \
    storebench::removeDatabase(path);                                                         \
    state.SetItemsProcessed(state.iterations() * 100);                                        \
  }                                                                                           \
  BENCHMARK(BM_Query_##label)->Unit(benchmark::kMicrosecond)->Repetitions(5)
