/*
 * Exercises the web view's loading and history, the text view's height, scroll animation, a switch
 * and a page control, mostly by calling the controls directly. The web tests install a static
 * loader that turns a URL into page text or nothing, queue a load, and pump the loop so that it
 * runs. The loader belongs to the class and not to one view, so a web test ends by clearing it, or
 * the next test would inherit it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/text_view.h"
#include "platform/ui/web_view.h"
#include "ui_fixture.h"

using namespace platform::ui;

class InputsTest : public UiTest {};

namespace {
class PageLog : public WebViewDelegate {
 public:
  std::vector<std::string> log;
  bool allow = true;
  bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const std::string& url,
                                                       WebViewNavigationType) override {
    // The question is logged before the answer is given, so a refused load still leaves its
    // "should" entry.
    log.push_back("should " + url);
    return allow;
  }
  void webViewDidStartLoad(WebView&) override { log.push_back("start"); }
  // Reading the title through script here shows that the page is already in place when the finish
  // callback arrives.
  void webViewDidFinishLoad(WebView& w) override { log.push_back("finish " + w.stringByEvaluatingJavaScriptFromString("document.title")); }
  void webViewDidFailLoadWithError(WebView&, int, const std::string&) override { log.push_back("fail"); }
};
}  // namespace

TEST_F(InputsTest, WebViewLoadsOnTheRunLoopAndAnswersItsTitle) {
  PageLog d;
  WebView::setLoader([](const std::string& url) -> std::optional<std::string> {
    if (url == "http://portal/notice") return "<html><head><TITLE>Notice</TITLE></head><body>Hi</body></html>";
    return std::nullopt;
  });
  auto web = std::make_shared<WebView>(Rect(0, 0, 320, 400));
  web->delegate = &d;
  web->loadRequest("http://portal/notice");
  EXPECT_TRUE(web->isLoading());
  // The delegate is asked inside loadRequest itself; start and finish wait for the pump.
  EXPECT_EQ(d.log, (std::vector<std::string>{"should http://portal/notice"}));
  pump();
  EXPECT_EQ(d.log, (std::vector<std::string>{"should http://portal/notice", "start", "finish Notice"}));
  EXPECT_EQ(web->pageText(), "Hi");  // the body's text; the title is apart
  d.log.clear();
  // The loader answers nullopt for this address, which the view reports as a failure.
  web->loadRequest("http://portal/missing");
  pump();
  EXPECT_EQ(d.log.back(), "fail");
  d.log.clear();
  d.allow = false;
  web->loadRequest("http://elsewhere/");
  pump();
  EXPECT_EQ(d.log, (std::vector<std::string>{"should http://elsewhere/"}));
  // A page dropped before it loads tells nobody.
  d.allow = true;
  web->loadHTMLString("<title>x</title>", "");
  // This drops the test's only reference while the load is still queued, so the pump has to cope
  // with a view that may be gone.
  web.reset();
  pump();
  WebView::setLoader(nullptr);
}

TEST_F(InputsTest, WebViewGoesBackAndForwardAndANewLoadEndsTheForwardPages) {
  WebView::setLoader([](const std::string& url) -> std::optional<std::string> {
    return "<title>" + url.substr(url.rfind('/') + 1) + "</title>";
  });
  auto web = std::make_shared<WebView>(Rect(0, 0, 320, 400));
  EXPECT_FALSE(web->canGoBack());
  EXPECT_FALSE(web->canGoForward());
  for (const char* u : {"http://portal/a", "http://portal/b", "http://portal/c"}) {
    web->loadRequest(u);
    pump();
  }
  // The history is a, b, c with c showing, so two steps back reach a, which has nothing behind it.
  web->goBack();
  pump();
  web->goBack();
  pump();
  EXPECT_EQ(web->pageTitle(), "a");
  EXPECT_FALSE(web->canGoBack());
  EXPECT_TRUE(web->canGoForward());
  web->goForward();
  pump();
  EXPECT_EQ(web->pageTitle(), "b");
  EXPECT_TRUE(web->canGoBack());
  EXPECT_TRUE(web->canGoForward());
  web->reload();  // a reload keeps the way forward
  pump();
  EXPECT_TRUE(web->canGoForward());
  // Loading d while b shows drops c, leaving a, b, d.
  web->loadRequest("http://portal/d");
  pump();
  EXPECT_FALSE(web->canGoForward());
  web->goBack();
  pump();
  EXPECT_EQ(web->pageTitle(), "b");
  web->goForward();
  pump();
  EXPECT_EQ(web->pageTitle(), "d");
  web->goForward();  // nothing ahead: stays
  pump();
  EXPECT_EQ(web->pageTitle(), "d");
  WebView::setLoader(nullptr);
}

TEST_F(InputsTest, TextViewHeightFollowsTheText) {
  TextView tv(Rect(0, 0, 110, 40));  // 100 points for text after the padding
  tv.font = Font::systemFont(10);
  tv.setText("");
  // One line of this font is 12 points high and the padding adds 16, even when the text is empty.
  EXPECT_EQ(tv.textHeight(), 12 + 16);
  tv.setText("一二三四五六七八九十一二");  // 12 ideographs: two lines
  EXPECT_EQ(tv.textHeight(), 24 + 16);
  tv.setText("一二\n");  // a trailing break starts a line
  EXPECT_EQ(tv.textHeight(), 24 + 16);
  EXPECT_EQ(tv.contentSize().height, 24 + 16);
  tv.editable = false;
  EXPECT_FALSE(tv.insertText("x"));
}

TEST_F(InputsTest, ScrollAnimationEndsOnTheClockAndSwitchesFlip) {
  class Log : public ScrollViewDelegate {
   public:
    int scrolled = 0, ended = 0;
    void scrollViewDidScroll(ScrollView&) override { ++scrolled; }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { ++ended; }
  } log;
  ScrollView sv(Rect(0, 0, 320, 400));
  sv.setContentSize(Size{320, 1000});
  sv.scrollDelegate = &log;
  // The offset changes at once, even when animated; only the end callback waits for the clock.
  sv.setContentOffset(Point{0, 300}, true);
  EXPECT_EQ(sv.contentOffset().y, 300);
  EXPECT_EQ(log.scrolled, 1);
  EXPECT_EQ(log.ended, 0);
  advance(0.5);
  EXPECT_EQ(log.ended, 1);
  sv.scrollRectToVisible(Rect(0, 900, 10, 50), false);
  // The rectangle ends at 950 and the view is 400 high, so the least scroll that shows it is 550.
  EXPECT_EQ(sv.contentOffset().y, 550);
  EXPECT_EQ(sv.maximumContentOffset().y, 600);

  Switch sw;
  int changes = 0;
  sw.addTarget([&](Control&) { ++changes; }, kValueChanged);
  sw.simulateTap();
  EXPECT_TRUE(sw.isOn());
  sw.setOn(false);  // from code: no event
  EXPECT_EQ(changes, 1);
  PageControl pages;
  pages.setNumberOfPages(3);
  // Three pages allow two steps from page 0, so the third tap stays on page 2.
  pages.tapSide(true);
  pages.tapSide(true);
  pages.tapSide(true);
  EXPECT_EQ(pages.currentPage(), 2);
}
