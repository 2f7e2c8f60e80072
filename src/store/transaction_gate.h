// Transactions on the shared IM connection: a store whose
// "BEGIN IMMEDIATE TRANSACTION" failed because another store's
// transaction is open waits for that one to end, not for a whole pause.
// Every commit and rollback on the connection is announced here.
#pragma once

#include <chrono>
#include <cstdint>

namespace store {

// How many transactions have ended so far (read before a begin attempt).
uint64_t transactionsEnded();

// Announces a commit or rollback to the stores that wait to begin.
void noteTransactionEnded();

// Sleeps one pause on the current clock between two begin attempts; ends
// early once a transaction has ended after `seen` was read.
void pauseBeforeBeginRetry(uint64_t seen, std::chrono::seconds pause);

}  // namespace store
