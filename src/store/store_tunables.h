// Every timing and limit of the IM storage core, with its unit.
#pragma once

namespace store {

// Page size of the IM databases (set on every new file).
constexpr int kDatabasePageSize = 1024;
// Sector size written into the header of the journal that a key change
// keeps while it rewrites the pages.
constexpr int kRekeyJournalSectorSize = 512;
// "BEGIN IMMEDIATE TRANSACTION" is tried again after this pause while it
// fails, and given up (logged, answered NO) after this long.
constexpr int kBeginRetryIntervalSeconds = 1;
constexpr int kBeginRetryLimitSeconds = 30;

}  // namespace store
