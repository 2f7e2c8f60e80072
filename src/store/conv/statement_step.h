// One statement by the stores' prepared-statement pattern: prepare and bind
// under the store's mutex, step under that mutex and the connection's own
// mutex (so the row id and change count are this statement's), finalise.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include <sqlite3.h>

#include "store/krv_sqlite.h"

namespace store {

struct StepResult {
  bool prepared = false;
  int code = SQLITE_ERROR;  // the step's result, or the prepare's
  int64_t rowid = 0;        // of the insert, when it inserted
  int changes = 0;
};

// `operation` names the caller in the log lines of a failure.
StepResult stepStatement(const std::atomic<sqlite3*>& handle, StatementMutex& mutex, const char* operation,
                         const SqlStatement& sql);

inline bool stepOk(const StepResult& r) { return r.prepared && (r.code == SQLITE_DONE || r.code == SQLITE_OK); }

}  // namespace store
