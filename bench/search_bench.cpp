// History search over a generated message store: the conversation list's
// message search (every stored record) and the history search of one large
// group, each through the search store as the screens call it ("store",
// rows made into records), and the text part of the same search on its
// own, once through the message index (for the list: the hits counted per
// conversation) and once as the plain LIKE query, on the same data in the
// same run; the ratio is plain over indexed, at p95.
// The records are stored before the index exists, so the run also shows
// the one-time build of the index on opening an older database.
//
//   search_bench [--records=N] [--conversations=C] [--big=B] [--queries=Q]
//
// Defaults: 1,000,000 records in 500 conversations (50 groups), of which
// the group "g0" holds 100,000; 30 queries of each kind: one, two and
// three Chinese characters taken from stored texts, and ASCII words.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_home.h"
#include "bench_options.h"
#include "platform/paths.h"
#include "store/conv/conv_env.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/conv_like.h"
#include "store/conv/query_dao.h"
#include "store/conv/search_index.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "store/store_env.h"
#include "store/store_log.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The records of group g0 are counted within records, not added to them.
struct Options {
  int records = 1000000;
  int conversations = 500;
  int big = 100000;
  int queries = 30;
};

Options parse(int argc, char** argv) {
  Options o;
  bench::readIntOptions(argc, argv, {{"--records=", &o.records, 1000},
                                     {"--conversations=", &o.conversations, 2}, {"--big=", &o.big, 1},
                                     {"--queries=", &o.queries, 1}});
  // With --records=50000 and the default big of 100,000, big becomes 25,000, so at least half of
  // the records are left for the other conversations.
  o.big = std::min(o.big, o.records / 2);
  return o;
}

// Common characters of chat texts, and a few ASCII words.
const char* const kHan =
    "的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会家可下而过天去能对小多然于心"
    "学么之都好看起发当没成只如事把还用第样道想作种开美总从无情己面最女但现前些所同日手又行意动方期它头经长儿回位分爱"
    "老因很给名法间斯知世什两次使身者被高已亲其进此话常与活正感见明问力理尔点文几定本公特做外孩相西果走将月十实向声车"
    "全信重三机工物气每并别真打太新比才便夫再书部水像眼等体却加电主界门利海受听表德少克代员许稀先口由死安写性马光白或"
    "住难望教命花结乐色更拉东神记处让母父应直字场平报友关放至张认接告入笑内英军候民岁往何度山觉路带万男边风解叫任金快";
// body draws from 0 to 9 and queriesOf takes rng() % 10 to index this table, so a change in its
// ten entries must be carried to both.
const char* const kWords[] = {"ok", "review", "meeting", "PDF", "http", "build", "Test", "release", "bug", "v2"};

// Cuts kHan every three bytes, the UTF-8 length of each character in it. A character of another
// length added there would shift every cut after it and leave broken pieces.
std::vector<std::string> hanChars() {
  std::vector<std::string> out;
  const std::string all = kHan;
  for (size_t i = 0; i + 3 <= all.size(); i += 3) out.push_back(all.substr(i, 3));
  return out;
}

// Builds a text of 4 to 30 pieces; about one in ten is an ASCII word with a space after it, the
// others are single Chinese characters. The length counts pieces, not bytes. The generator is the
// caller's and moves on with each call, so the order of calls decides the texts. The standard
// leaves the distributions' algorithms to the library, so one seed repeats the same texts only
// with the same standard library.
std::string body(std::mt19937& rng, const std::vector<std::string>& han) {
  std::uniform_int_distribution<int> length(4, 30), pick(0, static_cast<int>(han.size()) - 1), word(0, 9), roll(0, 9);
  std::string out;
  int n = length(rng);
  for (int i = 0; i < n; ++i) {
    if (roll(rng) == 0) {
      out += kWords[word(rng)];
      out += ' ';
    } else {
      out += han[pick(rng)];
    }
  }
  return out;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Takes several statements parted by semicolons as well as one. sqlite3_exec stops at the first
// that fails, and the ones after it do not run.
bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Multiplies the page count by the page size, so free pages count too. Answers 0 when the query
// fails; sqlite3_finalize takes the null statement of a failed prepare without harm.
double fileMegabytes(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  double mb = 0;
  if (sqlite3_prepare_v2(db, "select page_count * page_size from pragma_page_count, pragma_page_size", -1, &stmt,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    mb = static_cast<double>(sqlite3_column_int64(stmt, 0)) / (1024.0 * 1024.0);
  }
  sqlite3_finalize(stmt);
  return mb;
}

// Fills the tables inside one transaction, from a fixed seed, and collects in sample some of the
// stored texts for queriesOf to cut from. A record that cannot be inserted rolls everything back
// and answers false.
bool generate(sqlite3* db, const Options& o, std::vector<std::string>& sample) {
  std::mt19937 rng(20261215);
  const std::vector<std::string> han = hanChars();
  // Hides the function of the same name and ties it to db. The :: is needed, since a plain exec in
  // the body would name this very variable, whose type is not yet known there.
  auto exec = [db](const char* sql) { return ::exec(db, sql); };
  if (!exec("BEGIN")) return false;
  sqlite3_stmt* emp = nullptr;
  sqlite3_prepare_v2(db, "insert into employee(emp_id, emp_name, emp_code, emp_status, emp_login_type) values(?,?,?,0,1)",
                     -1, &emp, nullptr);
  // The ids 1 to 500 are the range that the senders, the group members and the one-to-one
  // conversation ids below are drawn from, so a change here concerns all three.
  for (int e = 1; e <= 500; ++e) {
    // Employee 1 gets han[1] and han[7]. Names use the same characters as the message texts, so a
    // Chinese query can match a member's name as well as a message.
    std::string name = han[e % han.size()] + han[(e * 7) % han.size()];
    std::string code = "user" + std::to_string(e);
    sqlite3_bind_int(emp, 1, e);
    sqlite3_bind_text(emp, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(emp, 3, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(emp);
    sqlite3_reset(emp);
  }
  sqlite3_finalize(emp);
  // Everyone in one department, as after a directory sync: the groups'
  // merged head pictures are drawn from their members' department rows.
  if (!exec("insert into emp_dept(emp_id, dept_id) select emp_id, 1 from employee")) return false;

  // One conversation in ten is a group: 500 give 50. The lower bound keeps g0 in existence even
  // for fewer than ten conversations.
  const int groups = std::max(1, o.conversations / 10);
  // Groups come first, as "g0", "g1" and so on; the others get a number from 1 to 500. With the
  // defaults, index 50 becomes "51" and 499 becomes "500". With 600 conversations the ids repeat,
  // as indexes 60 and 560 both give "61", so there are then fewer distinct conversations than
  // asked for.
  auto convId = [groups](int c) { return c < groups ? "g" + std::to_string(c) : std::to_string(1 + c % 500); };
  sqlite3_stmt* conv = nullptr;
  // "or ignore" lets a repeated id from convId pass without an error where the table holds ids
  // unique.
  sqlite3_prepare_v2(db, "insert or ignore into conversation(conv_id, conv_type, conv_title, last_msg_time) values(?,?,?,?)",
                     -1, &conv, nullptr);
  sqlite3_stmt* member = nullptr;
  sqlite3_prepare_v2(db, "insert or ignore into conv_emp(conv_id, emp_id) values(?,?)", -1, &member, nullptr);
  for (int c = 0; c < o.conversations; ++c) {
    std::string id = convId(c), title = c < groups ? "群" + han[c % han.size()] : "";
    sqlite3_bind_text(conv, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(conv, 2, c < groups ? 1 : 0);
    sqlite3_bind_text(conv, 3, title.c_str(), -1, SQLITE_TRANSIENT);
    // The string from to_string is gone at the end of this line, before sqlite3_step reads the
    // value. SQLITE_TRANSIENT makes SQLite take its own copy, and SQLITE_STATIC would leave a
    // dangling pointer.
    sqlite3_bind_text(conv, 4, std::to_string(1600000000 + c).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(conv);
    sqlite3_reset(conv);
    for (int m = 0; m < (c < groups ? 8 : 1); ++m) {
      sqlite3_bind_text(member, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      // Group g0 gets the employees 1, 32, 63 and so on up to 218. Steps of 31 over eight members
      // stay below 500, so no group has the same member twice. A one-to-one conversation has one
      // member, whose id equals the conversation's own: index 51 gives conversation "52" and
      // employee 52.
      sqlite3_bind_int(member, 2, c < groups ? 1 + (c * 13 + m * 31) % 500 : 1 + c % 500);
      sqlite3_step(member);
      sqlite3_reset(member);
    }
  }
  sqlite3_finalize(conv);
  sqlite3_finalize(member);

  sqlite3_stmt* rec = nullptr;
  sqlite3_prepare_v2(db, "insert into conv_records(conv_id, emp_id, msg_type, msg_body, msg_time, read_flag, msg_flag, "
                     "send_flag, origin_msg_id) values(?,?,?,?,?,0,1,1,?)",
                     -1, &rec, nullptr);
  // other starts at 1, so index 0, which is g0, gets no records beyond its first big ones. The
  // range needs at least two conversations.
  std::uniform_int_distribution<int> other(1, o.conversations - 1), sender(1, 500), type(0, 9);
  for (int i = 0; i < o.records; ++i) {
    // With the defaults the first 100,000 records go to g0 in one run, and the other 900,000 are
    // spread at random over 499 conversations, about 1,800 each.
    int c = i < o.big ? 0 : other(rng);
    std::string id = convId(c), text = body(rng, han);
    int t = type(rng);
    // Eight in ten records are of type 0, the only type the plain queries in main look at; the
    // rest are split between types 1 and 4. Those carry a text too, so a search that forgot the
    // type test would find more rows.
    int msg_type = t < 8 ? 0 : (t == 8 ? 1 : 4);
    // Keeps about one text in a thousand: of 1,000,000 records 1,004 come up, and about 800 of
    // them are of type 0. Texts of other types are left out, as a query cut from one might have no
    // hit.
    if (i % 997 == 0 && msg_type == 0) sample.push_back(text);
    sqlite3_bind_text(rec, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(rec, 2, sender(rng));
    sqlite3_bind_int(rec, 3, msg_type);
    sqlite3_bind_text(rec, 4, text.c_str(), -1, SQLITE_TRANSIENT);
    // Times rise by one second with each record, so ordering by time and ordering by insertion
    // agree.
    sqlite3_bind_text(rec, 5, std::to_string(1600000000 + i).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(rec, 6, std::to_string(1000000000000LL + i).c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(rec) != SQLITE_DONE) {
      // The message is read before the finalize and the ROLLBACK, as later calls on the same
      // connection may replace it.
      std::fprintf(stderr, "bench: insert failed: %s\n", sqlite3_errmsg(db));
      sqlite3_finalize(rec);
      exec("ROLLBACK");
      return false;
    }
    sqlite3_reset(rec);
  }
  sqlite3_finalize(rec);
  return exec("COMMIT");
}

// Substrings of stored texts: n UTF-8 characters of Chinese, or a word.
std::vector<std::string> queriesOf(const std::vector<std::string>& sample, int chars, int count) {
  // The seed depends only on chars, so both operations in main get the same queries for a kind,
  // while the kinds differ among themselves.
  std::mt19937 rng(chars * 7919 + 1);
  std::vector<std::string> out;
  // Pieces can be refused below, so the tries are bounded: for 30 queries at most 3,000. The
  // result may therefore be shorter than count.
  for (int i = 0; out.size() < static_cast<size_t>(count) && i < count * 100; ++i) {
    const std::string& text = sample[rng() % sample.size()];
    if (chars == 0) {
      out.push_back(kWords[rng() % 10]);
      continue;
    }
    // A random byte may fall inside a character. Continuation bytes have the form 10xxxxxx, and
    // the loop steps over them to the next start: in a text of two Chinese characters, byte 1
    // moves on to byte 3. From within the last character it reaches the end of the text, and the
    // length test then refuses it.
    size_t at = rng() % text.size();
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    if (at + 3 * chars > text.size()) continue;
    std::string piece = text.substr(at, 3 * chars);
    // A piece with any ASCII byte is dropped, such as "ok " followed by one character, which also
    // fills six bytes. As the piece starts on a character and the Chinese ones take three bytes
    // each, what passes is exactly chars whole characters.
    bool han = std::all_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (han) out.push_back(piece);
  }
  return out;
}

// ms keeps the single times so that main can pool several kinds and take percentiles of the pool;
// rows is the sum of the result counts.
struct Timing {
  double p50_ms = 0, p95_ms = 0;
  size_t rows = 0;
  std::vector<double> ms;
};

// Runs each query once, in order, with one clock reading on either side. run must answer a number
// of results, which is added to rows.
template <typename F>
Timing timeQueries(const std::vector<std::string>& queries, F run) {
  std::vector<double> ms;
  Timing t;
  for (const std::string& q : queries) {
    auto start = Clock::now();
    t.rows += run(q);
    ms.push_back(seconds(Clock::now() - start) * 1000);
  }
  t.p50_ms = bench::percentile(ms, 0.5);
  t.p95_ms = bench::percentile(ms, 0.95);
  t.ms = ms;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  const fs::path home = bench::makeBenchHome("search_bench");
  bench::signInBenchUser();
  store::setStoreLogSink([](const std::string&) {});

  auto db = OrvixDAO::getDatabase();
  db->initDatabase("1");
  if (!db->getDbHandle()) {
    std::fprintf(stderr, "bench: the IM database did not open\n");
    return 1;
  }
  std::printf("%d records in %d conversations; group g0 holds %d\n", o.records, o.conversations, o.big);
  // An older database: the records come before the message index.
  exec(db->getDbHandle(),
       "drop trigger conv_records_grams_ai; drop trigger conv_records_grams_ad; drop trigger conv_records_grams_au; "
       "drop table conv_records_grams; drop table conv_grams_convs; drop table conv_grams_pending");
  std::vector<std::string> sample;
  auto start = Clock::now();
  if (!generate(db->getDbHandle(), o, sample)) return 1;
  std::printf("generated and stored in one transaction: %.1f s\n", seconds(Clock::now() - start));
  // Read before the index is built, so the growth printed below is what the build adds to the
  // database.
  const double records_mb = fileMegabytes(db->getDbHandle());
  start = Clock::now();
  // The tables and triggers of the index were dropped above and the records stored without them,
  // so this call meets a full conv_records and has to index all of it.
  if (!store::ensureSearchIndex(db->getDbHandle())) {
    std::fprintf(stderr, "bench: the message index was not built\n");
    return 1;
  }
  std::printf("message index built once on the stored records: %.1f s; database %.0f MB -> %.0f MB\n",
              seconds(Clock::now() - start), records_mb, fileMegabytes(db->getDbHandle()));

  auto query = QueryDAO::getDatabase();
  // A chars of 0 tells queriesOf to pick from kWords instead of cutting Chinese text.
  struct Kind {
    const char* name;
    int chars;
  } kinds[] = {{"1 Chinese character", 1}, {"2 Chinese characters", 2}, {"3 Chinese characters", 3}, {"ASCII word", 0}};
  std::printf("%d queries of each kind\n\n", o.queries);

  sqlite3* handle = db->getDbHandle();
  // One query of a search, rows read and dropped.
  auto rowsOf = [handle](const SqlStatement& sql) {
    sqlite3_stmt* stmt = nullptr;
    size_t rows = 0;
    // A statement that cannot be prepared or bound counts as 0 rows.
    if (sqlite3_prepare_v2(handle, sql.text.c_str(), -1, &stmt, nullptr) != SQLITE_OK ||
        store::bindValues(stmt, sql.values) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) ++rows;
    sqlite3_finalize(stmt);
    return rows;
  };
  // Gives the LIKE test the same form as the index's match, so groupHistory can take either and
  // the two queries differ only in their text condition. The text has one ? and values one entry;
  // the two must stay in step.
  auto plainMatch = [](const std::string& alias, const std::string& q) {
    store::TextMatch m;
    m.text = alias + ".msg_type = 0 and " + alias + ".msg_body like ?" + store::kLikeEscape;
    m.values = {store::containsPattern(q)};
    return m;
  };
  // The text part of the search over every record: the hits counted per
  // conversation, by the index and by the plain test.
  auto plainCounts = [](const std::string& q) {
    // One row comes back for each conversation with a hit, so rowsOf counts conversations here,
    // not messages.
    return SqlStatement{std::string("select conv_id, count(*), max(id) from conv_records where msg_type = 0 and "
                                    "msg_body like ?") + store::kLikeEscape + " group by conv_id",
                        {store::containsPattern(q)}};
  };
  auto groupHistory = [](const store::TextMatch& m) {
    // In SQLite a unary plus before a column keeps that term from using an index. With m.direct
    // set, the conv_id test thus only filters rows, and the planner has to find them through the
    // match's own condition. 'g0' is written into the text, so the only bound values are those of
    // m; another ? placed before m.text would shift them.
    SqlStatement sql{"select a.file_name, a.msg_type, a.id as last_msg_id, a.msg_time, a.msg_body, a.emp_id, "
                     "b.emp_name, b.emp_sex, b.emp_status, b.emp_login_type from conv_records a, employee b "
                     "where a.emp_id = b.emp_id and " + std::string(m.direct ? "+" : "") +
                         "a.conv_id = 'g0' and " + m.text + " order by a.msg_time desc, a.id desc",
                     m.values};
    return sql;
  };
  // Each of the three takes the same query and answers a result count, which lets timeQueries run
  // them alike. An index search that gives no value counts as 0 hits. The lambdas hold references
  // to main's locals.
  struct Operation {
    const char* name;
    std::function<size_t(const std::string&)> run;
    std::function<size_t(const std::string&)> indexed;
    std::function<size_t(const std::string&)> plain;
  } operations[] = {
      {"message search over every record (conversation list)",
       [&](const std::string& q) { return query->getConversationBySearchConvRecord(q).size(); },
       [&](const std::string& q) { return store::textMessageHitsByConversation(handle, q).value_or(
                                        std::vector<store::ConversationHits>{}).size(); },
       [&](const std::string& q) { return rowsOf(plainCounts(q)); }},
      {"history search of group g0 (the store's search also finds the records of matching members)",
       [&](const std::string& q) { return query->searchConvRecordsInConvWithSearchStrWithConvType("g0", q, 1).size(); },
       [&](const std::string& q) { return rowsOf(groupHistory(store::textMessageMatch(handle, "a", q, std::string("g0")))); },
       [&](const std::string& q) { return rowsOf(groupHistory(plainMatch("a", q))); }},
  };
  for (const Operation& op : operations) {
    std::printf("%s\n", op.name);
    std::printf("  %-22s %10s %10s %10s %10s %10s %10s %8s\n", "query", "store p50", "store p95", "index p50",
                "index p95", "LIKE p50", "LIKE p95", "ratio");
    // The ratio is the plain p95 over the indexed one: 120 ms against 4 ms prints 30.0x. A p95 of
    // 0 prints 0.0 instead of dividing by it.
    auto print = [](const char* label, const Timing& store_op, const Timing& fast, const Timing& plain) {
      std::printf("  %-22s %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f %7.1fx\n", label, store_op.p50_ms,
                  store_op.p95_ms, fast.p50_ms, fast.p95_ms, plain.p50_ms, plain.p95_ms,
                  fast.p95_ms > 0 ? plain.p95_ms / fast.p95_ms : 0.0);
    };
    Timing store_all, fast_all, plain_all;
    for (const Kind& k : kinds) {
      // The three ways get one and the same list, so a row of the table compares equal work.
      auto qs = queriesOf(sample, k.chars, o.queries);
      Timing store_op = timeQueries(qs, op.run);
      Timing fast = timeQueries(qs, op.indexed);
      Timing plain = timeQueries(qs, op.plain);
      print(k.name, store_op, fast, plain);
      // The single times are pooled, since a percentile of all queries cannot be had from the
      // percentiles of each kind. With the defaults the pool holds up to 120 times for each way.
      store_all.ms.insert(store_all.ms.end(), store_op.ms.begin(), store_op.ms.end());
      fast_all.ms.insert(fast_all.ms.end(), fast.ms.begin(), fast.ms.end());
      plain_all.ms.insert(plain_all.ms.end(), plain.ms.begin(), plain.ms.end());
    }
    for (Timing* t : {&store_all, &fast_all, &plain_all}) {
      t->p50_ms = bench::percentile(t->ms, 0.5);
      t->p95_ms = bench::percentile(t->ms, 0.95);
    }
    print("all", store_all, fast_all, plain_all);
    std::printf("\n");
  }
  // The history screens of group g0: opening the history search screen
  // (the newest page behind the search bar, one record more telling
  // whether older ones wait), and
  // opening the history on a hit (the page around it, as the history
  // screen reads it), for hits spread over the whole group.
  {
    std::vector<int32_t> hits;
    for (const nlohmann::json& row : db->querySql({"select id from conv_records where conv_id = 'g0' order by id", {}})) {
      hits.push_back(row.value("id", 0));
    }
    std::mt19937 rng(11);
    std::vector<std::string> picks;
    for (int i = 0; i < o.queries && !hits.empty(); ++i) {
      // Draws a position in hits, not an id, so each stored record of g0 is equally likely even
      // where ids have gaps. An id may be drawn twice.
      picks.push_back(std::to_string(hits[std::uniform_int_distribution<size_t>(0, hits.size() - 1)(rng)]));
    }
    // The picks only set how often the screen is opened; the id itself is not used, as the newest
    // page is the same each time.
    const Timing open = timeQueries(picks, [&](const std::string&) {
      return db->getConvRecordsBeforeAndLimit("g0", std::nullopt, 11).size();
    });
    // Sets just the conversation's id and a last_record carrying the hit's msgId; the other fields
    // keep their defaults.
    auto around = [&](const std::string& id) {
      Conversation conv;
      conv.conv_id = "g0";
      auto hit = std::make_shared<ConvRecord>();
      hit->msgId = std::stoi(id);
      conv.last_record = hit;
      return query->getConvRecordWindowByConversation(conv, 41).result_array.size();
    };
    const Timing page = timeQueries(picks, around);
    std::printf("history screens of group g0 (%zu records), %zu openings each\n", hits.size(), picks.size());
    std::printf("  %-44s p50 %8.2f ms  p95 %8.2f ms  (goal: p95 at most 50 ms)\n", "history search screen, first page",
                open.p50_ms, open.p95_ms);
    std::printf("  %-44s p50 %8.2f ms  p95 %8.2f ms  (goal: p95 at most 50 ms)\n", "history on a hit, page around it",
                page.p50_ms, page.p95_ms);
    std::printf("\n");
  }
  // What the index costs the writes: an offline batch of new records in
  // one transaction, live records one by one, and deleting a
  // conversation's records, each with the triggers keeping the index.
  {
    std::mt19937 rng(7);
    const std::vector<std::string> han = hanChars();
    sqlite3_stmt* rec = nullptr;
    // Sender, type and time are fixed, so only the conversation and the text vary. Type 0 makes
    // each row a text message like the ones searched above.
    sqlite3_prepare_v2(handle, "insert into conv_records(conv_id, emp_id, msg_type, msg_body, msg_time) "
                       "values(?, 1, 0, ?, '1700000000')", -1, &rec, nullptr);
    auto insert = [&](const std::string& conv) {
      const std::string text = body(rng, han);
      sqlite3_bind_text(rec, 1, conv.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(rec, 2, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(rec);
      sqlite3_reset(rec);
    };
    const int batch = 20000, single = 500;
    auto begin = Clock::now();
    exec(handle, "BEGIN");
    // Odd turns go to "w1", which gets 10,000 records, the batch / 2 printed below. Even turns go
    // to the odd ids from "1" to "499".
    for (int i = 0; i < batch; ++i) insert(i % 2 ? "w1" : std::to_string(1 + i % 500));
    exec(handle, "COMMIT");
    // The COMMIT lies inside the timed span, so its cost is shared by the whole batch: 2 s in all
    // would print as 100 us per record.
    const double batch_us = seconds(Clock::now() - begin) * 1e6 / batch;
    begin = Clock::now();
    // No transaction is open here, so SQLite commits after each insert, and the figure includes
    // one commit per record.
    for (int i = 0; i < single; ++i) insert(std::to_string(1 + i % 500));
    const double single_us = seconds(Clock::now() - begin) * 1e6 / single;
    sqlite3_finalize(rec);
    begin = Clock::now();
    exec(handle, "delete from conv_records where conv_id = 'w1'");
    std::printf("writes with the index: %.0f us per record in a batch of %d, %.0f us per record alone, "
                "deleting a conversation of %d records %.2f s\n",
                batch_us, batch, single_us, batch / 2, seconds(Clock::now() - begin));
  }
  OrvixDAO::releaseDatabase();
  // With an error_code, remove_all reports a failure there instead of throwing, so a folder that
  // cannot be removed does not change the exit code.
  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
