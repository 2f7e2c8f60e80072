// What a page around a web view shows while a load goes, checked on a
// manual clock, for both page classes that share the web page host: the
// title empties when a load starts, the bar fades out 0.27 s after its
// delay once the load is done, and a failed load's bar goes 1.5 s + 0.27 s
// after the failure. The loads themselves run on the loopback server; only
// the page's own timers wait for the clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/web_view.h"
#include "platform/web_view_progress.h"
#include "portal-server/portal_server.h"

namespace hybridtest {

using std::chrono::milliseconds;

// Moves the clock by `d` in steps of 5 ms, serving the main loop after each.
inline void advanceClock(platform::ManualClock& clock, milliseconds d) {
  for (milliseconds done{0}; done < d;) {
    const milliseconds step = std::min(milliseconds(5), d - done);
    clock.advance(step);
    done += step;
    platform::RunLoop::main().runUntilIdle();
  }
}

// Moves the clock until the condition holds, at most `limit` of clock time.
inline bool advanceClockUntil(platform::ManualClock& clock, const std::function<bool()>& done,
                              milliseconds limit = milliseconds(5000)) {
  for (milliseconds spent{0}; spent <= limit; spent += milliseconds(5)) {
    platform::RunLoop::main().runUntilIdle();
    if (done()) return true;
    clock.advance(milliseconds(5));
  }
  return done();
}

// The page was opened with the query's fixed title "固定" and its first load
// has ended; `slowUrl` is an address that the server holds at its door.
template <class Page>
void expectTheTitleEmptiesAndTheBarFades(Page& p, portalserver::PortalServer& server, const std::string& slowUrl,
                                         const std::string& slowPath, platform::ManualClock& clock,
                                         const std::function<bool(const std::function<bool()>&)>& pumpUntil) {
  auto& app = platform::ui::Application::shared();
  EXPECT_EQ(p.title(), "固定");
  // The finished load's bar fades out and is forgotten.
  ASSERT_TRUE(advanceClockUntil(clock, [&] { return p.progressBar() == nullptr; })) << "waited for the bar to go";
  EXPECT_FALSE(app.networkActivityIndicatorVisible);
  ASSERT_NE(p.progressTracker(), nullptr);
  EXPECT_DOUBLE_EQ(p.progressTracker()->progress(), 1);

  server.setFile(slowPath, "<title>slow</title>");
  server.hold(slowPath);
  p.webView->loadRequest(slowUrl, platform::ui::WebViewNavigationType::LinkClicked);
  ASSERT_TRUE(pumpUntil([&] { return p.progressBar() != nullptr; })) << "waited for the load to start";
  // While it loads the title is empty, the bar is shown and the estimate
  // has begun.
  EXPECT_EQ(p.title(), "");
  auto bar = p.progressBar();
  EXPECT_DOUBLE_EQ(bar->alpha, 1);
  EXPECT_TRUE(app.networkActivityIndicatorVisible);
  EXPECT_DOUBLE_EQ(p.progressTracker()->progress(), platform::WebViewProgress::kInitialProgressValue);
  // Each estimate reaches the bar 0.8 s after it was made.
  advanceClock(clock, milliseconds(795));
  EXPECT_DOUBLE_EQ(bar->progress(), 0);
  advanceClock(clock, milliseconds(10));
  EXPECT_DOUBLE_EQ(bar->progress(), platform::WebViewProgress::kInitialProgressValue);

  server.release();
  ASSERT_TRUE(pumpUntil([&] { return !p.webView->isLoading() && p.title() == "固定"; })) << "waited for the load";
  EXPECT_FALSE(app.networkActivityIndicatorVisible);
  // Done: the bar fades to nothing in 0.27 s after a delay of the estimate
  // less the bar's progress (1 - 0.1 s), and is then taken away.
  EXPECT_DOUBLE_EQ(bar->alpha, 0);
  advanceClock(clock, milliseconds(900 + 270 - 10));
  EXPECT_EQ(p.progressBar(), bar);
  EXPECT_NE(bar->superview(), nullptr);
  advanceClock(clock, milliseconds(20));
  EXPECT_EQ(p.progressBar(), nullptr);
  EXPECT_EQ(bar->superview(), nullptr);
}

// The page's first load has ended.
template <class Page>
void expectAFailedLoadsBarGoesOneAndAHalfSecondsLater(
    Page& p, platform::ManualClock& clock, const std::function<bool(const std::function<bool()>&)>& pumpUntil) {
  ASSERT_TRUE(advanceClockUntil(clock, [&] { return p.progressBar() == nullptr; })) << "waited for the bar to go";
  // Nothing listens there.
  p.webView->loadRequest("http://127.0.0.1:9/gone.html", platform::ui::WebViewNavigationType::LinkClicked);
  ASSERT_TRUE(pumpUntil([&] { return !p.webView->isLoading() && p.progressBar() != nullptr; }))
      << "waited for the failure";
  auto bar = p.progressBar();
  advanceClock(clock, milliseconds(1490));
  EXPECT_LT(bar->progress(), 1);
  EXPECT_DOUBLE_EQ(bar->alpha, 1);
  advanceClock(clock, milliseconds(15));  // 1.5 s after the failure
  EXPECT_DOUBLE_EQ(bar->progress(), 1);
  EXPECT_DOUBLE_EQ(bar->alpha, 0);
  EXPECT_EQ(p.progressBar(), bar);  // fading for 0.27 s
  advanceClock(clock, milliseconds(250));
  EXPECT_EQ(p.progressBar(), bar);
  advanceClock(clock, milliseconds(20));
  EXPECT_EQ(p.progressBar(), nullptr);
  EXPECT_EQ(bar->superview(), nullptr);
}

}  // namespace hybridtest
