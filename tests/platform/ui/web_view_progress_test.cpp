// The web view's progress tracker: what it estimates as a load goes (a new
// navigation from 0, a started load, redirect hops, the end), what it passes
// on to the delegate behind it, and a failed load left uncompleted.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/run_loop.h"
#include "platform/ui/web_view.h"
#include "platform/web_view_progress.h"
#include "ui_fixture.h"

using namespace platform::ui;

namespace {

struct BehindTracker : WebViewDelegate {
  std::vector<std::string> events;
  bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const std::string& url,
                                                       WebViewNavigationType) override {
    events.push_back("ask " + url);
    return url.find("refused") == std::string::npos;
  }
  void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
  void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
  void webViewDidFailLoadWithError(WebView&, int, const std::string&) override { events.push_back("fail"); }
};

class WebViewProgressTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // path -> (status, location or body); anything else fails.
    WebView::setFetcher([this](const WebRequest& r, std::function<void(WebResponse)> done) {
      WebResponse out;
      auto it = pages.find(r.url);
      if (it == pages.end()) {
        out.failed = true;
      } else if (it->second.first >= 300) {
        out.status = it->second.first;
        out.location = it->second.second;
      } else {
        out.status = 200;
        out.body = it->second.second;
      }
      done(out);
    });
    web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    web->delegate = &behind;
    tracker = std::make_unique<platform::WebViewProgress>(*web);
    tracker->progressBlock = [this](double p) { reports.push_back(p); };
  }
  void TearDown() override {
    tracker.reset();
    web.reset();
    WebView::setFetcher(nullptr);
    UiTest::TearDown();
  }
  void open(const std::string& url) {
    web->loadRequest(url);
    platform::RunLoop::main().runUntilIdle();
  }

  std::map<std::string, std::pair<int, std::string>> pages;
  BehindTracker behind;
  std::shared_ptr<WebView> web;
  std::unique_ptr<platform::WebViewProgress> tracker;
  std::vector<double> reports;
};

TEST_F(WebViewProgressTest, EstimatesEachStepOfALoadAndPassesEveryEventOn) {
  pages["http://h/a"] = {200, "<title>a</title>"};
  pages["http://h/r1"] = {302, "http://h/r2"};
  pages["http://h/r2"] = {302, "http://h/a"};
  open("http://h/a");
  EXPECT_EQ(reports, (std::vector<double>{0, 0.1, 1}));
  EXPECT_EQ(behind.events, (std::vector<std::string>{"ask http://h/a", "start", "finish"}));
  EXPECT_EQ(web->delegate, tracker.get());

  // Two redirect hops: each moves the estimate half the way to the half mark.
  reports.clear();
  open("http://h/r1");
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_DOUBLE_EQ(reports[0], 0);
  EXPECT_DOUBLE_EQ(reports[1], 0.1);
  EXPECT_DOUBLE_EQ(reports[2], 0.3);
  EXPECT_DOUBLE_EQ(reports[3], 0.4);
  EXPECT_DOUBLE_EQ(reports[4], 1);

  // A jump inside the shown document starts nothing.
  reports.clear();
  EXPECT_TRUE(tracker->webViewShouldStartLoadWithRequestNavigationType(*web, web->url() + "#part",
                                                                       WebViewNavigationType::LinkClicked));
  EXPECT_TRUE(reports.empty());
}

TEST_F(WebViewProgressTest, AFailedOrRefusedLoadIsNotCompleted) {
  pages["http://h/r"] = {302, "http://h/gone"};
  open("http://h/r");
  EXPECT_EQ(behind.events.back(), "fail");
  ASSERT_FALSE(reports.empty());
  EXPECT_LT(reports.back(), 1);
  EXPECT_DOUBLE_EQ(tracker->progress(), 0.3);

  // A refused navigation is not a load: the estimate stays.
  reports.clear();
  open("http://h/refused");
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(behind.events.back(), "ask http://h/refused");
}

TEST_F(WebViewProgressTest, GoesOutOfTheChainWhenDropped) {
  tracker.reset();
  EXPECT_EQ(web->delegate, &behind);
}

}  // namespace
