// The plug-in bridge's cost: a page's script makes 10,000 Echo calls, each
// answered through the whole bridge (queue, nudge, plug-in, callback
// evaluated), against the same number of bare engine evaluations of the
// same callback in the same run, five rounds of each in turns. Reports the
// ratio of the fastest rounds and the round trip's median and 95th
// percentile in the fastest bridged round (from one call's start to the
// next).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "NetWorks/server_info.h"
#include "hybrid/bridge/hybrid_container_view_controller.h"
#include "hybrid/bridge/plugin_registry.h"
#include "hybrid/plugins/simple_plugins.h"
#include "platform/run_loop.h"
#include "platform/ui/web_view.h"

namespace {

constexpr int kCalls = 10000;
using Clock = std::chrono::steady_clock;
std::vector<Clock::time_point> g_marks;

class TimedEcho : public EchoPlugin {
 public:
  bool execute(const hybrid::InvokedUrlCommand& command) override {
    g_marks.push_back(Clock::now());
    return EchoPlugin::execute(command);
  }
};

const char* kPage =
    "<html><body><script>var done = 0; var last = '';\n"
    "function answered(m) { last = m; if (++done < " "10000" ") call(); }\n"
    "function call() { hybrid.exec('Echo', 'echo', [], answered, answered); }\n"
    "</script></body></html>";

void BM_Bridge(benchmark::State& state) {
  networks::PortalHosts hosts = ServerQZInfo::sharedInstance().hosts();
  hosts.production = "http://bench.portal";
  ServerQZInfo::sharedInstance().setHosts(hosts);
  hybrid::registerApplicationPlugins();
  hybrid::PluginRegistry::shared().registerPluginClass("EchoPlugin", [] { return std::make_unique<TimedEcho>(); });
  platform::ui::WebView::setFetcher([](const platform::ui::WebRequest&, std::function<void(platform::ui::WebResponse)> done) {
    platform::ui::WebResponse r;
    r.status = 200;
    r.body = kPage;
    done(r);
  });
  for (auto _ : state) {
    auto page = std::make_shared<HybridContainerViewController>("http://bench.portal/p", std::nullopt);
    page->startPage = "http://bench.portal/p";
    page->view();
    platform::RunLoop::main().runUntilIdle();
    // Both roads in turns, each road's time its fastest round: a neighbour's
    // burst on a shared machine only ever adds time to a round, and both
    // roads get the same chances at it.
    constexpr int kRounds = 5;
    double bridgeBest = 1e9, bareBest = 1e9;
    std::vector<double> trips;
    for (int round = 0; round < kRounds; ++round) {
      g_marks.clear();
      page->webView->stringByEvaluatingJavaScriptFromString("done = 0");
      const auto bridgeStart = Clock::now();
      page->webView->stringByEvaluatingJavaScriptFromString("call()");
      platform::RunLoop::main().runUntilIdle();
      const double bridge = std::chrono::duration<double>(Clock::now() - bridgeStart).count();
      const auto bareStart = Clock::now();
      for (int i = 0; i < kCalls; ++i) {
        page->webView->stringByEvaluatingJavaScriptFromString("answered(\"this is a echo message\")");
      }
      bareBest = std::min(bareBest, std::chrono::duration<double>(Clock::now() - bareStart).count());
      if (bridge >= bridgeBest) continue;
      bridgeBest = bridge;
      trips.clear();
      for (size_t i = 1; i < g_marks.size(); ++i) trips.push_back(std::chrono::duration<double, std::milli>(g_marks[i] - g_marks[i - 1]).count());
      std::sort(trips.begin(), trips.end());
      state.counters["calls"] = static_cast<double>(g_marks.size());
    }
    state.counters["ratio"] = bridgeBest / bareBest;
    state.counters["p50_ms"] = trips.empty() ? 0 : trips[trips.size() / 2];
    state.counters["p95_ms"] = trips.empty() ? 0 : trips[trips.size() * 95 / 100];
    std::printf("bridge round trips: %.2f times a bare engine call (goal at most 3; fastest of %d rounds each), p95 %.4f ms (goal at most 1 ms)\n",
                state.counters["ratio"].value, kRounds, state.counters["p95_ms"].value);
  }
  platform::ui::WebView::setFetcher(nullptr);
}
BENCHMARK(BM_Bridge)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
