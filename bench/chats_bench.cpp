// The chats tab's update after one new message: the store holds 50 or
// 5,000 conversations, the tab lists its 100 newest; each iteration stores
// one new message in an old conversation (not timed) and times the tab's
// handling of the store's change notification (the one conversation read
// again, the unread total, the re-sort and the redraw of the list). The
// update must not grow with the store: the run prints the ratio of the two
// mean times, which must stay at most 3. It also prints what the tab holds
// once it has listed the store of 5,000 (goal: at most 10 MB).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Conv/list/contact_view_controller.h"
#include "bench_home.h"
#include "bench_memory.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "store/store_env.h"
#include "store/store_log.h"

namespace fs = std::filesystem;

namespace {

class BenchSession : public store::SessionContext {
 public:
  explicit BenchSession(std::string user) : user_(std::move(user)) {}
  std::string currentUserId() const override { return user_; }

 private:
  std::string user_;
};

std::map<int64_t, double> g_mean_us;
std::map<int64_t, size_t> g_held_bytes;

bool fill(sqlite3* db, int conversations) {
  auto exec = [db](const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; };
  if (!exec("BEGIN")) return false;
  sqlite3_stmt* conv = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into conversation(conv_id, conv_type, conv_title, last_msg_body, last_msg_time, "
                     "last_msg_type) values(?,1,?,?,?,0)",
                     -1, &conv, nullptr);
  sqlite3_stmt* rec = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into conv_records(conv_id, emp_id, msg_type, msg_body, msg_time, read_flag, msg_flag, "
                     "send_flag, origin_msg_id) values(?,2,0,?,?,1,1,1,?)",
                     -1, &rec, nullptr);
  for (int c = 0; c < conversations; ++c) {
    const std::string id = "g" + std::to_string(c), title = "群" + std::to_string(c), time = std::to_string(1600000000 + c);
    sqlite3_bind_text(conv, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(conv, 2, title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(conv, 3, "你好", -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(conv, 4, time.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(conv);
    sqlite3_reset(conv);
    sqlite3_bind_text(rec, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(rec, 2, "你好", -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(rec, 3, time.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(rec, 4, 1000000000000LL + c);
    sqlite3_step(rec);
    sqlite3_reset(rec);
  }
  sqlite3_finalize(conv);
  sqlite3_finalize(rec);
  return exec("COMMIT");
}

void BM_UpdateAfterOneMessage(benchmark::State& state) {
  const int conversations = static_cast<int>(state.range(0));
  const std::string user = std::to_string(conversations);
  store::setSessionContext(std::make_shared<BenchSession>(user));
  fs::create_directories(store::userFolder(user));
  auto db = OrvixDAO::getDatabase();
  db->initDatabase(user);
  if (!db->getDbHandle() || !fill(db->getDbHandle(), conversations)) {
    state.SkipWithError("the IM database did not open");
    return;
  }
  const bench::MemoryReading before = bench::readMemory();
  auto tab = std::make_shared<contactViewController>();
  tab->view();  // loads the list from the store
  platform::RunLoop::main().runUntilIdle();
  g_held_bytes[conversations] = bench::grown(before.heapBytes, bench::readMemory().heapBytes);

  int64_t k = 0;
  std::chrono::duration<double, std::micro> total{0};
  for (auto _ : state) {
    state.PauseTiming();
    // An old conversation (never among the 100 listed) gets a new message.
    const std::string id = "g" + std::to_string(k % std::max(1, conversations / 4));
    const std::string time = std::to_string(1700000000 + k);
    db->querySql({"update conversation set last_msg_time = ?, last_msg_body = ? where conv_id = ?", {time, "新消息", id}});
    ++k;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    db->sendNewConvNotificationAndCmdType({{"conv_id", id}}, 2);
    platform::RunLoop::main().runUntilIdle();
    total += std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(tab->itemArray().front());
  }
  if (tab->itemArray().empty() || tab->itemArray().front()->conv_id.get().empty()) {
    state.SkipWithError("the list did not update");
  }
  g_mean_us[conversations] = k ? total.count() / static_cast<double>(k) : 0;
  state.counters["listed"] = static_cast<double>(tab->itemArray().size());
  tab.reset();
  db->closeSqliteDatabase();
}
BENCHMARK(BM_UpdateAfterOneMessage)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const fs::path home = bench::makeBenchHome("chats_bench");
  store::setStoreLogSink([](const std::string&) {});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(home, ec);
  if (g_mean_us.count(50) && g_mean_us.count(5000) && g_mean_us[50] > 0) {
    const double ratio = g_mean_us[5000] / g_mean_us[50];
    std::printf("update after one message: %.1f us with 50, %.1f us with 5000 conversations; ratio %.2f (at most 3)\n",
                g_mean_us[50], g_mean_us[5000], ratio);
  }
  if (g_held_bytes.count(5000)) {
    const size_t held = g_held_bytes[5000];
    std::printf("chats list of 5000 conversations: %.2f MB (goal at most 10 MB) %s\n", bench::megabytes(held),
                held <= 10u << 20 ? "ok" : "MISSED");
  }
  return 0;
}
