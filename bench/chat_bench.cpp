// The chat screen over a long and a short conversation, in one run:
// opening a chat until its first page is shown (the screen pushed, its
// records read, laid out and scrolled to the newest) on a conversation of
// 100,000 records against one of 100, as the ratio of their medians
// (goal: at most 1.5); then paging back 1,000 records of the long one page
// by page, the p95 of a page against the first older page (goal: at most
// twice); and what the chat holds while it shows the last 100 records of
// the long one, above the same screen open on a conversation with none
// (goal: at most 20 MB).
//
//   chat_bench [--big=N] [--small=N] [--opens=N] [--back=N]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_home.h"
#include "bench_options.h"
#include "Conv/talk_session_view_controller.h"
#include "bench_memory.h"
#include "platform/paths.h"
#include "session/conn.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/store_env.h"
#include "store/store_log.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  int big = 100000;
  int small = 100;
  int opens = 30;
  int back = 1000;
};

Options parse(int argc, char** argv) {
  Options o;
  bench::readIntOptions(argc, argv, {{"--big=", &o.big, 1000}, {"--small=", &o.small, 10},
                                     {"--opens=", &o.opens, 3}, {"--back=", &o.back, 10}});
  o.back = std::min(o.back, o.big - 10);
  return o;
}

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Two employees, two single chats ("2" long, "3" short) with records a
// few seconds apart, all read.
bool generate(sqlite3* db, const Options& o) {
  if (!exec(db, "BEGIN")) return false;
  exec(db, "insert into employee(emp_id, emp_name, emp_code, emp_status, emp_login_type) values(1,'me','me',0,1)");
  exec(db, "insert into employee(emp_id, emp_name, emp_code, emp_status, emp_login_type) values(2,'长','big',0,1)");
  exec(db, "insert into employee(emp_id, emp_name, emp_code, emp_status, emp_login_type) values(3,'短','small',0,1)");
  exec(db, "insert into conversation(conv_id, conv_type, conv_title, last_msg_time) values('2',0,'长','0')");
  exec(db, "insert into conversation(conv_id, conv_type, conv_title, last_msg_time) values('3',0,'短','0')");
  exec(db, "insert into employee(emp_id, emp_name, emp_code, emp_status, emp_login_type) values(4,'空','empty',0,1)");
  exec(db, "insert into conversation(conv_id, conv_type, conv_title, last_msg_time) values('4',0,'空','0')");
  sqlite3_stmt* rec = nullptr;
  if (sqlite3_prepare_v2(db,
                         "insert into conv_records(conv_id, emp_id, msg_type, msg_body, msg_time, read_flag, "
                         "msg_flag, send_flag, origin_msg_id) values(?,?,0,?,?,0,?,1,?)",
                         -1, &rec, nullptr) != SQLITE_OK) {
    return false;
  }
  int64_t origin = 1;
  auto insert = [&](const char* conv, int n) {
    for (int i = 0; i < n; ++i) {
      const bool own = i % 3 == 0;
      const std::string body = "消息 " + std::to_string(i) + (i % 7 == 0 ? " [/wx] 一段更长的文字，用来换行" : "");
      const std::string time = std::to_string(1700000000 + i * 7);
      sqlite3_bind_text(rec, 1, conv, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(rec, 2, own ? 1 : std::atoi(conv));
      sqlite3_bind_text(rec, 3, body.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(rec, 4, time.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(rec, 5, own ? 0 : 1);
      sqlite3_bind_int64(rec, 6, origin++);
      if (sqlite3_step(rec) != SQLITE_DONE) return false;
      sqlite3_reset(rec);
    }
    return true;
  };
  const bool ok = insert("2", o.big) && insert("3", o.small);
  sqlite3_finalize(rec);
  return exec(db, ok ? "COMMIT" : "ROLLBACK") && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  const fs::path home = bench::makeBenchHome("chat_bench");
  bench::signInBenchUser();
  store::setStoreLogSink([](const std::string&) {});
  auto db = OrvixDAO::getDatabase();
  db->initDatabase("1");
  if (!db->getDbHandle()) {
    std::fprintf(stderr, "chat_bench: the IM database did not open\n");
    return 1;
  }
  // The message index's triggers play no part in reading a chat.
  exec(db->getDbHandle(),
       "drop trigger conv_records_grams_ai; drop trigger conv_records_grams_ad; drop trigger conv_records_grams_au");
  if (!generate(db->getDbHandle(), o)) {
    std::fprintf(stderr, "chat_bench: storing the records failed\n");
    return 1;
  }
  std::printf("conversations of %d and %d records\n", o.big, o.small);

  auto window = std::make_shared<platform::ui::Window>();
  auto root = std::make_shared<platform::ui::ViewController>();
  auto nav = std::make_shared<platform::ui::NavigationController>(root);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  auto chat = talkSessionViewController::getTalkSession();

  // Memory first, before the timed runs warm any cache: the screen open on the conversation with no records, then on
  // the long one paged back until it shows its last 100.
  chat->setConvId("4");
  chat->setNeedUpdateTag(true);
  nav->pushViewController(chat, false);
  const bench::MemoryReading none = bench::readMemory();
  nav->popToRootViewControllerAnimated(false);
  chat->setConvId("2");
  chat->setNeedUpdateTag(true);
  nav->pushViewController(chat, false);
  while (chat->convRecordArray().size() < 100) {
    const size_t before = chat->convRecordArray().size();
    chat->getHistoryRecord();
    if (chat->convRecordArray().size() == before) break;
  }
  const bench::MemoryReading shown = bench::readMemory();
  const size_t held = bench::grown(none.heapBytes, shown.heapBytes);
  std::printf("open chat of %d records showing its last %zu: %.2f MB above the screen with none (goal at most "
              "20 MB) %s; resident %.2f MB more\n",
              o.big, chat->convRecordArray().size(), bench::megabytes(held), held <= 20u << 20 ? "ok" : "MISSED",
              bench::megabytes(bench::grown(none.residentBytes, shown.residentBytes)));
  nav->popToRootViewControllerAnimated(false);

  auto open = [&](const char* convId) {
    const auto start = Clock::now();
    chat->setTalkType(0);
    chat->setTitleStr(convId);
    chat->setConvId(convId);
    chat->setNeedUpdateTag(true);
    nav->pushViewController(chat, false);
    const double took = bench::millis(Clock::now() - start);
    if (chat->convRecordArray().size() != 10) std::fprintf(stderr, "chat_bench: the first page is not 10 records\n");
    nav->popToRootViewControllerAnimated(false);
    return took;
  };
  std::vector<double> bigOpens, smallOpens;
  open("2");  // warm the caches of both
  open("3");
  for (int i = 0; i < o.opens; ++i) {
    bigOpens.push_back(open("2"));
    smallOpens.push_back(open("3"));
  }
  const double bigMedian = bench::percentile(bigOpens, 0.5);
  const double smallMedian = bench::percentile(smallOpens, 0.5);
  const double openRatio = bigMedian / smallMedian;
  std::printf("open a chat, first page shown: %d records %.2f ms, %d records %.2f ms (medians of %d); "
              "ratio %.2f (goal <= 1.5) %s\n",
              o.big, bigMedian, o.small, smallMedian, o.opens, openRatio, openRatio <= 1.5 ? "ok" : "MISSED");

  // Paging back page by page through the long conversation.
  chat->setConvId("2");
  chat->setNeedUpdateTag(true);
  nav->pushViewController(chat, false);
  std::vector<double> pages;
  while (static_cast<int>(chat->convRecordArray().size()) < o.back + 10) {
    const size_t before = chat->convRecordArray().size();
    const auto start = Clock::now();
    chat->getHistoryRecord();
    pages.push_back(bench::millis(Clock::now() - start));
    if (chat->convRecordArray().size() == before) break;
  }
  nav->popToRootViewControllerAnimated(false);
  const double first = pages.empty() ? 0 : pages.front();
  const double p95 = pages.empty() ? 0 : bench::percentile(pages, 0.95);
  const double pageRatio = first > 0 ? p95 / first : 0;
  std::printf("page back %zu pages (%zu records shown): first %.2f ms, p95 %.2f ms; ratio %.2f (goal <= 2) %s\n",
              pages.size(), chat->convRecordArray().size(), first, p95, pageRatio, pageRatio <= 2 ? "ok" : "MISSED");


  chat->setConvId("");
  window->setRootViewController(nullptr);
  std::fflush(stdout);
  conn::destroyConn();
  OrvixDAO::releaseDatabase();
  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
