// Transactions on a shared IM connection.
//
// A transaction belongs to the thread that began it. Until its commit or
// rollback, a write of any other thread on the same connection waits for
// its turn here instead of running inside that transaction (where a
// rollback would undo it after its caller had taken it as stored). Reads
// take no turn: they run between the transaction's statements and never
// wait for a whole batch.
//
// A store whose "BEGIN IMMEDIATE TRANSACTION" failed because another
// process holds the file waits for a transaction to end, not for a whole
// pause. Every commit and rollback on the connection is announced here.
//
// Lock order: the write turn first, then a store's statement mutex, then
// SQLite's connection mutex. A turn is never waited for under either.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

struct sqlite3;

namespace store {

// How many transactions have ended so far (read before a begin attempt).
uint64_t transactionsEnded();

// Announces a commit or rollback to the stores that wait to begin.
void noteTransactionEnded();

// Sleeps one pause on the current clock between two begin attempts; ends
// early once a transaction has ended after `seen` was read.
void pauseBeforeBeginRetry(uint64_t seen, std::chrono::seconds pause);

// Takes the calling thread's write turn on `db` (null: nothing), waiting in
// order of arrival while another thread holds it. A thread that holds the
// turn takes it again at once; each enter is matched by one leave.
void enterWriteTurn(sqlite3* db);
void leaveWriteTurn(sqlite3* db);

// Takes the turn only when nobody holds it or waits for it (or the calling
// thread holds it already).
bool tryEnterWriteTurn(sqlite3* db);

// A transaction's begin waits for the turn in pauses on the current clock,
// so that it can give up: sleeps up to `pause`, ending early once the turn
// on `db` is free or a transaction has ended after `seen` was read.
void pauseForWriteTurn(sqlite3* db, uint64_t seen, std::chrono::seconds pause);

// Gives back the turn a transaction's begin took: the calling thread's, or,
// when another thread began it and this one ends it, that thread's.
void endTransactionTurn(sqlite3* db);

// Runs `fn` once the calling thread gives back the write turn it holds (on
// any connection), or at once when it holds none. A post that waits for the
// main thread goes through here: the main thread may itself be waiting for
// that turn to write.
void afterWriteTurn(std::function<void()> fn);

// Whether the calling thread holds the turn on `db`.
bool holdsWriteTurn(sqlite3* db);

// How many threads wait for a turn on `db` (for the tests).
size_t writeTurnWaiters(sqlite3* db);

// The turn for one scope.
class WriteTurn {
 public:
  explicit WriteTurn(sqlite3* db) : db_(db) { enterWriteTurn(db_); }
  ~WriteTurn() { leaveWriteTurn(db_); }
  WriteTurn(const WriteTurn&) = delete;
  WriteTurn& operator=(const WriteTurn&) = delete;

 private:
  sqlite3* db_;
};

// A long batch calls batchPause between its statements, inside its
// transaction and outside every mutex. Tests install a pause there to hold
// a batch open; none is installed otherwise.
using BatchPause = std::function<void(const char* batch, size_t statementsDone)>;
void setBatchPauseForTesting(BatchPause pause);
void batchPause(const char* batch, size_t statementsDone);

}  // namespace store
