/*
 * Drives the in-app web screen with a loader that answers from the address text alone, so no
 * network is touched. The fixture installs the loader and gathers the requested addresses, each
 * test opens the screen on top of a plain root, and pumping the main loop lets the queued load
 * finish before the title, the tip and the activity indicator are checked. The application and the
 * loader are process-wide, so they are reset around each test. The last test reaches the web
 * screen through a tapped link in a chat instead of opening it directly.
 */
#include "Conv/open_web_view_controller.h"

#include <gtest/gtest.h>

#include "platform/run_loop.h"
#include "session/conn.h"
#include "platform/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

namespace {

using platform::ui::WebView;

class OpenWebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::Application::shared().reset();
    // The address picks the outcome: "missing" gives nullopt, a failed load, "untitled" gives a
    // page without a title, and other addresses give one titled "Page".
    WebView::setLoader([this](const std::string& url) -> std::optional<std::string> {
      loaded.push_back(url);
      if (url.find("missing") != std::string::npos) return std::nullopt;
      if (url.find("untitled") != std::string::npos) return "<html><body>x</body></html>";
      return "<html><head><title>Page</title></head><body>hi</body></html>";
    });
  }
  void TearDown() override {
    // The loader captures this fixture, so it is taken out before the queue is drained and before
    // the fixture is destroyed.
    WebView::setLoader(nullptr);
    platform::RunLoop::main().runUntilIdle();
    platform::ui::Application::shared().reset();
  }
  void pump() { platform::RunLoop::main().runUntilIdle(); }
  bool indicator() const { return platform::ui::Application::shared().networkActivityIndicatorVisible; }

  std::shared_ptr<openWebViewController> open(const std::string& url) {
    auto screen = std::make_shared<openWebViewController>();
    screen->setUrlstr(url);
    nav = std::make_shared<platform::ui::NavigationController>(std::make_shared<platform::ui::ViewController>());
    nav->pushViewController(screen, false);
    screen->view();
    return screen;
  }

  platform::ScopedManualClock clock;
  std::vector<std::string> loaded;
  std::shared_ptr<platform::ui::NavigationController> nav;
};

TEST_F(OpenWebViewTest, FirstLoadShowsTheTipThenThePageAndItsTitle) {
  auto screen = open("http://example.com/a b/中");
  EXPECT_EQ(screen->webview->url(), "http://example.com/a%20b/%E4%B8%AD");
  EXPECT_EQ(screen->webview->frame().size.height, 504);
  EXPECT_TRUE(screen->webview->scalesPageToFit);
  pump();
  EXPECT_EQ(screen->title(), "Page");
  EXPECT_FALSE(screen->webview->hidden);
  EXPECT_TRUE(screen->tipLabel->hidden);
  EXPECT_FALSE(indicator());

  // A tapped link inside the page hides it behind the "linking" tip; a
  // failure leaves the tip where it is.
  screen->webview->loadRequest("http://example.com/missing", platform::ui::WebViewNavigationType::LinkClicked);
  pump();
  EXPECT_EQ(screen->navigationType(), 0);
  EXPECT_TRUE(screen->webview->hidden);
  EXPECT_FALSE(screen->tipLabel->hidden);
  EXPECT_FALSE(indicator());

  // Any other navigation keeps the page visible.
  screen->webview->loadRequest("http://example.com/untitled", platform::ui::WebViewNavigationType::Other);
  pump();
  EXPECT_FALSE(screen->webview->hidden);
  EXPECT_EQ(screen->title(), "");
}

TEST_F(OpenWebViewTest, OnlyWebAddressesAreLoaded) {
  for (const std::string url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x.example/f"}) {
    auto screen = open(url);
    pump();
    EXPECT_TRUE(loaded.empty()) << url;
    EXPECT_EQ(screen->webview->url(), "") << url;
  }
}

TEST_F(OpenWebViewTest, BackWhileLoadingStopsAndTurnsTheIndicatorOff) {
  auto screen = open("https://example.com/");
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  // The load is queued on the main loop and nothing has been pumped yet, so the screen is still
  // loading when back is pressed.
  EXPECT_TRUE(screen->webview->isLoading());
  screen->backButtonPressed();
  EXPECT_FALSE(screen->webview->isLoading());
  EXPECT_FALSE(indicator());
  pump();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace

#include "Conv/render/link_taps.h"
#include "Conv/chat_opener.h"
#include "platform/notification_center.h"

namespace {

// The unnamed namespace opened again is the same one within a translation unit, so the fixture
// above is still visible here.
TEST_F(OpenWebViewTest, TheVisibleChatScreenOpensTappedAddresses) {
  auto chat = conv::makeChat()->page();
  nav = std::make_shared<platform::ui::NavigationController>(chat);
  // Called by hand, because no window shows the chat here and link taps are answered only between
  // its appearing and its disappearing.
  chat->viewWillAppear(false);
  conv::LinkTapHandler taps;
  taps.didClickLink(platform::ui::TextCheckingResult::Kind::WebAddress, "www.example.com");
  pump();
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  auto page = std::dynamic_pointer_cast<openWebViewController>(nav->viewControllers().back());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->urlstr(), "http://www.example.com");

  // Hidden behind the page, the chat screen no longer opens addresses.
  chat->viewWillDisappear(false);
  taps.didClickLink(platform::ui::TextCheckingResult::Kind::WebAddress, "www.example.org");
  pump();
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  // The chat screen's appearance reached the session object; it goes with
  // the test.
  conn::destroyConn();
}

}  // namespace
