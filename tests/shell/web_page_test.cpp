// The plain web page: what it loads, its toolbar through a few pages, and
// stop.
#include <memory>
#include <string>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/sdk_web_view_controller.h"
#include "shell_test_support.h"

namespace {

// Pushes web pages onto a navigation controller and watches what they load, how the toolbar and
// title follow, and where links and stop lead. A loader installed for all web views answers from
// memory and records each address, so no web server is needed for the pages. A load is queued when
// it is requested and runs when the run loop is drained, which lets a test look at a page before,
// during and after loading.
class WebPage : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // The current hosts are read, changed and written back, so entries other than production keep
    // their values.
    networks::PortalHosts h = ServerQZInfo::sharedInstance().hosts();
    h.production = "http://portal.test/tormi3v";
    ServerQZInfo::sharedInstance().setHosts(h);
    platform::ui::WebView::setLoader([this](const std::string& url) -> std::optional<std::string> {
      loads.push_back(url);
      const std::string name = url.substr(url.rfind('/') + 1);
      return "<html><title>" + name + "</title><body>" + name + " text</body></html>";
    });
    router_.open();
    root_ = router_.root;
    nav_ = router_.nav;
  }
  void TearDown() override {
    router_.close();
    platform::ui::WebView::setLoader(nullptr);
    ShellFixture::TearDown();
  }
  // Returns with the load already run. Tests that need the state before it push the page
  // themselves.
  std::shared_ptr<QZWebViewController> open(const std::string& url) {
    auto page = std::make_shared<QZWebViewController>(url, std::nullopt);
    page->setNavigator(nav_);
    nav_->pushViewController(page, false);
    platform::RunLoop::main().runUntilIdle();
    return page;
  }
  // One digit each for back, forward, refresh and stop, in that order: "1011" means that only
  // forward is off.
  static std::string enabled(const SDKWebViewController& p) {
    std::string s;
    for (const auto& item : {p.backItem, p.forwardItem, p.refreshItem, p.stopItem}) s += item->enabled ? '1' : '0';
    return s;
  }

  std::vector<std::string> loads;
  std::shared_ptr<SDKViewController> root_;
  std::shared_ptr<SDKNavigationController> nav_;
  shelltest::RouterWindow router_;
};

TEST_F(WebPage, WhatThePageLoads) {
  // The address may be given directly or percent-encoded in the "url" parameter of a page link. A
  // page link without one, a file address and a host outside the portal each load nothing, and the
  // foreign host is refused in both forms.
  struct Case {
    const char* pageUrl;
    const char* loaded;  // nullptr: nothing
  } cases[] = {
      {"http://portal.test/tormi3v/a.html", "http://portal.test/tormi3v/a.html"},
      {"https://portal.test/b.html", "https://portal.test/b.html"},
      {"vivuruza://WebViewController?url=http%3A%2F%2Fportal.test%2Fc.html", "http://portal.test/c.html"},
      {"vivuruza://WebViewController", nullptr},
      {"vivuruza://WebViewController?url=file%3A%2F%2F%2Fetc%2Fpasswd", nullptr},
      {"vivuruza://WebViewController?url=http%3A%2F%2Felsewhere.example%2F", nullptr},
      {"http://elsewhere.example/x", nullptr},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so the comparison also catches an extra load.
    loads.clear();
    auto page = open(c.pageUrl);
    if (c.loaded) {
      EXPECT_EQ(loads, std::vector<std::string>{c.loaded}) << c.pageUrl;
      EXPECT_EQ(page->url(), c.loaded);
    } else {
      EXPECT_TRUE(loads.empty()) << c.pageUrl;
      EXPECT_EQ(page->webView->url(), "");
    }
    // Back to the root, so pages do not pile up on the stack from row to row.
    nav_->popToRootViewControllerAnimated(false);
  }
}

TEST_F(WebPage, TheWebViewTakesOneFingerAndScalesPagesToFit) {
  auto page = open("http://portal.test/tormi3v/a.html");
  ASSERT_TRUE(page->webView);
  // An untouched web view gives the defaults to compare with; without it the checks could pass on
  // values the page never set.
  const platform::ui::WebView plain;
  // Both differ from what a new web view starts with.
  EXPECT_TRUE(plain.multipleTouchEnabled);
  EXPECT_FALSE(plain.scalesPageToFit);
  EXPECT_FALSE(page->webView->multipleTouchEnabled);
  EXPECT_TRUE(page->webView->scalesPageToFit);
  EXPECT_EQ(page->webView->frame().size.height, page->view()->frame().size.height - 49);
}

TEST_F(WebPage, ToolbarFollowsTheWebViewAndTheTitleFollowsThePage) {
  // Pushed by hand instead of through open(), which would run the load before the first state
  // could be seen.
  auto page = std::make_shared<QZWebViewController>("http://portal.test/one", std::nullopt);
  page->setNavigator(nav_);
  nav_->pushViewController(page, false);
  // The items in order, all off until the first load starts.
  ASSERT_TRUE(page->toolbar);
  EXPECT_EQ(page->toolbar->frame().size.height, 49);
  // Made over the full screen, it ends at the bottom of the page below the
  // navigation bar.
  EXPECT_EQ(page->toolbar->frame().origin.y + 49, page->view()->frame().size.height);
  // The four buttons take the even places, 0 to 6, and the odd places lie between them.
  ASSERT_EQ(page->toolbar->items.size(), 7u);
  EXPECT_EQ(page->toolbar->items[0], page->backItem);
  EXPECT_EQ(page->toolbar->items[2], page->forwardItem);
  EXPECT_EQ(page->toolbar->items[4], page->refreshItem);
  EXPECT_EQ(page->toolbar->items[6], page->stopItem);
  EXPECT_TRUE(page->toolbar->items[1]->isSpace());
  EXPECT_EQ(page->stopItem->displayTitle(), "Stop");
  // The load is already requested, but the run loop has not started it, so the items are still off
  // while isLoading() is true.
  EXPECT_EQ(enabled(*page), "0000");
  EXPECT_TRUE(page->webView->isLoading());

  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(page->title(), "one");
  // A first page has no history either way. Refresh and stop stay on after the load has finished.
  EXPECT_EQ(enabled(*page), "0011");

  page->webView->loadRequest("http://portal.test/two");  // a link in the page
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(page->title(), "two");
  EXPECT_EQ(enabled(*page), "1011");

  // Going back to the first page turns back off and forward on, since "two" now lies ahead.
  EXPECT_TRUE(page->backItem->press());
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(page->title(), "one");
  EXPECT_EQ(enabled(*page), "0111");

  EXPECT_TRUE(page->forwardItem->press());
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(page->title(), "two");
  EXPECT_EQ(enabled(*page), "1011");

  // A refresh leaves title and history the same, so the last recorded address is checked too.
  EXPECT_TRUE(page->refreshItem->press());
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(loads.back(), "http://portal.test/two");
  EXPECT_EQ(page->title(), "two");
}

TEST_F(WebPage, StopEndsALoadAndOtherwiseLeavesThePage) {
  auto page = std::make_shared<QZWebViewController>("http://portal.test/slow", std::nullopt);
  page->setNavigator(nav_);
  nav_->pushViewController(page, false);
  ASSERT_TRUE(page->webView->isLoading());
  // Called before the run loop is drained, while the load is still waiting.
  page->stop();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(loads.empty());  // the stopped load never ran
  EXPECT_FALSE(page->webView->isLoading());
  // The root and the page: stopping a load does not close the page.
  EXPECT_EQ(nav_->viewControllers().size(), 2u);
  EXPECT_TRUE(page->refreshItem->enabled);

  // With nothing loading, the same call leaves the page and the stack drops from 2 to 1.
  page->stop();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
}

TEST_F(WebPage, PageAndCommandLinksInsideThePageGoToTheRouter) {
  std::string command;
  // The handler is global and holds a local string by reference, so it is removed before the test
  // ends.
  shell::setCommandUrlHandler([&](const std::string& url) { command = url; });
  auto page = open("http://portal.test/home");
  // Forgets the load of the page itself, so that an empty list below speaks for the link alone.
  loads.clear();
  // Sent as a clicked link. The command goes to the handler with its query intact, and the web
  // view stays on the page it was showing.
  page->webView->loadRequest("qzdo://share?x=1", platform::ui::WebViewNavigationType::LinkClicked);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(command, "qzdo://share?x=1");
  EXPECT_TRUE(loads.empty());
  EXPECT_EQ(page->webView->url(), "http://portal.test/home");
  shell::setCommandUrlHandler(nullptr);
}

}  // namespace
