// A screen's reads while the login's offline batch is being stored: one
// thread stores a batch of offline records (2,000 by default) in its one
// transaction, while another reads, again and again, what the two first
// screens show through the store's public calls: the conversation list and
// a chat's first page of 20 records, each timed as one read. Each round
// stores a new batch; the reads of every round are pooled. The run prints
// both reads' p50 and p95, during the batch and with none running, judges
// the slower screen (goal: p95 at most 50 ms), and prints the batch's own
// time (which the nonstop reads lengthen: the batch gives way to them).
// Meanwhile the main thread, serving its run loop, makes the writes a chat
// makes on leaving (its draft and the draft's time saved) every few
// milliseconds; their p50 and p95 during the batch are printed beside a
// goal of 100 ms.
//
//   batch_read_bench [--records=2000] [--rounds=10] [--conversations=200]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_home.h"
#include "bench_options.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "store/conv/conv_env.h"
#include "store/conv/orvix_dao.h"
#include "store/store_env.h"
#include "store/store_log.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

struct Options {
  int records = 2000;
  int rounds = 10;
  int conversations = 200;
};

Options parse(int argc, char** argv) {
  Options o;
  bench::readIntOptions(argc, argv, {{"--records=", &o.records, 1}, {"--rounds=", &o.rounds, 1},
                                     {"--conversations=", &o.conversations, 2}});
  return o;
}

// The login's offline phase: notices are held for the batch's end.
class BenchConn : public store::ConvConn {
 public:
  std::string userId() const override { return "1"; }
  bool isOfflineMsgFinish() const override { return false; }
};

bool exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return true;
  std::fprintf(stderr, "bench: %s\n", error ? error : "failed");
  sqlite3_free(error);
  return false;
}

// The directory and the chats the user already has: one single chat per
// colleague, each with ten received records, read.
bool fill(sqlite3* db, int conversations) {
  const std::string last = std::to_string(conversations + 1);
  return exec(db,
              "begin;"
              "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + last + ") "
              "insert into employee(emp_id, emp_name, emp_code, emp_status, emp_login_type, emp_info_flag, emp_logo, "
              "emp_name_eng) select i, '同事' || i, 'code' || i, 0, 1, 'Y', '', 'code' || i from n;"
              "insert into emp_dept(emp_id, dept_id, emp_sort) select emp_id, 11, 0 from employee;"
              "insert into conversation(conv_id, conv_type, conv_title, last_msg_body, last_msg_time, last_msg_type) "
              "select emp_id, 0, emp_name, '你好', 1600000000 + emp_id, 0 from employee where emp_id > 1;"
              "with recursive k(j) as (select 0 union all select j + 1 from k where j < 9) "
              "insert into conv_records(conv_id, emp_id, msg_type, msg_body, msg_time, read_flag, msg_flag, send_flag, "
              "origin_msg_id) select c.conv_id, c.conv_id, 0, '早上好 ' || k.j, 1600000000 + c.conv_id * 10 + k.j, 0, 1, "
              "1, c.conv_id * 100 + k.j from conversation c, k;"
              "commit;");
}

// A batch of received records, unread, spread over the chats, with new
// network ids.
json batchOf(const Options& o, int round) {
  json batch = json::array();
  for (int i = 0; i < o.records; ++i) {
    const int peer = 2 + i % o.conversations;
    batch.push_back({{"conv_id", std::to_string(peer)},
                     {"emp_id", peer},
                     {"msg_type", 0},
                     {"msg_body", "离线消息 " + std::to_string(round) + "-" + std::to_string(i)},
                     {"msg_time", std::to_string(1700000000 + round * o.records + i)},
                     {"read_flag", 1},
                     {"msg_flag", 1},
                     {"send_flag", 1},
                     {"file_size", ""},
                     {"file_name", ""},
                     {"receipt_msg_flag", 0},
                     {"origin_msg_id", std::to_string(10000000 + round * o.records + i)}});
  }
  return batch;
}

// The two screens' reads, each timed on its own: the conversation list,
// then the first page of the chat on top of it.
struct Reads {
  std::vector<double> list, page, write;
  void add(const Reads& other) {
    list.insert(list.end(), other.list.begin(), other.list.end());
    page.insert(page.end(), other.page.begin(), other.page.end());
    write.insert(write.end(), other.write.begin(), other.write.end());
  }
};

// A screen's writes on the main thread, each timed: a chat's draft saved,
// then the draft's time.
void screenWrites(OrvixDAO& db, int n, Reads& reads) {
  const std::string conv_id = std::to_string(2 + n % 50);
  auto start = Clock::now();
  db.updateLastInputMsgByConvIdLastInputMsg(conv_id, std::string("草稿 ") + std::to_string(n));
  reads.write.push_back(bench::millisSince(start));
  start = Clock::now();
  db.updateLastInputMsgTimeByConvIdNowTime(conv_id, std::to_string(1800000000 + n));
  reads.write.push_back(bench::millisSince(start));
}

void screenReads(OrvixDAO& db, Reads& reads) {
  auto start = Clock::now();
  store::ConvList list = db.getRecentConversation();
  if (list.empty()) return;
  reads.list.push_back(bench::millisSince(start));
  start = Clock::now();
  if (!db.getConvRecordListByAndPage(list.front()->conv_id.get(), 1).empty()) reads.page.push_back(bench::millisSince(start));
}

void printReads(const char* what, const Reads& reads) {
  std::printf("%s: conversation list p50 %.2f ms, p95 %.2f ms; chat's first page p50 %.2f ms, p95 %.2f ms\n", what,
              bench::percentile(reads.list, 0.5), bench::percentile(reads.list, 0.95), bench::percentile(reads.page, 0.5),
              bench::percentile(reads.page, 0.95));
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  const fs::path home = bench::makeBenchHome("batch_read_bench");
  bench::signInBenchUser();
  store::setConvConn(std::make_shared<BenchConn>());
  store::setStoreLogSink([](const std::string&) {});
  int answer = 0;
  {
    auto db = OrvixDAO::getDatabase();
    db->initDatabase("1");
    if (!db->getDbHandle() || !fill(db->getDbHandle(), o.conversations)) {
      std::fprintf(stderr, "bench: the IM database did not open or fill\n");
      answer = 1;
    } else {
      // The same reads with nothing else running, for comparison.
      Reads idle;
      for (int i = 0; i < std::max(20, o.rounds * 10); ++i) screenReads(*db, idle);

      Reads during;
      std::vector<double> batches;
      for (int round = 0; round < o.rounds && answer == 0; ++round) {
        const json batch = batchOf(o, round);
        std::atomic<bool> started{false}, done{false};
        Reads reads;
        Reads writes;
        std::thread reader([&] {
          while (!started.load()) std::this_thread::yield();
          // Every read begun before the batch ended counts, above all one
          // that waited for its end.
          while (!done.load()) screenReads(*db, reads);
        });
        // The batch runs on the receive thread; this one is the main thread.
        bool saved = false;
        std::thread receiver([&] {
          while (!started.load()) std::this_thread::yield();
          const auto start = Clock::now();
          saved = db->saveOfflineMsgs(batch);
          batches.push_back(bench::millisSince(start));
          done = true;
        });
        started = true;
        for (int n = 0; !done.load(); ++n) {
          platform::RunLoop::main().runUntilIdle();
          screenWrites(*db, n, writes);
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        receiver.join();
        platform::RunLoop::main().runUntilIdle();
        reader.join();
        reads.add(writes);
        if (!saved) {
          std::fprintf(stderr, "bench: the offline batch of round %d was not stored\n", round);
          answer = 1;
        }
        during.add(reads);
      }
      if (answer == 0) {
        // Judged by the slower of the two screens.
        const bool list_slower = bench::percentile(during.list, 0.95) >= bench::percentile(during.page, 0.95);
        const std::vector<double>& slower = list_slower ? during.list : during.page;
        const double p95 = bench::percentile(slower, 0.95);
        std::printf("%d rounds, each an offline batch of %d records into %d chats\n", o.rounds, o.records,
                    o.conversations);
        printReads("no batch running", idle);
        printReads("during the batch", during);
        std::printf("screen read during an offline batch of %d records: p50 %.2f ms, p95 %.2f ms "
                    "(goal: p95 at most 50 ms) %s; %zu reads of the %s\n",
                    o.records, bench::percentile(slower, 0.5), p95, slower.empty() ? "no read" : p95 <= 50 ? "ok" : "MISSED",
                    slower.size(), list_slower ? "conversation list" : "chat's first page");
        const double write_p95 = bench::percentile(during.write, 0.95);
        std::printf("main-thread write during an offline batch of %d records: p50 %.2f ms, p95 %.2f ms "
                    "(goal: p95 at most 100 ms) %s; %zu writes\n",
                    o.records, bench::percentile(during.write, 0.5), write_p95,
                    during.write.empty() ? "no write" : write_p95 <= 100 ? "ok" : "MISSED", during.write.size());
        std::printf("offline batch of %d records: p50 %.1f ms, slowest %.1f ms\n", o.records,
                    bench::percentile(batches, 0.5), *std::max_element(batches.begin(), batches.end()));
      }
    }
    db->closeSqliteDatabase();
  }
  std::error_code ec;
  fs::remove_all(home, ec);
  return answer;
}
