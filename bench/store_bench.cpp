// The enciphered IM store against stock SQLite, same schema and workload
// (bench/store_bench_workload.h); the SQLCipher peer runs in
// bench/sqlcipher. scripts/store_bench.sh runs all three and prints the
// ratios.
//
//   store_bench [benchmark flags] [--pairs=N]
//
// After the benchmarks, the two figures judged against stock SQLite are
// timed in pairs (N insert pairs, 5N query pairs; 8 by default, 0 for none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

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

template <class Fn>
double secondsOf(Fn fn) {
  auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double insertSeconds(const storebench::Opener& open, const std::string& path) {
  storebench::removeDatabase(path);
  sqlite3* db = open(path);
  storebench::createSchema(db);
  const double seconds = secondsOf([&] { storebench::insertMessages(db); });
  sqlite3_close(db);
  storebench::removeDatabase(path);
  return seconds;
}

// Each pair times the enciphered store's road and stock SQLite's one right
// after the other, the first of the two alternating, and the figure is the
// median of the pairs' own ratios. On a shared virtual machine the speed of
// both roads drifts by several per cent over seconds to minutes (a busy
// neighbour on the host); the two halves of a pair meet the same state, so
// the drift cancels, where the best turn of each store could come from two
// different states.
void pairedFigures(int pairs) {
  std::vector<double> inserts;
  const std::string enc_insert = storebench::benchPath("paired_enciphered_insert.db");
  const std::string stock_insert = storebench::benchPath("paired_stock_insert.db");
  for (int pair = 0; pair < pairs; ++pair) {
    double enc = 0, stock = 0;
    if (pair % 2 == 0) {
      enc = insertSeconds(openEnciphered, enc_insert);
      stock = insertSeconds(openStock, stock_insert);
    } else {
      stock = insertSeconds(openStock, stock_insert);
      enc = insertSeconds(openEnciphered, enc_insert);
    }
    inserts.push_back(enc / stock);
  }
  const std::string enc_query = storebench::benchPath("paired_enciphered_query.db");
  const std::string stock_query = storebench::benchPath("paired_stock_query.db");
  sqlite3* enc_db = storebench::openQueryDatabase(openEnciphered, enc_query);
  sqlite3* stock_db = storebench::openQueryDatabase(openStock, stock_query);
  long rows = storebench::queryConversations(enc_db, 0, 100) + storebench::queryConversations(stock_db, 0, 100);
  std::vector<double> queries;
  for (int pair = 0; pair < 5 * pairs; ++pair) {
    const int first = pair * 13;
    double enc = 0, stock = 0;
    auto timeEnc = [&] { enc = secondsOf([&] { rows += storebench::queryConversations(enc_db, first, 100); }); };
    auto timeStock = [&] { stock = secondsOf([&] { rows += storebench::queryConversations(stock_db, first, 100); }); };
    if (pair % 2 == 0) {
      timeEnc();
      timeStock();
    } else {
      timeStock();
      timeEnc();
    }
    queries.push_back(enc / stock);
  }
  benchmark::DoNotOptimize(rows);
  sqlite3_close(enc_db);
  sqlite3_close(stock_db);
  storebench::removeDatabase(enc_query);
  storebench::removeDatabase(stock_query);
  std::printf("paired inserts, enciphered / stock: %.3f (median of %zu alternating pairs)\n", median(inserts),
              inserts.size());
  std::printf("paired queries, enciphered / stock: %.3f (median of %zu alternating pairs)\n", median(queries),
              queries.size());
}

}  // namespace

STORE_BENCH_REGISTER(Enciphered, openEnciphered);
STORE_BENCH_REGISTER(Stock, openStock);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  int pairs = 8;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--pairs=", 8) == 0) pairs = std::max(0, std::atoi(argv[i] + 8));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (pairs > 0) pairedFigures(pairs);
  return 0;
}
