// The enciphered IM store against stock SQLite, same schema and workload
// (bench/store_bench_workload.h); the SQLCipher peer runs in
// bench/sqlcipher. scripts/store_bench.sh runs all three and prints the
// ratios.
#include <benchmark/benchmark.h>

#include "store/krv_sqlite.h"
#include "store_bench_workload.h"

namespace {

sqlite3* openEnciphered(const std::string& path) {
  sqlite3* db = nullptr;
  if (open_keyed_database(&db, path.c_str()) != 0) std::fprintf(stderr, "bench: keyed open failed\n");
  return db;
}

sqlite3* openStock(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  storebench::exec(db, "PRAGMA page_size=1024");
  return db;
}

}  // namespace

STORE_BENCH_REGISTER(Enciphered, openEnciphered);
STORE_BENCH_REGISTER(Stock, openStock);

BENCHMARK_MAIN();
