// Feeds arbitrary pages to the web view: the input is a page, loaded as a
// portal page would be, whose scripts run (duktape, under the time limit);
// then its timers run on the manual clock, and each of its links and
// buttons is tapped in turn, with the timers run again after each tap.
// Every other page a script or a tap navigates to is one small fixed page.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"

using namespace platform::ui;

namespace {

// Taps on one page at most; a page of many links is still tapped through
// its first ones.
constexpr size_t kMaxTaps = 12;
// Clock time the timers get after the load and after each tap.
constexpr auto kTimerRun = std::chrono::seconds(60);

struct Host {
  platform::ScopedManualClock clock;
  std::shared_ptr<Window> window;
  Host() {
    fuzzsupport::scratchHome("web");
    WebView::setFetcher([](const WebRequest&, std::function<void(WebResponse)> done) {
      WebResponse page;
      page.status = 200;
      page.body = "<html><head><title>next</title></head><body><p>next page</p></body></html>";
      done(page);
    });
    window = std::make_shared<Window>();
  }
};

Host& host() {
  static Host* h = new Host;
  return *h;
}

void runTimers() { platform::RunLoop::main().runFor(kTimerRun); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::quietLogs();
  host();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host();
  const std::string html(reinterpret_cast<const char*>(data), size);
  auto web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
  web->loadHTMLString(html, "http://127.0.0.1:9/tormi3v/page.html");
  platform::RunLoop::main().runUntilIdle();
  runTimers();
  size_t taps = 0;
  for (const web::PageItem& item : web->pageItems()) {
    if (item.kind != web::PageItem::Kind::Link && item.kind != web::PageItem::Kind::Button) continue;
    if (taps++ == kMaxTaps) break;
    web->tapElement(item.nodeId);
    platform::RunLoop::main().runUntilIdle();
    runTimers();
  }
  web->pageText();
  web.reset();
  ModalPanel::dismissAllWithoutCalls();
  platform::RunLoop::main().runFor(std::chrono::seconds(1));
  return 0;
}
