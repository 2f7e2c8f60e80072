/*
 * Checks how URLs become pages and how those pages come and go on the navigation stack. The
 * fixture maps the URLs, registers a test page that logs the router's calls, and shows a router
 * with that page as its root; most tests then open a URL and look at the stack, the log or the
 * page's parameters. Later tests cover the back swipe, the tab shell and the list page's empty
 * view. URL mappings, page classes, the command handler, the system version and the network state
 * are shared by the whole process, so their order and clean-up matter.
 */
#include "Utils/qz_utils.h"
#include "platform/reachability.h"
#include "platform/run_loop.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "shell/app_delegate.h"
#include "shell/placeholder_page.h"
#include "shell/qz_list_view_controller.h"
#include "shell/qz_tab_bar_view_controller.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_portal_context.h"
#include "shell_test_support.h"

namespace {

// A page that records the router's hooks and may refuse to be left.
class HookPage : public SDKViewController {
 public:
  using SDKViewController::SDKViewController;
  // The call is logged before the answer is given, so a refused opening shows up in the log as
  // well.
  bool shouldOpenViewControllerWithURL(const std::string& url) override {
    calls.push_back("should " + url);
    return allowOpen;
  }
  // Told to the page that is being left, with the new page as argument; the three hooks below go
  // to the new page and carry the URL it was opened from.
  void willOpenViewController(SDKViewController& p) override { calls.push_back("will " + p.url()); }
  void pushFromViewControllerWithURL(const std::string& from) override { calls.push_back("push " + from); }
  void presentFromViewControllerWithURL(const std::string& from) override { calls.push_back("present " + from); }
  void openedFromViewControllerWithURL(const std::string& from) override { calls.push_back("opened " + from); }
  std::vector<std::string> calls;
  bool allowOpen = true;
};

// Each test starts with one HookPage on the stack, in a visible window that can take touches.
class Router : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    AppDelegate app;
    app.mappingQZControllers();
    app.mappingOAControllers();
    // Two steps make a page reachable: the URL is mapped to a name here, and the name to a class
    // in the next line. Both have to come before the router is made, because its root page is
    // itself looked up by URL.
    SDKNavigationController::setViewControllerNameForURL("HookPage", "vivuruza://HookPage");
    shell::registerPageClass("HookPage", shell::pageClassOf<HookPage>());
    nav_ = SDKNavigationController::initWithRootViewControllerURL<QZNavigationController>("vivuruza://HookPage");
    ASSERT_TRUE(nav_);
    window_ = std::make_shared<platform::ui::Window>();
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_->setRootViewController(nullptr);
    ShellFixture::TearDown();
  }
  // The cast is not checked; it holds because the fixture's root is a HookPage and the router
  // keeps its root.
  HookPage& root() { return *dynamic_cast<HookPage*>(nav_->rootViewController()); }
  std::shared_ptr<QZNavigationController> nav_;
  std::shared_ptr<platform::ui::Window> window_;
};

TEST_F(Router, PagesByUrl) {
  struct Case {
    const char* url;
    const char* page;  // nullptr: no page
  } cases[] = {
      {"vivuruza://OfficeOAAproveViewController", "OfficeOAAproveViewController"},
      {"vivuruza://OfficeOAAproveViewController/extra?type=2#top", "OfficeOAAproveViewController"},
      // The key is the scheme and the host alone: no user part, no port.
      {"vivuruza://someone@OfficeOAAproveViewController:80/x", "OfficeOAAproveViewController"},
      {"vivuruza://ShareViewController", nullptr},
      {"vivuruza://NewDocumentViewController", nullptr},
      {"vivuruza://NoSuchViewController", nullptr},
      {"https://portal.example/a?b=1", "HybridRootViewController"},
      {"http://portal.example/", "HybridRootViewController"},
      {"tel:10086", nullptr},
  };
  for (const Case& c : cases) {
    // Builds the page without pushing it, so the stack stays at the root throughout the loop.
    auto page = nav_->viewControllerForURLWithQuery(c.url, std::nullopt);
    if (!c.page) {
      // No page is a normal answer: it is given for names without a page as well as for schemes
      // that the router does not map.
      EXPECT_FALSE(page) << c.url;
      continue;
    }
    auto* placeholder = dynamic_cast<PlaceholderViewController*>(page.get());
    ASSERT_NE(placeholder, nullptr) << c.url;
    EXPECT_EQ(placeholder->pageName(), c.page);
    // The page knows its router as soon as it is built, before it stands on any stack.
    EXPECT_EQ(page->navigator(), nav_);
  }
  // The total is fixed, so a URL name added to or taken from the app's mappings has to be counted
  // here too.
  EXPECT_EQ(SDKNavigationController::config().size(), 50u);  // 47 names, the two web keys, the test page
}

TEST_F(Router, PageParametersComeFromTheUrlAndTheQueryStaysApart) {
  auto page = nav_->viewControllerForURLWithQuery(
      "vivuruza://OfficeReportViewController?a=1&&b=x=y&%E5%90%8D=%E5%80%BC&a=2&c=", nlohmann::json{{"isfromnotification", true}});
  ASSERT_TRUE(page);
  // Read piece by piece: a=1 is replaced by the later a=2, the empty piece between the two "&" is
  // skipped, b=x=y is dropped for its second "=", the escaped pair is decoded, and c= is kept with
  // an empty value.
  const std::map<std::string, std::string> expected = {{"a", "2"}, {"c", ""}, {"名", "值"}};
  EXPECT_EQ(page->params(), expected);
  // The query object stays out of params() and is read through queryText(), where true comes back
  // as "1".
  EXPECT_EQ(page->queryText("isfromnotification"), "1");
  auto* qz = dynamic_cast<QZViewController*>(page.get());
  // Loading the view is what reads the flag from the query, so it has to happen before the check.
  qz->view();
  EXPECT_TRUE(qz->isFromNotification);
  EXPECT_TRUE(nav_->viewControllerForURLWithQuery("vivuruza://OfficeReportViewController", std::nullopt)->params().empty());
}

TEST_F(Router, APageOpenedByANotificationReadsTheFlagAsAYesOrNo) {
  struct Case {
    nlohmann::json value;
    bool fromNotification;
  };
  // Numbers count as yes unless they are zero, so 0.5 does too. In texts, blanks and zeros at the
  // start are passed over and the next character decides: "02" comes to the 2 and is a yes, "0"
  // runs out and is a no. Null and arrays are a no.
  const Case cases[] = {
      {true, true},   {false, false}, {1, true},        {2, true},       {0, false},     {0.5, true},
      {"1", true},    {"yes", true},  {"YES", true},    {"true", true},  {" 1", true},   {"02", true},
      {"0", false},   {"no", false},  {"false", false}, {"", false},     {nullptr, false},
      {nlohmann::json::array({1}), false},
  };
  for (const Case& c : cases) {
    auto page = nav_->viewControllerForURLWithQuery("vivuruza://OfficeReportViewController",
                                                    nlohmann::json{{"isfromnotification", c.value}});
    auto* qz = dynamic_cast<QZViewController*>(page.get());
    ASSERT_NE(qz, nullptr);
    qz->view();
    EXPECT_EQ(qz->isFromNotification, c.fromNotification) << c.value.dump();
  }
  auto plain = nav_->viewControllerForURLWithQuery("vivuruza://OfficeReportViewController", std::nullopt);
  auto* qz = dynamic_cast<QZViewController*>(plain.get());
  qz->view();
  EXPECT_FALSE(qz->isFromNotification);
  // A portal page stands upright, asked either way.
  using platform::ui::InterfaceOrientation;
  EXPECT_FALSE(qz->shouldAutorotate());
  EXPECT_EQ(qz->preferredInterfaceOrientationForPresentation(), InterfaceOrientation::Portrait);
  for (InterfaceOrientation o : {InterfaceOrientation::PortraitUpsideDown, InterfaceOrientation::LandscapeLeft,
                                 InterfaceOrientation::LandscapeRight}) {
    EXPECT_FALSE(qz->shouldAutorotateToInterfaceOrientation(o));
  }
  EXPECT_TRUE(qz->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
}

TEST_F(Router, OpenAsksTheTopPageAndTellsBoth) {
  nav_->openURLWithQueryAnimate("vivuruza://HookPage?n=2", std::nullopt, false);
  ASSERT_EQ(nav_->viewControllers().size(), 2u);
  auto* second = dynamic_cast<HookPage*>(nav_->topViewController());
  // The page on top is asked first and then told; both calls carry the full URL with its query.
  EXPECT_EQ(root().calls, (std::vector<std::string>{"should vivuruza://HookPage?n=2", "will vivuruza://HookPage?n=2"}));
  // The new page hears that it was pushed and then that it was opened, both with the URL of the
  // page below it.
  EXPECT_EQ(second->calls, (std::vector<std::string>{"push vivuruza://HookPage", "opened vivuruza://HookPage"}));
  // The second page is now on top, so its answer counts and the root is not asked. A refusal bars
  // opening only: backAction() still pops the page.
  second->allowOpen = false;
  nav_->openURL("vivuruza://OfficeReportViewController");
  EXPECT_EQ(nav_->viewControllers().size(), 2u);
  second->backAction();
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
}

// A page pushed on the router by hand (a plug-in does this) is shown by
// that router: its back button leaves it and its page links open on it. A
// page outside any router still leaves through its navigation controller.
TEST_F(Router, APagePushedByHandIsShownAndClosedByTheRouterItStandsIn) {
  // Made directly with a URL that no mapping knows, so the router learns of the page only through
  // the push.
  auto page = std::make_shared<QZViewController>("tormioa://Somewhere", std::nullopt);
  nav_->pushViewController(page, false);
  EXPECT_EQ(page->navigator(), nav_);
  page->navigationItem().leftBarButtonItem()->press();
  // The button's pop finishes on the run loop, so the stack is looked at after it has gone idle.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(nav_->topViewController(), &root());

  nav_->pushViewController(page, false);
  platform::ui::WebView web;
  // False tells the web view not to load the link, since the router has opened it as a page. The
  // stack is then the root, this page and the new HookPage.
  EXPECT_FALSE(page->webViewShouldStartLoadWithRequestNavigationType(web, "vivuruza://HookPage?n=3",
                                                                     platform::ui::WebViewNavigationType::LinkClicked));
  ASSERT_EQ(nav_->viewControllers().size(), 3u);
  EXPECT_EQ(dynamic_cast<SDKViewController*>(nav_->topViewController())->navigator(), nav_);
  nav_->popToRootViewControllerAnimated(false);

  // A plain navigation controller is no router, so the page has no navigator, and backAction() has
  // to find the controller it stands in.
  auto plain = std::make_shared<platform::ui::NavigationController>(
      std::make_shared<SDKViewController>("vivuruza://Root", std::nullopt));
  auto lone = std::make_shared<SDKViewController>("vivuruza://Lone", std::nullopt);
  plain->pushViewController(lone, false);
  EXPECT_EQ(lone->navigator(), nullptr);
  lone->backAction();
  EXPECT_EQ(plain->viewControllers().size(), 1u);
}

TEST_F(Router, UnknownUrlsNeverReachTheSystemButAllowedOnesDo) {
  // Two URLs of the app's own scheme without a page and two of schemes the router does not map.
  // They are dropped quietly: nothing is pushed and nothing is handed to the system.
  for (const char* url : {"vivuruza://ShareViewController", "vivuruza://Nope", "evil://x", "javascript:1"}) {
    nav_->openURL(url);
  }
  EXPECT_TRUE(platform::ui::Application::shared().openedURLs().empty());
  // There is no page for tel: either, but this scheme is passed on to the system, and the stack
  // stays as it was.
  nav_->openURL("tel:10086");
  EXPECT_EQ(platform::ui::Application::shared().openedURLs(), std::vector<std::string>{"tel:10086"});
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
}

TEST_F(Router, TextsAreEscapedBeforeOpening) {
  nav_->openString("vivuruza://OfficeReportViewController?title=通知 一");
  ASSERT_EQ(nav_->viewControllers().size(), 2u);
  auto* page = dynamic_cast<SDKViewController*>(nav_->topViewController());
  // Each Chinese character becomes its three UTF-8 bytes and the blank becomes %20, while the
  // URL's own "?" and "=" stay. Reading the parameter undoes this, so the page sees the original
  // text.
  EXPECT_EQ(page->url(), "vivuruza://OfficeReportViewController?title=%E9%80%9A%E7%9F%A5%20%E4%B8%80");
  EXPECT_EQ(page->params().at("title"), "通知 一");
}

TEST_F(Router, PresentShowsTheAnswerInARouterOfItsOwnAndCancelCloses) {
  nav_->presentURLWithQuery("vivuruza://HookPage?modal=1", nlohmann::json{{"k", "v"}});
  auto* presented = dynamic_cast<QZNavigationController*>(nav_->presentedViewController());
  ASSERT_NE(presented, nullptr);
  auto* page = dynamic_cast<HookPage*>(presented->rootViewController());
  ASSERT_NE(page, nullptr);
  // The presented page belongs to the new router, so links opened from it stay within the
  // presented stack.
  EXPECT_EQ(page->navigator().get(), presented);
  EXPECT_EQ(page->queryText("k"), "v");
  // Presenting calls the present hook in place of the push hook; the opened hook follows in both
  // cases.
  EXPECT_EQ(page->calls, (std::vector<std::string>{"present vivuruza://HookPage", "opened vivuruza://HookPage"}));
  presented->cancel();
  EXPECT_EQ(nav_->presentedViewController(), nullptr);
  nav_->presentURL("vivuruza://Nope");  // no page, no system fall-back
  EXPECT_EQ(nav_->presentedViewController(), nullptr);
  EXPECT_TRUE(platform::ui::Application::shared().openedURLs().empty());
}

TEST_F(Router, PopToNearestAndFarest) {
  for (const char* url : {"vivuruza://OfficeReportViewController?i=1", "vivuruza://HookPage?i=2",
                          "vivuruza://OfficeReportViewController?i=3", "vivuruza://HookPage?i=4"}) {
    nav_->openURLWithQueryAnimate(url, std::nullopt, false);
  }
  // This URL has a page class but no such page is on the stack, and the next one is not mapped at
  // all; both answer false and pop nothing.
  EXPECT_FALSE(nav_->popToNearestViewControllerWithURL("vivuruza://SettingViewController"));
  EXPECT_FALSE(nav_->popToNearestViewControllerWithURL("vivuruza://Unregistered"));
  // Searching down from the top, past HookPage 4, the first report page is number 3. The URL given
  // has no "?i=", so pages are matched by their class and not by their full URL.
  EXPECT_TRUE(nav_->popToNearestViewControllerWithURLAnimate("vivuruza://OfficeReportViewController", false));
  EXPECT_EQ(dynamic_cast<SDKViewController*>(nav_->topViewController())->url(),
            "vivuruza://OfficeReportViewController?i=3");
  // Two HookPages are left, number 2 and the root. The farthest is the root, so everything above
  // it goes.
  EXPECT_TRUE(nav_->popToFarestViewControllerWithURLAnimate("vivuruza://HookPage", false));
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
}

TEST_F(Router, APageKnowsWhetherOneOfItsClassStandsInItsStack) {
  nav_->openURLWithQueryAnimate("vivuruza://OfficeReportViewController?i=1", std::nullopt, false);
  auto* report = dynamic_cast<QZViewController*>(nav_->topViewController());
  ASSERT_NE(report, nullptr);
  // The page itself counts, so one that stands on a stack always finds at least itself.
  EXPECT_TRUE(report->isControllerExistInPushStacks());
  EXPECT_TRUE(report->isTopViewController());
  nav_->openURLWithQueryAnimate("vivuruza://SettingViewController", std::nullopt, false);
  auto* settings = dynamic_cast<QZViewController*>(nav_->topViewController());
  ASSERT_NE(settings, nullptr);
  // Being covered by another page changes isTopViewController() but not whether the page stands in
  // the stack.
  EXPECT_TRUE(report->isControllerExistInPushStacks());
  EXPECT_FALSE(report->isTopViewController());
  EXPECT_TRUE(settings->isControllerExistInPushStacks());
  // A page outside any navigation controller stands in no stack.
  QZViewController loose("vivuruza://Loose", std::nullopt);
  EXPECT_FALSE(loose.isControllerExistInPushStacks());
  EXPECT_FALSE(loose.isTopViewController());
}

TEST_F(Router, WebViewLinksToPagesAndCommandsAreNotLoaded) {
  std::vector<std::string> commands;
  // The handler is process-wide and holds a reference to the local list, so it is taken out again
  // before the test ends.
  shell::setCommandUrlHandler([&](const std::string& url) { commands.push_back(url); });
  platform::ui::WebView web;
  using NT = platform::ui::WebViewNavigationType;
  // A command URL goes to the handler and pushes nothing; the page URL after it goes to the
  // router. That makes two pages in the end, the root and the report.
  EXPECT_FALSE(root().webViewShouldStartLoadWithRequestNavigationType(web, "qzdo://scan?x=1", NT::LinkClicked));
  EXPECT_FALSE(root().webViewShouldStartLoadWithRequestNavigationType(web, "vivuruza://OfficeReportViewController",
                                                                      NT::LinkClicked));
  // A web address clicked inside a web view is loaded there, although opening the same kind of URL
  // on the router would give a page of its own.
  EXPECT_TRUE(root().webViewShouldStartLoadWithRequestNavigationType(web, "https://portal.example/", NT::LinkClicked));
  shell::setCommandUrlHandler(nullptr);
  EXPECT_EQ(commands, std::vector<std::string>{"qzdo://scan?x=1"});
  EXPECT_EQ(nav_->viewControllers().size(), 2u);
}

TEST_F(Router, PortalBarIsOpaqueBlueWithWhiteTitlesAndNoHairline) {
  const platform::ui::NavigationBar& bar = nav_->navigationBar();
  const platform::ui::Color blue = platform::ui::Color::rgb255(33, 83, 140);
  EXPECT_EQ(nav_->view()->backgroundColor, platform::ui::Color::rgb255(244, 246, 249));
  EXPECT_EQ(bar.barTintColor, blue);
  EXPECT_FALSE(bar.translucent);
  EXPECT_EQ(bar.barStyle, platform::ui::BarStyle::Black);
  ASSERT_TRUE(bar.backgroundImage);
  EXPECT_EQ(bar.backgroundImage->size().height, 45);
  EXPECT_EQ(bar.backgroundImage->size().width, platform::ui::Screen::width());
  EXPECT_EQ(bar.backgroundImage->pixelAt(0, 0), blue);
  // The image has to be present and fully transparent: with none set, the bar would draw its own
  // hairline.
  ASSERT_TRUE(bar.shadowImage);
  EXPECT_EQ(bar.shadowImage->pixelAt(0, 0).alpha, 0);
}

TEST_F(Router, PortalBarBeforeSystem7IsColouredThroughItsTint) {
  const platform::ui::Color blue = platform::ui::Color::rgb255(33, 83, 140);
  struct Case {
    const char* version;
    bool tinted;  // the colour goes to the tint, not the bar tint
  } cases[] = {{"6.1.3", true}, {"6.0", true}, {"7.0", false}, {"7.0.4", false}, {"8.1", false}};
  // Puts the device's version back when the test is left, also when an ASSERT ends it early.
  struct VersionGuard {
    std::string saved = platform::ui::Device::current().systemVersion;
    ~VersionGuard() { platform::ui::Device::current().systemVersion = saved; }
  } guard;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    platform::ui::Device::current().systemVersion = c.version;
    // A new router for each version, because the bar is coloured while the view loads; the version
    // has to be set before that.
    auto nav = SDKNavigationController::initWithRootViewControllerURL<QZNavigationController>("vivuruza://HookPage");
    ASSERT_TRUE(nav);
    nav->view();
    const platform::ui::NavigationBar& bar = nav->navigationBar();
    // An untouched bar gives the default to compare with, showing that the bar tint was left alone
    // on the old systems.
    const platform::ui::NavigationBar plain;
    if (c.tinted) {
      EXPECT_EQ(bar.tintColor, blue);
      EXPECT_EQ(bar.barTintColor, plain.barTintColor);
      // The old systems get no shadow image, but the blue background picture, 45 high, is set for
      // both.
      EXPECT_FALSE(bar.shadowImage);
    } else {
      EXPECT_EQ(bar.barTintColor, blue);
      ASSERT_TRUE(bar.shadowImage);
      EXPECT_EQ(bar.shadowImage->pixelAt(0, 0).alpha, 0);
    }
    ASSERT_TRUE(bar.backgroundImage);
    EXPECT_EQ(bar.backgroundImage->pixelAt(0, 0), blue);
    EXPECT_EQ(bar.backgroundImage->size().height, 45);
  }
}

TEST_F(Router, APageInAQueryReadsBackOnlyWhileItLives) {
  auto page = std::make_shared<HookPage>("vivuruza://HookPage", std::nullopt);
  auto other = std::make_shared<HookPage>("vivuruza://HookPage", std::nullopt);
  // A query is plain json and cannot hold a page, so it carries a reference value that is looked
  // up again on reading.
  const nlohmann::json ref = shell::pageReference(page);
  EXPECT_EQ(shell::pageReference(page), ref);  // one page, one reference
  EXPECT_NE(shell::pageReference(other), ref);
  const shell::Query query = nlohmann::json{{"Delegate", ref}, {"projectid", "7"}};
  EXPECT_EQ(shell::referencedPageAs<HookPage>(query, "Delegate"), page);
  // A base class will do for the kind asked for, and the answer is the same object.
  EXPECT_EQ(shell::referencedPageAs<SDKViewController>(query, "Delegate"), page);
  // Not of the kind asked for, under another key, or no query at all.
  EXPECT_EQ(shell::referencedPageAs<QZNavigationController>(query, "Delegate"), nullptr);
  // The value under this key is an ordinary text, not a reference, and a query that is no object
  // is read as one without the key.
  EXPECT_EQ(shell::referencedPageAs<HookPage>(query, "projectid"), nullptr);
  EXPECT_EQ(shell::referencedPageAs<HookPage>(std::nullopt, "Delegate"), nullptr);
  EXPECT_EQ(shell::referencedPageAs<HookPage>(nlohmann::json::array(), "Delegate"), nullptr);
  // Values not made by the reference maker name nothing.
  const std::string text = ref["pageReference"].get<std::string>();
  // These come close to a real reference: the bare text without its object, another text, a number
  // in place of the text, the right text beside an extra key, and null. The form has to match
  // exactly for a page to be found.
  for (const nlohmann::json& forged : {nlohmann::json(text), nlohmann::json{{"pageReference", "0"}},
                                       nlohmann::json{{"pageReference", 1}},
                                       nlohmann::json{{"pageReference", text}, {"x", 1}}, nlohmann::json(nullptr)}) {
    EXPECT_EQ(shell::referencedPage(forged), nullptr) << forged.dump();
  }
  // The reference does not keep the page, and names nothing once it is gone.
  std::weak_ptr<HookPage> weak = page;
  // This was the last owner, so the page goes although the query with its reference is still
  // there; a lookup then gives null instead of a dangling pointer.
  page.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(shell::referencedPageAs<HookPage>(query, "Delegate"), nullptr);
  EXPECT_EQ(shell::pageReference(nullptr), nullptr);
}

TEST_F(Router, BackSwipeRule) {
  platform::ui::View plain;
  platform::ui::Control control;
  // With only the root on the stack there is nothing to go back to, so the touch is refused.
  EXPECT_FALSE(nav_->gestureRecognizerShouldReceiveTouch(&plain));  // only the root
  nav_->openURLWithQueryAnimate("vivuruza://OfficeReportViewController", std::nullopt, false);
  EXPECT_TRUE(nav_->gestureRecognizerShouldReceiveTouch(&plain));
  // A touch that lands on a control is left to the control, even on a page that could be swiped
  // away.
  EXPECT_FALSE(nav_->gestureRecognizerShouldReceiveTouch(&control));
  nav_->openURLWithQueryAnimate("vivuruza://QZTabBarViewController", std::nullopt, false);
  EXPECT_FALSE(nav_->gestureRecognizerShouldReceiveTouch(&plain));
  nav_->popViewControllerAnimated(false);
  // The office portal's main shell is a tab shell of that kind.
  nav_->openURLWithQueryAnimate("vivuruza://QZOfficeTabViewController", std::nullopt, false);
  // The rule goes by class and includes subclasses, so it also covers the office shell, which is
  // opened under a name of its own.
  ASSERT_TRUE(shell::isPageOfClass(*nav_->viewControllers().back(), "QZTabBarViewController"));
  EXPECT_FALSE(nav_->gestureRecognizerShouldReceiveTouch(&plain));
}

// A finger dragged from the given start across to the middle of the screen.
bool dragAcross(platform::ui::Window& window, double fromX) {
  const double y = platform::ui::Screen::height() / 2;
  // The drag is half a screen wide from any start: on a 320 wide screen it runs from 3 to 163, or
  // from 120 to 280. Cases with different starts thus differ in the start alone.
  return window.pan({fromX, y}, {platform::ui::Screen::width() / 2 + fromX, y}, 6);
}

TEST_F(Router, TheBackSwipePopsThePortalPage) {
  nav_->openURLWithQueryAnimate("vivuruza://OfficeReportViewController", std::nullopt, false);
  // The push has to settle first, so that the drag meets the page at rest.
  platform::RunLoop::main().runUntilIdle();
  ASSERT_EQ(nav_->viewControllers().size(), 2u);
  ASSERT_TRUE(dragAcross(*window_, 3));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
  EXPECT_EQ(nav_->topViewController(), nav_->rootViewController());
}

TEST_F(Router, TheBackSwipeLeavesThePageWhereItMayNotStart) {
  // Each row breaks one condition of the swipe that works in the test above: the kind of page, the
  // router's switch, or the start at the edge.
  struct Case {
    const char* what;
    const char* url;
    bool dragBack;
    double fromX;
  } cases[] = {
      {"project tab shell", "vivuruza://QZTabBarViewController", true, 3},
      {"office tab shell", "vivuruza://QZOfficeTabViewController", true, 3},
      {"switch off", "vivuruza://OfficeReportViewController", false, 3},
      {"away from the edge", "vivuruza://OfficeReportViewController", true, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nav_->popToRootViewControllerAnimated(false);
    nav_->openURLWithQueryAnimate(c.url, std::nullopt, false);
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(nav_->viewControllers().size(), 2u);
    // Switched for this one drag and set back at the end of the round, as the router is the same
    // for all cases.
    nav_->dragBackEnabled = c.dragBack;
    dragAcross(*window_, c.fromX);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(nav_->viewControllers().size(), 2u);
    nav_->dragBackEnabled = true;
  }
}

TEST_F(Router, TheBackSwipeMustGoFarEnough) {
  nav_->openURLWithQueryAnimate("vivuruza://OfficeReportViewController", std::nullopt, false);
  platform::RunLoop::main().runUntilIdle();
  const double y = platform::ui::Screen::height() / 2;
  // Starts at the same edge point as the swipe that pops, so the length, 37 points instead of half
  // the screen, and the pace make the difference.
  window_->pan({3, y}, {40, y}, 4, 1.0);  // a short, slow nudge lets the page settle back
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(nav_->viewControllers().size(), 2u);
}

TEST_F(Router, TheProjectTabShellShowsItsFourTabsOnePageEach) {
  nav_->openURLWithQueryAnimate("vivuruza://QZTabBarViewController", std::nullopt, false);
  auto* shell = dynamic_cast<QZTabBarViewController*>(nav_->topViewController());
  ASSERT_NE(shell, nullptr);
  // The tabs are built when the view loads, so items is read only after this.
  shell->view();
  platform::RunLoop::main().runUntilIdle();
  ASSERT_EQ(shell->items.size(), 4u);
  EXPECT_EQ(shell->navigationTitles, (std::vector<std::string>{"任务板", "项目", "文档", "成员"}));
  struct Case {
    uint32_t tab;
    std::string page, title;
  } cases[] = {{0, "TaskViewController", "任务板"},
               {2, "ShareViewController", "文档"},  // no such page: a stand-in keeps the tab
               {2, "ShareViewController", "文档"},  // the tab on show again
               {3, "MemberViewController", "成员"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // Tab 0 is already on show once the shell has loaded, so it is checked without being selected.
    if (c.tab != 0) {
      shell->zr_tabBarControllerDidSelectViewControllerAtIndex(*shell->tabBar, *shell->tabBar->viewControllers()[c.tab],
                                                               c.tab);
    }
    auto* shown = dynamic_cast<PlaceholderViewController*>(shell->tabBar->selectedViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pageName(), c.page);
    // The shell keeps a plain pointer to the view on show, and it has to follow each change of
    // tab.
    EXPECT_EQ(shell->vCurrentShow, shown->view().get());
    EXPECT_EQ(shown->navigator(), nav_);  // its own pages open on the shell's router
    auto* title = dynamic_cast<platform::ui::Label*>(shell->navigationItem().titleView.get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, c.title);
  }
  // Badges on the tabs; the bar slides away and back once each.
  shell->setBadgeNumberAtTabbarIndex(100, 1);
  shell->setBadgeNumberAtTabbarIndex(-3, 2);
  EXPECT_EQ(shell->items[1]->badgeNumber(), 100);
  EXPECT_EQ(shell->items[2]->badgeNumber(), 0);
  int done = 0;
  // The completion runs for a real change of state only. The first close and the later open each
  // count once and the second close not at all, which gives 2.
  shell->closeTabBarAnimateCompletion(false, [&] { ++done; });
  shell->closeTabBarAnimateCompletion(false, [&] { ++done; });  // already away: nothing
  EXPECT_FALSE(shell->isShowTabBar);
  EXPECT_FALSE(shell->tabBar->isTabBarShown());
  shell->openTabBarAnimateCompletion(false, [&] { ++done; });
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(shell->isShowTabBar);
  EXPECT_TRUE(shell->tabBar->isTabBarShown());
  EXPECT_EQ(done, 2);
}

TEST_F(Router, ListEmptyViewTextFollowsTheOutcome) {
  QZListViewController list("vivuruza://List", std::nullopt);
  const char* texts[] = {"数据请求失败!点击刷新", "暂无数据，点击刷新", "网络请求超时!", "请检查网络!"};
  // Without a connection each of the four outcomes has its own text, picked by its number.
  shell::setInternetReachable(false);
  for (int type = 0; type < 4; ++type) {
    list.emptyViewType = type;
    EXPECT_EQ(list.emptyText(), texts[type]);
  }
  shell::setInternetReachable(true);  // the connection is back
  // The type is still 3, the "check the network" outcome. With the connection back that advice no
  // longer fits, so the text of type 0 is given instead.
  EXPECT_EQ(list.emptyText(), "数据请求失败!点击刷新");
}

TEST_F(Router, ListEmptyViewsForTheTableAndForTheWholePage) {
  QZListViewController list("vivuruza://List", std::nullopt);
  list.view()->setFrame(platform::ui::Rect(0, 0, 320, 500));
  auto table = std::make_shared<platform::ui::TableView>(platform::ui::Rect(0, 60, 200, 300), platform::ui::TableViewStyle::Plain);
  // Over a table the empty view takes the screen's width and the page's height.
  EXPECT_EQ(list.emptyViewFromRelateView(*table)->frame().size, (platform::ui::Size{320, 500}));
  EXPECT_EQ(list.emptyViewSize(), (platform::ui::Size{320, 500}));
  EXPECT_EQ(QZViewController::defaultFooterView()->frame(), platform::ui::Rect(0, 0, 0, 0));

  list.changeToWholeEmptyView();
  auto whole = list.emptyView();
  EXPECT_EQ(whole->superview(), list.view().get());
  EXPECT_EQ(whole->frame(), platform::ui::Rect(0, 0, 320, 500));
  list.removeToWholeEmptyView();
  EXPECT_EQ(whole->superview(), nullptr);
  // emptyView() makes a new view when there is none. The old one is still held by whole, so the
  // new view cannot have landed at the same address and the comparison means something.
  EXPECT_NE(list.emptyView(), whole);  // forgotten: the next one is new

  // Puts the empty view back on the page, so that the load started below has something to take
  // away.
  list.reloadEmptyView();
  ASSERT_NE(list.emptyView()->superview(), nullptr);
  list.loadLoadingView();  // a load starts: the empty view goes
  EXPECT_EQ(list.emptyView()->superview(), nullptr);
}

TEST_F(Router, ThePortalFollowsTheDevicesNetwork) {
  // Connects the portal to the device's network watch; the status forced below reaches both
  // QZUtils and the list page.
  shell::installPortalContext();
  QZListViewController list("vivuruza://List", std::nullopt);
  platform::Reachability watch("127.0.0.1", 9);
  watch.forceStatus(platform::NetworkStatus::NotReachable);
  // The change is delivered on the run loop, so neither reader is asked before it has gone idle.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(QZUtils::isNetworkReachable());
  EXPECT_FALSE(list.isNetReachable());
  // A mobile connection counts as reachable, and ending on it leaves the shared network state
  // connected.
  watch.forceStatus(platform::NetworkStatus::ViaWWAN);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(QZUtils::isNetworkReachable());
  EXPECT_TRUE(list.isNetReachable());
}

TEST_F(Router, TheListEmptyViewShowsTheLogoOverItsDescriptionAndTakesATap) {
  auto list = std::make_shared<QZListViewController>("vivuruza://List", std::nullopt);
  auto window = std::make_shared<platform::ui::Window>();
  window->setRootViewController(list);
  window->makeKeyAndVisible();
  list->reloadEmptyView();
  auto empty = list->emptyView();
  ASSERT_NE(empty->superview(), nullptr);
  EXPECT_EQ(empty->backgroundColor, platform::ui::Color::white());
  // The logo centred on the screen's width at 165, the two-line text below it.
  ASSERT_NE(empty->ivLogo, nullptr);
  // The logo is 69 square, so half of it, 34.5, is taken off each centre: its top is 165 - 34.5 =
  // 130.5, and its bottom at 199.5 is where the text begins.
  EXPECT_EQ(empty->ivLogo->frame(), platform::ui::Rect(platform::ui::Screen::width() / 2 - 34.5, 130.5, 69, 69));
  EXPECT_NE(empty->ivLogo->image, nullptr);
  const platform::ui::Label& text = *empty->lblDescription;
  EXPECT_EQ(text.frame(), platform::ui::Rect(0, 199.5, 320, 60));
  EXPECT_EQ(text.text, list->emptyText());
  EXPECT_EQ(text.numberOfLines, 2);
  EXPECT_EQ(text.font, platform::ui::Font::systemFont(14));
  EXPECT_EQ(text.textColor, platform::ui::Color::lightGray());
  EXPECT_EQ(text.textAlignment, platform::ui::TextAlignment::Center);
  // A finger on the logo reaches the view's tap.
  int taps = 0;
  empty->tapBlock = [&taps] { ++taps; };
  // Converting to no view gives window coordinates, which window->tap() expects.
  const platform::ui::Rect logo = empty->ivLogo->convertRectToView(empty->ivLogo->bounds(), nullptr);
  // The tap lands in the middle of the logo, which must let it through to the empty view, because
  // tapBlock is set there and not on the picture.
  ASSERT_TRUE(window->tap(platform::ui::Point{logo.midX(), logo.midY()}));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(taps, 1);
}

}  // namespace
