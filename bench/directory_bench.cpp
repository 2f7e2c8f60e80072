// The directory store on a generated organisation: storing it through the
// sync path against a bare SQLite bulk insert of the same rows in the same
// run, loading it into memory, and the latency of a department's member
// list and of a pinyin search while a re-sync writes in the background.
//
//   directory_bench [--employees=N] [--depts=M] [--queries=Q] [--page=P]
//
// Defaults: 100,000 employees in 2,000 departments, 200 queries of each
// kind, sync pages of 5,000 links. Besides, 2,000 of the employees also
// belong to one more department, whose opening the contacts tab times, and
// the contacts tab's search (its first screen of hits, checked against the
// first rows of the full ranking) runs during the same re-syncs.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_home.h"
#include "bench_options.h"
#include "bench_memory.h"
#include "org/directory_search.h"
#include "org/org_tunables.h"
#include "platform/paths.h"
#include "store/directory/name_pinyin.h"
#include "store/directory/org_dao.h"
#include "store/store_env.h"
#include "store/store_log.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

struct Options {
  int employees = 100000;
  int depts = 2000;
  int queries = 200;
  int page = 5000;
};

Options parse(int argc, char** argv) {
  Options o;
  bench::readIntOptions(argc, argv, {{"--employees=", &o.employees, 1}, {"--depts=", &o.depts, 1},
                                     {"--queries=", &o.queries, 1}, {"--page=", &o.page, 1}});
  return o;
}

// Each entry is one Chinese character, so the length given to name() counts characters, not bytes.
// Surnames and words for departments share the one pool, which gives the pinyin searches in main
// something to find in both.
const char* const kSyllables[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴", "徐", "孙",
                                  "马", "朱", "胡", "林", "郭", "何", "高", "罗", "郑", "梁", "谢", "宋",
                                  "研", "发", "市", "场", "财", "务", "人", "事", "技", "术", "销", "售"};
// Taken from the array itself, so characters can be added without touching name(). It is 36 now.
constexpr size_t kSyllableCount = sizeof(kSyllables) / sizeof(kSyllables[0]);

// A repeatable pseudo-random name: the seed picks a character by its remainder, then steps through
// a linear congruential generator whose unsigned arithmetic wraps by definition. Seed 1 gives
// index 1 (王), then seed 1103527590 gives index 6 (杨). Equal seeds give equal names, which
// generate() relies on for people with two links.
std::string name(uint32_t seed, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    out += kSyllables[seed % kSyllableCount];
    seed = seed * 1103515245u + 12345u;
  }
  return out;
}

constexpr int kBigDeptMembers = 2000;

// The input of both roads. Departments are JSON because addDept takes them so; links are the
// records saveEmpDepts takes. bareInsert reads the same two lists, so both sides store the same
// rows.
struct Org {
  json depts = json::array();
  std::vector<EmpDeptDL> links;
};

// Builds the organisation from the options alone, without a clock or random source, so runs with
// the same options store the same data. With the defaults it makes 2,001 departments and 102,000
// links.
Org generate(const Options& o) {
  Org org;
  for (int d = 1; d <= o.depts; ++d) {
    // The first 20 departments are top-level; after them every ten consecutive ids share a parent:
    // 21 to 30 lie under 1, 31 to 40 under 2, 2000 under 198. A parent's id is below its child's,
    // so the tree has no cycles.
    int parent = d <= 20 ? 0 : 1 + (d - 21) / 10 % (d - 1);
    org.depts.push_back({{"dept_id", d},
                         {"dept_name", name(uint32_t(d), 3) + "部"},
                         {"dept_name_eng", "Dept " + std::to_string(d)},
                         {"dept_parent", parent},
                         {"dept_sort", d % 7},
                         {"dept_tel", "010"},
                         {"sub_dept", std::to_string(d)},
                         {"update_type", 1}});
  }
  // The big department: a second membership of the first 2,000.
  org.depts.push_back({{"dept_id", o.depts + 1},
                       {"dept_name", "大部门"},
                       {"dept_name_eng", "Big"},
                       {"dept_parent", 0},
                       {"dept_sort", 0},
                       {"dept_tel", "010"},
                       {"sub_dept", std::to_string(o.depts + 1)},
                       {"update_type", 1}});
  // These links stand ahead of the ordinary ones. Where a table keeps one row per employee and
  // replaces it, the later, ordinary link decides the final department and fills in the English
  // name and sex left out here.
  for (int e = 0; e < std::min(o.employees, kBigDeptMembers); ++e) {
    EmpDeptDL l;
    l.empId = 100000 + e;
    l.deptId = o.depts + 1;
    l.empCode = "user" + std::to_string(e);
    // The id, code and name seed must match those in the loop below: both links describe one
    // person, and a different name here would turn the second link into a rename.
    l.empName = name(uint32_t(e) * 7919u + 3u, 3);
    l.empLogo = "0";
    l.updateType = 1;
    org.links.push_back(l);
  }
  for (int e = 0; e < o.employees; ++e) {
    EmpDeptDL l;
    l.empId = 100000 + e;
    // Deals employees out to the departments in turn, 50 to each with the defaults. The big
    // department's id, depts + 1, is out of reach of this remainder.
    l.deptId = 1 + e % o.depts;
    l.empCode = "user" + std::to_string(e);
    l.empName = name(uint32_t(e) * 7919u + 3u, 3);
    l.empNameEng = "User " + std::to_string(e);
    l.empLogo = "0";
    l.empSex = e % 2;
    l.empSort = e % 5;
    l.updateType = 1;
    org.links.push_back(l);
  }
  return org;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU seconds of the calling thread (a loaded machine stretches wall time).
double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Sends the links in slices of at most page records: 102,000 links in pages of 5,000 make 20 full
// calls and one of 2,000. The page must be positive, or the loop would not advance.
bool syncAll(OrgDAO& dao, const Org& org, int page) {
  bool ok = true;
  for (size_t start = 0; start < org.links.size(); start += size_t(page)) {
    size_t end = std::min(org.links.size(), start + size_t(page));
    // The save stands before "&& ok" on purpose: the other way round, one failed page would
    // short-circuit the rest and the timing would cover less work. The result is true only if
    // every page was saved.
    ok = dao.saveEmpDepts(std::vector<EmpDeptDL>(org.links.begin() + long(start), org.links.begin() + long(end))) && ok;
  }
  return ok;
}

// Reports a failing statement on stderr and carries on; callers get no result. SQLite allocates
// the message, so it has to be released with sqlite3_free.
void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "bench: %s\n", error ? error : "?");
    sqlite3_free(error);
  }
}

// The same rows with prepared statements in one transaction on stock
// SQLite, with the store's own table definitions.
double bareInsert(const fs::path& path, sqlite3* store_db, const Org& org, int page, double* cpu_s) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Has to come before the first table is created: SQLite fixes the page size once the database
  // file has content.
  exec(db, "PRAGMA page_size=1024");
  sqlite3_stmt* schema = nullptr;
  sqlite3_prepare_v2(store_db,
                     "select sql from sqlite_master where tbl_name in ('department', 'employee', 'emp_dept') "
                     "and sql is not null",
                     -1, &schema, nullptr);
  while (sqlite3_step(schema) == SQLITE_ROW) exec(db, reinterpret_cast<const char*>(sqlite3_column_text(schema, 0)));
  // The copied definitions include the indexes and triggers on the three tables, since tbl_name
  // matches those too. Rows with a null sql are indexes SQLite makes by itself for constraints,
  // and these appear again with their tables.
  sqlite3_finalize(schema);

  // The pinyin texts the store writes, computed outside the timing.
  std::vector<store::NamePinyin> pinyin, emp_pinyin;
  // Both lists run parallel to org.depts and org.links; the insert loops use one index for a
  // record and its pinyin, so the order must stay the same.
  for (const json& d : org.depts) pinyin.push_back(store::directoryNamePinyin(d["dept_name"].get<std::string>()));
  for (const EmpDeptDL& l : org.links) emp_pinyin.push_back(store::directoryNamePinyin(l.empName));

  // SQLITE_TRANSIENT makes SQLite copy the text at once. Several callers pass a temporary string
  // from the JSON, which is gone before sqlite3_step reads the binding.
  auto text = [](sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
  };
  auto start = Clock::now();
  double cpu = threadCpuSeconds();
  // This first transaction takes all the departments together with the first page of links.
  exec(db, "BEGIN");
  sqlite3_stmt* dept = nullptr;
  sqlite3_prepare_v2(db,
                     "insert or replace into department(dept_id, dept_name, dept_name_eng, dept_parent, dept_sort, "
                     "dept_tel, sub_dept, dept_pinyin, dept_pinyin_all, dept_pinyin_simple) values (?,?,?,?,?,?,?,?,?,?)",
                     -1, &dept, nullptr);
  for (size_t i = 0; i < org.depts.size(); ++i) {
    const json& d = org.depts[i];
    sqlite3_bind_int(dept, 1, d["dept_id"].get<int>());
    text(dept, 2, d["dept_name"].get<std::string>());
    text(dept, 3, d["dept_name_eng"].get<std::string>());
    sqlite3_bind_int(dept, 4, d["dept_parent"].get<int>());
    sqlite3_bind_int(dept, 5, d["dept_sort"].get<int>());
    text(dept, 6, d["dept_tel"].get<std::string>());
    text(dept, 7, d["sub_dept"].get<std::string>());
    text(dept, 8, pinyin[i].pinyin_all_with_space);
    text(dept, 9, pinyin[i].pinyin_all);
    text(dept, 10, pinyin[i].pinyin_simple);
    sqlite3_step(dept);
    // A statement must be reset before it can be bound and run again. Reset keeps the old
    // bindings, so each pass has to bind every parameter anew, as it does here.
    sqlite3_reset(dept);
  }
  sqlite3_finalize(dept);
  sqlite3_stmt* emp = nullptr;
  sqlite3_stmt* link = nullptr;
  // The literals 2 and 'N' take no parameter, so the numbering runs on past them: parameter 4 is
  // emp_name, not emp_status.
  sqlite3_prepare_v2(db,
                     "insert or replace into employee(emp_id, emp_code, emp_dept_id, emp_status, emp_info_flag, "
                     "emp_name, emp_name_eng, emp_logo, emp_sex, emp_pinyin, emp_pinyin_all, emp_pinyin_simple) "
                     "values (?,?,?,2,'N',?,?,?,?,?,?,?)",
                     -1, &emp, nullptr);
  sqlite3_prepare_v2(db,
                     "insert or replace into emp_dept(emp_id, dept_id, rank_id, prof_id, area_id, emp_sort) "
                     "values (?,?,?,?,?,?)",
                     -1, &link, nullptr);
  size_t in_page = 0;
  for (size_t i = 0; i < org.links.size(); ++i) {
    const EmpDeptDL& l = org.links[i];
    sqlite3_bind_int(emp, 1, l.empId);
    text(emp, 2, l.empCode);
    sqlite3_bind_int(emp, 3, l.deptId);
    text(emp, 4, l.empName);
    text(emp, 5, l.empNameEng);
    text(emp, 6, l.empLogo);
    sqlite3_bind_int(emp, 7, l.empSex);
    text(emp, 8, emp_pinyin[i].pinyin_all_with_space);
    text(emp, 9, emp_pinyin[i].pinyin_all);
    text(emp, 10, emp_pinyin[i].pinyin_simple);
    sqlite3_step(emp);
    sqlite3_reset(emp);
    sqlite3_bind_int(link, 1, l.empId);
    sqlite3_bind_int(link, 2, l.deptId);
    sqlite3_bind_int(link, 3, l.rankId);
    sqlite3_bind_int(link, 4, l.profId);
    sqlite3_bind_int(link, 5, l.areaId);
    sqlite3_bind_int(link, 6, l.empSort);
    sqlite3_step(link);
    sqlite3_reset(link);
    // One transaction per sync page, as the store commits.
    if (++in_page == size_t(page)) {
      // With 102,000 links this commits 20 times, and the COMMIT after the loop stores the last
      // 2,000. When the links fill the pages exactly, that last transaction is simply empty.
      exec(db, "COMMIT");
      exec(db, "BEGIN");
      in_page = 0;
    }
  }
  exec(db, "COMMIT");
  // Read after the last COMMIT, so its writing counts, and before the statements and the database
  // are closed, which does not.
  double elapsed = seconds(Clock::now() - start);
  *cpu_s = threadCpuSeconds() - cpu;
  sqlite3_finalize(emp);
  sqlite3_finalize(link);
  sqlite3_close(db);
  return elapsed;
}

// Takes seconds and returns milliseconds; the samples come by value because sorting would disturb
// the caller's order. For 200 samples it returns the one at index 190, the 191st smallest; for
// none, 0.
double p95Millis(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  size_t index = std::min(samples.size() - 1, size_t(double(samples.size()) * 0.95));
  return samples[index] * 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  const fs::path home = bench::makeBenchHome("directory_bench");
  bench::signInBenchUser();
  store::setStoreLogSink(nullptr);

  std::printf("directory of %d employees in %d departments, sync pages of %d links\n", o.employees, o.depts, o.page);
  const Org org = generate(o);
  OrgDAO dao;
  dao.initDatabase("1");
  // A null handle is the sign that opening failed. The rest needs the handle, bareInsert too,
  // which reads the table definitions through it.
  if (!dao.getDbHandle()) {
    std::fprintf(stderr, "bench: the IM database did not open\n");
    return 1;
  }

  auto start = Clock::now();
  double cpu = threadCpuSeconds();
  // If the departments fail, no links are sent at all; the run goes on, but "stored" is reported
  // as NO and the exit code is 1.
  bool stored = dao.addDept(org.depts) && syncAll(dao, org, o.page);
  double sync_s = seconds(Clock::now() - start);
  double sync_cpu = threadCpuSeconds() - cpu;
  double bare_cpu = 0;
  // Runs after the sync and in a file of its own in the bench home, so the two roads do not share
  // a database.
  double bare_s = bareInsert(home / "bare.sqlite", dao.getDbHandle(), org, o.page, &bare_cpu);

  // Taken once bareInsert has released its pinyin lists. The generated organisation is alive at
  // this reading and the later one, so it cancels out of the difference.
  const bench::MemoryReading before_load = bench::readMemory();
  start = Clock::now();
  cpu = threadCpuSeconds();
  dao.getAllDeptId();
  dao.getEmployeeList();
  double load_s = seconds(Clock::now() - start);
  double load_cpu = threadCpuSeconds() - cpu;
  size_t loaded = dao.conn()->allEmpArray()->size();

  // The contacts tab's search index over the loaded snapshot (once per
  // snapshot; the re-syncs below leave the snapshot as it is).
  auto snapshot = dao.conn()->allEmpArray();
  start = Clock::now();
  // The time of this whole call is reported as the index's; asking for a single row keeps the
  // result small.
  org::DirectorySearch::shared().firstRowsIn(snapshot, "zz", 1);
  const double index_s = seconds(Clock::now() - start);
  // What the in-memory directory holds once loaded: its records and tables,
  // the search forms and the departments' member lists.
  org::deptMembers(snapshot, 1, 1);
  const bench::MemoryReading after_load = bench::readMemory();
  const double bytes_per_person =
      double(bench::grown(before_load.heapBytes, after_load.heapBytes)) / double(std::max<size_t>(1, loaded));
  // Full syllables and initials mixed. The query loops step through this list with i % 5 and
  // through the next with i % 8, so those numbers must change with the lists.
  const char* const kSearches[] = {"zhang", "wl", "li", "yanfa", "zw"};
  const char* const kTabSearches[] = {"z", "zh", "l", "li", "w", "ch", "zw", "user1"};
  bool sameRows = true;
  size_t fullHits = 0;
  std::vector<double> full_s;
  for (const char* q : kTabSearches) {
    auto t = Clock::now();
    auto all = org::DirectorySearch::shared().allRowsIn(snapshot, q);
    // Eight samples only, so the 95th percentile of the full ranking falls on index 7, the slowest
    // query. They are taken before the writer starts, unlike the first-screen times they are
    // compared with.
    full_s.push_back(seconds(Clock::now() - t));
    fullHits += all.emps.size();
    auto first = org::DirectorySearch::shared().firstRowsIn(snapshot, q, org::kSearchFirstScreenRows);
    // A query with fewer hits than a screen has to return them all; the size check catches missing
    // or extra rows, and std::equal then checks the order.
    const size_t n = std::min(all.emps.size(), org::kSearchFirstScreenRows);
    sameRows = sameRows && first.emps.size() == n && std::equal(first.emps.begin(), first.emps.end(), all.emps.begin());
  }

  // The same pinyin searches with no writer, to tell the search's own cost
  // from its waits on a re-sync.
  std::vector<double> quiet_search_s;
  for (int i = 0; i < o.queries; ++i) {
    auto t = Clock::now();
    dao.getDeptByNameOrPinyinAndType(kSearches[i % 5], 0);
    quiet_search_s.push_back(seconds(Clock::now() - t));
  }

  // Queries while the same directory is synchronised again.
  std::atomic<bool> stop{false};
  std::atomic<int> resyncs{0};
  // Works on dao and org by reference, so it must be joined before main leaves their scope. The
  // stop flag is read only between full passes: a pass under way is finished and counted.
  std::thread writer([&] {
    while (!stop.load()) {
      syncAll(dao, org, o.page);
      ++resyncs;
    }
  });
  std::vector<double> members_s, search_s, tab_search_s, big_dept_s, big_members_s;
  size_t found = 0;
  for (int i = 0; i < o.queries; ++i) {
    auto t = Clock::now();
    // Steps of 37 spread the queries: departments 1, 38, 75 and so on. As 37 and 2,000 have no
    // common factor, the 200 default queries hit 200 different departments, and the big one is not
    // among them.
    found += dao.getEmpsByDeptIDAndLevel(1 + (i * 37) % o.depts, 1).size();
    members_s.push_back(seconds(Clock::now() - t));
    t = Clock::now();
    found += dao.getDeptByNameOrPinyinAndType(kSearches[i % 5], 0).size();
    search_s.push_back(seconds(Clock::now() - t));
    t = Clock::now();
    found += org::DirectorySearch::shared().firstRowsIn(snapshot, kTabSearches[i % 8], org::kSearchFirstScreenRows).emps.size();
    tab_search_s.push_back(seconds(Clock::now() - t));
    // What opening a department asks: its members (from the in-memory
    // directory), then its sub-departments (from the database).
    t = Clock::now();
    // Both samples below run from the same start: big_members_s stops after the members,
    // big_dept_s also takes in the sub-department query, hence the report's "of which".
    found += org::deptMembers(snapshot, o.depts + 1, 1).size();
    big_members_s.push_back(seconds(Clock::now() - t));
    // No generated department has the big one as its parent, so this measures the query itself
    // rather than the reading of many rows.
    found += dao.getLocalNextDeptInfoWithLevelAndLevel(std::to_string(o.depts + 1), 1).size();
    big_dept_s.push_back(seconds(Clock::now() - t));
  }
  stop.store(true);
  // The pass counter is read for the report only after this join, so it is final by then.
  writer.join();

  // Wall times; the report sets the CPU ratio beside it, which leaves out time spent waiting but
  // counts this thread's work alone.
  const double store_ratio = sync_s / bare_s;
  std::printf("stored: %s\n", stored ? "yes" : "NO");
  std::printf("sync path %.3f s (cpu %.3f s), bare SQLite %.3f s (cpu %.3f s): ratio %.2f, cpu ratio %.2f "
              "(target at most 1.5)\n",
              sync_s, sync_cpu, bare_s, bare_cpu, store_ratio, sync_cpu / bare_cpu);
  std::printf("load into memory %.3f s (cpu %.3f s) for %zu records: ratio to 1 s %.2f (target under 1 s)\n", load_s,
              load_cpu, loaded, load_s / 1.0);
  std::printf("in-memory directory: %.0f bytes a person (goal at most 400) over %zu records, heap %.1f MB, "
              "resident %.1f MB more\n",
              bytes_per_person, loaded, bench::megabytes(bench::grown(before_load.heapBytes, after_load.heapBytes)),
              bench::megabytes(bench::grown(before_load.residentBytes, after_load.residentBytes)));
  std::printf("during %d background re-syncs: member list p95 %.2f ms, pinyin search p95 %.2f ms "
              "(target 5 ms each; %zu hits)\n",
              resyncs.load(), p95Millis(members_s), p95Millis(search_s), found);
  std::printf("pinyin search with no re-sync: p95 %.2f ms\n", p95Millis(quiet_search_s));

  std::printf("contacts tab search: index %.3f s once per snapshot; first %zu rows p95 %.2f ms during the re-syncs "
              "(target 5 ms) against the full ranking p95 %.2f ms (%zu hits over %zu queries): ratio %.3f; "
              "same first rows: %s\n",
              index_s, org::kSearchFirstScreenRows, p95Millis(tab_search_s), p95Millis(full_s), fullHits,
              sizeof(kTabSearches) / sizeof(kTabSearches[0]), p95Millis(tab_search_s) / p95Millis(full_s),
              sameRows ? "yes" : "NO");
  std::printf("opening a department of %d members: p95 %.2f ms during the re-syncs (target 5 ms), of which its "
              "members p95 %.2f ms\n",
              kBigDeptMembers, p95Millis(big_dept_s), p95Millis(big_members_s));

  std::error_code ec;
  // The error_code overload keeps a failed clean-up from throwing and so from changing the exit
  // code.
  fs::remove_all(home, ec);
  // Only correctness decides the exit code: rows that failed to store or a first screen that
  // differs from the full ranking. A missed time or memory target shows in the printed figures
  // alone.
  return stored && sameRows ? 0 : 1;
}
