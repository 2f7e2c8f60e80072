// SQLCipher, the peer users would otherwise pick, on the workload of the
// storage benchmark (its default cipher settings, page size 1024 as the IM
// databases use).
#include <benchmark/benchmark.h>

#include "store_bench_workload.h"

namespace {

sqlite3* openSqlcipher(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  const char key[] = "bench key";
  sqlite3_key(db, key, sizeof key - 1);
  storebench::exec(db, "PRAGMA cipher_page_size=1024");
  return db;
}

}  // namespace

STORE_BENCH_REGISTER(SQLCipher, openSqlcipher);

BENCHMARK_MAIN();
