// The enciphered IM store against stock SQLite, same schema and workload
// (bench/store_bench_workload.h); the SQLCipher peer runs in
// bench/sqlcipher. scripts/store_bench.sh runs all three and prints the
// ratios.
//
//   store_bench [benchmark flags] [--pairs=N]
//
// After the benchmarks, the two figures judged against stock SQLite are
// timed in pairs: N rounds (4 by default, 0 for none), each one of the
// inserts and ten query pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench_options.h"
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

// One round of the paired inserts: both stores get the whole workload in
// fresh files, taking turns by transaction (the one that goes first
// alternating), each transaction timed. Answers the enciphered store's
// total over stock SQLite's.
//
// On a shared virtual machine the speed of both roads drifts by several per
// cent over seconds to minutes (a busy neighbour on the host, and the
// kernel's half of each write: about half of an insert's time is its page
// writes' system calls). A transaction takes about 15 milliseconds, so the two
// stores meet the same moments; a pair of whole runs, one store's three
// seconds after the other's, gave ratios from 0.80 to 1.14 for the same
// code.
double insertRound(int round) {
  const std::string enc_path = storebench::benchPath("paired_enciphered_insert.db");
  const std::string stock_path = storebench::benchPath("paired_stock_insert.db");
  storebench::removeDatabase(enc_path);
  storebench::removeDatabase(stock_path);
  sqlite3* enc_db = openEnciphered(enc_path);
  sqlite3* stock_db = openStock(stock_path);
  storebench::createSchema(enc_db);
  storebench::createSchema(stock_db);
  double enc = 0, stock = 0;
  {
    storebench::MessageInserter enc_inserter(enc_db);
    storebench::MessageInserter stock_inserter(stock_db);
    int turn = round;
    for (int first = 0; first < storebench::rowCount(); first += storebench::kRowsPerTransaction, ++turn) {
      auto timeEnc = [&] { enc += secondsOf([&] { enc_inserter.insertTransaction(first); }); };
      auto timeStock = [&] { stock += secondsOf([&] { stock_inserter.insertTransaction(first); }); };
      if (turn % 2 == 0) {
        timeEnc();
        timeStock();
      } else {
        timeStock();
        timeEnc();
      }
    }
  }
  sqlite3_close(enc_db);
  sqlite3_close(stock_db);
  storebench::removeDatabase(enc_path);
  storebench::removeDatabase(stock_path);
  return enc / stock;
}

// Five pairs of query sets (100 queries each, about 20 milliseconds)
// on both stores opened afresh, each pair's two sets one right after the
// other, the first of the two alternating. The page cache's buffers land
// somewhere new at each opening, and where they land moves a run of
// queries by a per cent or two either way (0.996 to 1.041 for the same
// code and files, opening after opening); the openings spread that over
// the figure as the pairs spread the machine's moments.
void queryPairs(const std::string& enc_path, const std::string& stock_path, int opening, long& rows,
                std::vector<double>& ratios) {
  sqlite3* enc_db = storebench::reopenQueryDatabase(openEnciphered, enc_path);
  sqlite3* stock_db = storebench::reopenQueryDatabase(openStock, stock_path);
  rows += storebench::queryConversations(enc_db, 0, 100) + storebench::queryConversations(stock_db, 0, 100);
  for (int pair = 5 * opening; pair < 5 * opening + 5; ++pair) {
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
    ratios.push_back(enc / stock);
  }
  sqlite3_close(enc_db);
  sqlite3_close(stock_db);
}

// Each round is one round of the inserts and two openings of the queries,
// so both figures are spread over the whole run; each figure is the median
// of its rounds' or its pairs' own ratios.
void pairedFigures(int rounds) {
  const std::string enc_query = storebench::benchPath("paired_enciphered_query.db");
  const std::string stock_query = storebench::benchPath("paired_stock_query.db");
  sqlite3_close(storebench::openQueryDatabase(openEnciphered, enc_query));
  sqlite3_close(storebench::openQueryDatabase(openStock, stock_query));
  std::vector<double> inserts;
  std::vector<double> queries;
  long rows = 0;
  for (int round = 0; round < rounds; ++round) {
    inserts.push_back(insertRound(round));
    queryPairs(enc_query, stock_query, 2 * round, rows, queries);
    queryPairs(enc_query, stock_query, 2 * round + 1, rows, queries);
  }
  benchmark::DoNotOptimize(rows);
  storebench::removeDatabase(enc_query);
  storebench::removeDatabase(stock_query);
  std::printf("paired inserts, enciphered / stock: %.3f (median of %zu rounds taking turns by transaction)\n",
              median(inserts), inserts.size());
  std::printf("paired queries, enciphered / stock: %.3f (median of %zu alternating pairs, 5 an opening)\n",
              median(queries), queries.size());
}

}  // namespace

STORE_BENCH_REGISTER(Enciphered, openEnciphered);
STORE_BENCH_REGISTER(Stock, openStock);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  int pairs = 4;
  bench::readIntOptions(argc, argv, {{"--pairs=", &pairs, 0}});
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (pairs > 0) pairedFigures(pairs);
  return 0;
}
