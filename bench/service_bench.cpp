// A service account's screen over a long and a short stored stream, in one
// run: opening the account until its newest window is shown (the screen
// pushed, the cached window read, laid out) on a stream of 10,000 stored
// messages against one of 100, as the ratio of their medians (goal: at
// most 1.5, since the screen reads a window, not the whole stream).
//
//   service_bench [--big=N] [--small=N] [--opens=N]
#include <unistd.h>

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
#include "NetWorks/providers/service_content_provider.h"
#include "NetWorks/server_info.h"
#include "office/office_pages.h"
#include "office/service_detail_view_controller.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "shell/rez_account.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// opens counts pairs: each one opens both streams once.
struct Options {
  int big = 10000;
  int small = 100;
  int opens = 30;
};

Options parse(int argc, char** argv) {
  Options o;
  bench::readIntOptions(argc, argv, {{"--big=", &o.big, 1}, {"--small=", &o.small, 1},
                                     {"--opens=", &o.opens, 1}});
  return o;
}

// Stores count messages one minute apart, the last one newest: of 100 messages, it lies 5,940
// seconds after the first. The service name is part of msgcode, so the codes of the two streams do
// not collide. Answers whether the save succeeded.
bool store(const std::string& service, int count) {
  auto& s = networks::PortalStore::shared();
  for (int i = 0; i < count; ++i) {
    s.createObject("ServiceContentListEntity",
                   {{"employeeid", "10001"}, {"serviceresid", service}, {"type", 1},
                    {"datetime", 1767225600.0 + 60.0 * i}, {"msgcode", service + "-" + std::to_string(i)},
                    {"content", "第 " + std::to_string(i) + " 条消息"}, {"updatetime", 0}});
  }
  return s.save();
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  // The process id in the name keeps runs at the same time in separate folders.
  const fs::path home = fs::temp_directory_path() / ("service_bench_" + std::to_string(::getpid()));
  fs::create_directories(home);
  platform::Paths::setHomeFolder(home);
  // No portal answers: the screen shows what it has stored.
  networks::PortalHosts hosts = ServerQZInfo::sharedInstance().hosts();
  hosts.production = hosts.productionHttps = "http://127.0.0.1:9";
  ServerQZInfo::sharedInstance().setHosts(hosts);
  // Must equal the employeeid that store writes into each message.
  REZAAccountManager::sharedInstance().account()->userid = "10001";
  { ServiceContentDataProvider schema; }
  if (!store("big", o.big) || !store("small", o.small)) {
    std::fprintf(stderr, "service_bench: storing the messages failed\n");
    return 1;
  }
  std::printf("streams of %d and %d stored messages\n", o.big, o.small);

  auto window = std::make_shared<platform::ui::Window>();
  // The root page gives each opening something to pop back to.
  auto root = std::make_shared<platform::ui::ViewController>();
  auto nav = std::make_shared<platform::ui::NavigationController>(root);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();

  // Times one opening from building the page to the finished layout. The push is not animated, and
  // the cache read, reload and layout are called directly, so their work falls inside the span.
  auto open = [&](const char* service) {
    const auto start = Clock::now();
    auto page = std::make_shared<ServiceDetailViewController>("vivuruza://ServiceDetailViewController",
                                                              nlohmann::json{{"serviceResId", service}});
    nav->pushViewController(page, false);
    page->serviceContentDataProvider->fetchDataFromCache();
    page->tableView->reloadData();
    page->tableView->layoutIfNeeded();
    const double took = bench::millis(Clock::now() - start);
    // Checked after the clock has stopped. A wrong count is only reported; the time still goes
    // into the medians.
    if (page->shownMessages().size() != 3) std::fprintf(stderr, "service_bench: the window is not 3 messages\n");
    nav->popToRootViewControllerAnimated(false);
    return took;
  };
  // One opening of each stream is left out of the figures, so first-time costs do not weigh on
  // them.
  open("big");
  open("small");
  std::vector<double> bigOpens, smallOpens;
  // The two streams take turns, so a slower spell of the machine touches both medians.
  for (int i = 0; i < o.opens; ++i) {
    bigOpens.push_back(open("big"));
    smallOpens.push_back(open("small"));
  }
  const double b = bench::median(bigOpens), s = bench::median(smallOpens);
  // Medians of 6 ms and 5 ms give 1.20 and print ok. A missed goal changes only the printed word,
  // not the exit code.
  const double ratio = b / s;
  std::printf("open a service account, newest window shown: %d messages %.2f ms, %d messages %.2f ms "
              "(medians of %d); ratio %.2f (goal <= 1.5) %s\n",
              o.big, b, o.small, s, o.opens, ratio, ratio <= 1.5 ? "ok" : "MISSED");
  // Work still queued on the main loop runs while the home folder exists.
  platform::RunLoop::main().runUntilIdle();
  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
