// Opening the task board on a long cached list against a short one, in the
// same run and in turns: the board's page is made, its view loaded
// (segments, the provider's cached rows, the grouping by day) and its table
// laid out, so that only the rows on screen are made. The goal: 5,000 tasks
// cost at most 1.3 times what 50 cost.
//
//   task_bench [--long=N] [--short=M] [--runs=R]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_options.h"
#include "NetWorks/cache/portal_store.h"
#include "NetWorks/providers/task_list_providers.h"
#include "Utils/qz_utils.h"
#include "office/tasks/task_view_controller.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/window.h"
#include "shell/rez_account.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  int longList = 5000;
  int shortList = 50;
  int runs = 41;
};

// The cached rows of one user's "my tasks", as the server's pages left them
// (every user's cached tasks are dropped first unless `keepOthers`).
void fillCache(const std::string& user, int count, bool keepOthers = false) {
  auto& store = networks::PortalStore::shared();
  const size_t before = keepOthers ? store.count("TaskListEntity") : 0;
  if (!keepOthers) {
    for (const auto& old : store.findAll("TaskListEntity")) store.deleteObject(old);
  }
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  for (int i = 0; i < count; ++i) {
    const int days = i % 40 - 5;
    nlohmann::json row = {{"uid", "t" + std::to_string(i)},
                          {"itemname", "任务 " + std::to_string(i)},
                          {"taskname", "项目 " + std::to_string(i % 30)},
                          {"personliable", "张三"},
                          {"state", i % 9 == 0 ? "已完成" : i % 3 == 0 ? "待审批" : "待填报"},
                          {"days", days},
                          {"endtime", "/Date(" + std::to_string(now + days * 86400000LL) + ")/"},
                          {"userid", user},
                          {"taskType", "0"},
                          {"updatetime", DataProvider::currentTime() + i}};
    store.createObject("TaskListEntity", row);
  }
  store.save();
  if (store.count("TaskListEntity") != before + static_cast<size_t>(count)) {
    std::fprintf(stderr, "task_bench: %zu of %zu rows stored\n", store.count("TaskListEntity"), before + count);
  }
}

size_t g_rowsShown = 0;
size_t g_cellsMade = 0;

// One opening of the board, in microseconds.
double openBoard(platform::ui::Window& window) {
  const auto t0 = Clock::now();
  auto page = std::make_shared<TaskViewController>("vivuruza://TaskViewController", std::nullopt);
  window.setRootViewController(page);
  page->view()->layoutIfNeeded();
  page->tableView->layoutIfNeeded();
  const auto t1 = Clock::now();
  g_rowsShown = page->taskListDataProvider ? page->taskListDataProvider->allDatas.size() : 0;
  g_cellsMade = page->tableView->visibleCells().size();
  window.setRootViewController(nullptr);
  platform::RunLoop::main().runUntilIdle();
  return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

// The same with the rows held by the provider already (as after paging
// through them): the grouping and the table see every row.
double openBoardHolding(platform::ui::Window& window, const std::vector<networks::ObjectPtr>& rows) {
  // The provider's list as paging left it: handed over whole, not copied
  // row by row inside the timing.
  std::vector<networks::ObjectPtr> held = rows;
  const auto t0 = Clock::now();
  auto page = std::make_shared<TaskViewController>("vivuruza://TaskViewController", std::nullopt);
  window.setRootViewController(page);
  page->taskListDataProvider->allDatas = std::move(held);
  page->querySuccessed(page->taskListDataProvider.get());
  page->view()->layoutIfNeeded();
  page->tableView->layoutIfNeeded();
  const auto t1 = Clock::now();
  g_cellsMade = page->tableView->visibleCells().size();
  window.setRootViewController(nullptr);
  platform::RunLoop::main().runUntilIdle();
  return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

// An opening's own cost is its fastest run: on a shared machine a
// neighbour's bursts only ever add time to a run of half a millisecond,
// and both lists get the same chances at it.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void signIn(const std::string& user) { REZAAccountManager::sharedInstance().account()->loginName = user; }

struct CachedFigures {
  double shortUs = 0, longUs = 0;
  size_t shortRows = 0, longRows = 0, cells = 0;
};

// Both cached lists in turns, as the held lists below are, each list a user
// of its own: the long list's user opens the board first, so that its
// refresh trims the tasks to their newest 75 (the store keeps that many of
// a list over 3,000); the short list's rows go in after, under the other
// user, and stay under the trim.
CachedFigures measureCached(platform::ui::Window& window, const std::string& shortUser, const std::string& longUser,
                            int shortCount, int longCount, int runs) {
  CachedFigures f;
  fillCache(longUser, longCount);
  signIn(longUser);
  openBoard(window);
  fillCache(shortUser, shortCount, true);
  std::vector<double> shortTimes, longTimes;
  for (int r = -1; r < runs; ++r) {  // round -1 warms both up
    signIn(longUser);
    const double longUs = openBoard(window);
    f.longRows = g_rowsShown;
    signIn(shortUser);
    openBoard(window);
    const double shortUs = openBoard(window);
    f.shortRows = g_rowsShown;
    f.cells = g_cellsMade;
    if (r < 0) continue;
    longTimes.push_back(longUs);
    shortTimes.push_back(shortUs);
  }
  f.shortUs = fastest(shortTimes);
  f.longUs = fastest(longTimes);
  return f;
}

std::vector<networks::ObjectPtr> heldRows(int count) {
  std::vector<networks::ObjectPtr> rows;
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  for (int i = 0; i < count; ++i) {
    const int days = i % 40 - 5;
    auto row = std::make_shared<networks::ManagedObject>();
    row->values = {{"uid", "t" + std::to_string(i)}, {"itemname", "任务"}, {"state", i % 9 == 0 ? "已完成" : "待填报"},
                   {"days", days}, {"endtime", "/Date(" + std::to_string(now + days * 86400000LL + i * 1000) + ")/"}};
    rows.push_back(row);
  }
  return rows;
}

// Both held lists in turns, each round's two openings a moment apart, so a
// change in the machine's speed meets both alike. Every timed opening
// follows the closing of a short board: a long board's closing leaves the
// allocator work to do, which would otherwise fall on the next opening.
std::pair<double, double> measureHolding(platform::ui::Window& window, const std::string& user, int shortCount,
                                         int longCount, int runs) {
  fillCache(user, 0);
  const std::vector<networks::ObjectPtr> shortRows = heldRows(shortCount);
  const std::vector<networks::ObjectPtr> longRows = heldRows(longCount);
  openBoardHolding(window, longRows);  // warm-up
  openBoardHolding(window, shortRows);
  std::vector<double> shortTimes, longTimes;
  for (int r = 0; r < runs; ++r) {
    longTimes.push_back(openBoardHolding(window, longRows));
    openBoardHolding(window, shortRows);
    shortTimes.push_back(openBoardHolding(window, shortRows));
  }
  return {fastest(shortTimes), fastest(longTimes)};
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bench::readIntOptions(argc, argv, {{"--long=", &o.longList, 0}, {"--short=", &o.shortList, 0}, {"--runs=", &o.runs, 1}});
  const fs::path home = fs::temp_directory_path() / ("task_bench_" + std::to_string(::getpid()));
  fs::create_directories(home);
  platform::Paths::setHomeFolder(home);
  const std::string user = "bench";
  signIn(user);
  { TaskListDataProvider registers; }  // the task entities exist before the rows go in
  auto window = std::make_shared<platform::ui::Window>();
  window->makeKeyAndVisible();

  const CachedFigures cached = measureCached(*window, user, "bench-long", o.shortList, o.longList, o.runs);
  signIn(user);
  std::printf("  %zu and %zu rows held, %zu cells made\n", cached.shortRows, cached.longRows, cached.cells);
  const double ratio = cached.longUs / cached.shortUs;
  std::printf("task board opened on %d cached tasks: %.0f us (fastest of %d)\n", o.shortList, cached.shortUs, o.runs);
  std::printf("task board opened on %d cached tasks: %.0f us (fastest of %d; the provider keeps the newest 75 of a list over 3,000)\n",
              o.longList, cached.longUs, o.runs);
  std::printf("ratio %.2f (goal at most 1.30): %s\n", ratio, ratio <= 1.3 ? "met" : "not met");

  const auto [shortHeld, longHeld] = measureHolding(*window, user, o.shortList, o.longList, o.runs);
  const double heldRatio = longHeld / shortHeld;
  std::printf("task board showing %d rows it holds: %.0f us; %d rows: %.0f us (%zu cells made)\n", o.shortList,
              shortHeld, o.longList, longHeld, g_cellsMade);
  std::printf("ratio %.2f (goal at most 1.30): %s\n", heldRatio, heldRatio <= 1.3 ? "met" : "not met");
  window.reset();
  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
