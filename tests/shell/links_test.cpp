// Links and jumps: the link parser, the route list, each kind of link
// performed on the portal router (with and without the login and the tab
// shell), link ids, other applications and command links.
#include <string>
#include <vector>

#include "platform/notification_center.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "shell/app_delegate.h"
#include "shell/link_policy.h"
#include "shell/redirect_url_result_parser.h"
#include "shell/login_view_controller.h"
#include "shell/office_tab_shell.h"
#include "shell/placeholder_page.h"
#include "shell/sdk_command_manager.h"
#include "shell/sdk_navigation_controller.h"
#include "Utils/string_helpers.h"
#include "shell_test_support.h"

namespace {

using portalserver::Behavior;

// The tab shell as the jumps see it: five tabs, each with a router.
class FakeTabShell : public QZViewController, public shell::OfficeTabShell, public shell::RouteStepTarget {
 public:
  // Each tab's router starts with one page, so a stack of size 1 in a tab means that nothing was
  // opened there or that it was popped to its root.
  FakeTabShell(const std::string& url, const shell::Query& query) : QZViewController(url, query) {
    for (int i = 0; i < 5; ++i) {
      children.push_back(SDKNavigationController::initWithRootViewControllerURL<QZNavigationController>(
          "vivuruza://OfficeMeViewController"));
    }
  }
  int selectedIndex() const override { return selected; }
  int numberOfChildren() const override { return static_cast<int>(children.size()); }
  std::shared_ptr<SDKNavigationController> childNavigator(int index) const override {
    return index >= 0 && index < numberOfChildren() ? children[static_cast<size_t>(index)] : nullptr;
  }
  // Keeps the requests in order as well as the current tab, so a test can tell a switch to tab 0
  // from a shell that merely starts on tab 0.
  void showViewControllerWithIndex(int index) override {
    shown.push_back(index);
    selected = index;
  }
  // The tab switch is the one step understood here, with the tab taken from index and the
  // parameters ignored. Another selector changes nothing and returns false.
  bool performRouteSelector(const std::string& selector, int index, const nlohmann::json&) override {
    if (selector != "showViewControllerWithIndex:params:") return false;
    showViewControllerWithIndex(index);
    return true;
  }
  int selected = 0;
  std::vector<int> shown;
  std::vector<std::shared_ptr<SDKNavigationController>> children;
};

// Tries the placeholder's own page name first and then the listed classes. A null page, or one
// that is neither, gives an empty name, so a page that stops being a placeholder has to be added
// to the list or its checks fail.
std::string pageNameOf(platform::ui::ViewController* vc) {
  auto* p = dynamic_cast<PlaceholderViewController*>(vc);
  if (p) return p->pageName();
  // The pages that are built answer by their class.
  for (const char* name : {"OaNoticeViewController", "HomeOfficeViewController", "QZOfficeTabViewController",
                           "OfficeReportViewController"}) {
    if (vc && shell::isPageOfClass(*vc, name)) return name;
  }
  return {};
}

class Links : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    AppDelegate app;
    app.mappingQZControllers();
    app.mappingOAControllers();
    // Registered after the two mappings, because mappingOAControllers registers the placeholder
    // shell under the same name and would replace the fake one. The router below is created from a
    // page address, so the mappings come before it.
    shell::registerPageClass("QZOfficeTabViewController", shell::pageClassOf<FakeTabShell>());
    nav_ = SDKNavigationController::initWithRootViewControllerURL<QZNavigationController>(
        "vivuruza://SettingViewController");
    window_ = std::make_shared<platform::ui::Window>();
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    portalHost_ = utils::hostOfUrl(ServerQZInfo::sharedInstance().hosts().production);
  }
  void TearDown() override {
    window_->setRootViewController(nullptr);
    AppDelegate app;
    app.mappingOAControllers();  // the placeholder shell again
    ShellFixture::TearDown();
  }
  // True means the link was handled, not that a page opened: a web link to another host pops to
  // the root and still returns true. An unknown deep link returns false.
  bool jump(const std::string& link) { return shell::jumpToLink(*nav_, link, false); }
  void logIn() { ServerQZInfo::sharedInstance().saveUserCookies(nlohmann::json::array({{{"userId", "10001"}}})); }
  // Null when another page is on top. The router's stack owns the page, so the pointer has to be
  // read again after a jump that may replace the shell.
  FakeTabShell* shellOnTop() { return dynamic_cast<FakeTabShell*>(nav_->topViewController()); }

  std::shared_ptr<QZNavigationController> nav_;
  std::shared_ptr<platform::ui::Window> window_;
  std::string portalHost_;
};

TEST(LinkParser, TypesTargetsAndValidity) {
  struct Case {
    const char* link;
    bool valid;
    // 1 is a page of the app, 2 a web page, 3 another application and 4 the browser.
    int32_t type;
    const char* target;
  } cases[] = {
      {"zozazez://notice", true, 1, "vivuruza://OaNoticeViewController"},
      {"launchtormiappoa://notice", true, 1, "vivuruza://OaNoticeViewController"},
      {"vivuruza://notice", true, 1, "vivuruza://OaNoticeViewController"},
      {"zozazez://contactViewController", true, 1, "vivuruza://contactViewController"},
      {"vivuruza://OaNoticeViewController", false, 1, ""},  // only the hosts of the table
      {"zozazez://NOTICE", false, 1, ""},                   // hosts compare exactly
      {"zozazez://", false, 1, ""},
      {"HTTPS://a.example/p", true, 2, "HTTPS://a.example/p"},
      {"http://a.example", true, 2, "http://a.example"},
      {"outs://a.example/x?y=1", true, 4, "https://a.example/x?y=1"},
      {"out://a.example", true, 4, "http://a.example"},
      {"mailto:a@b.example", true, 3, "mailto:a@b.example"},
      {"weixin://dl", true, 3, "weixin://dl"},
      {"not a url", true, 3, ""},  // makes no URL: another application with no target
  };
  for (const Case& c : cases) {
    const RedirectUrlResultParser p(c.link);
    EXPECT_EQ(p.validJumpUrl, c.valid) << c.link;
    EXPECT_EQ(p.canUseOpenUrl(), c.valid) << c.link;
    EXPECT_EQ(p.jumpUrlType, c.type) << c.link;
    EXPECT_EQ(p.vcString, c.target) << c.link;
    EXPECT_EQ(p.sourceString, c.link);
    EXPECT_EQ(p.userInAppCondition, 6);
    // The parser leaves this false even for notice, whose page needs the login; that answer comes
    // from the route list through destinationItemIsNeedLogin.
    EXPECT_FALSE(p.isNeedLogin);
  }
}

// The link policy lets through exactly the hosts the deep-link parser
// opens, in any letter case.
TEST(LinkParser, ThePolicyKnowsEveryHostTheParserOpens) {
  for (const char* host : {"officehome", "oaaprove", "report", "notice", "servicelist", "servicecontent",
                           "servicefeedback", "servicemeetingbooking", "apphome", "contactViewController", "tasktab"}) {
    SCOPED_TRACE(host);
    EXPECT_FALSE(RedirectUrlResultParser::targetForHost(host).empty());
    EXPECT_TRUE(shell::links::isInAppLink(std::string("zozazez://") + host));
  }
  // The policy ignores letter case while the parser compares hosts exactly, so passing the policy
  // does not mean that the parser finds a page.
  EXPECT_TRUE(shell::links::isInAppLink("launchtormiappoa://TaskTab"));
  EXPECT_FALSE(shell::links::isInAppLink("zozazez://elsewhere"));
}

TEST(RouteSteps, NumbersAreReadFromNumbersAndTextsWithinTheFieldsRange) {
  // Text is read as far as it is a number: " +12" and "12abc" both give 12. What does not fit in
  // 32 bits becomes 0 and is not clamped, so 99999999999 gives 0 while 2147483647, the largest
  // value, is kept.
  struct Case {
    nlohmann::json value;
    int32_t read;
  } cases[] = {
      {1007, 1007},          {"1007", 1007},  {" +12", 12},       {"-3", -3},
      {"12abc", 12},         {"abc", 0},      {"99999999999", 0}, {1e300, 0},
      {"2147483647", 2147483647},             {true, 1},          {nullptr, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JumpItemInfo::initWithInfo({{"vcId", c.value}})->vcId, c.read) << c.value.dump();
  }
}

TEST(LinkParser, ParametersAndACarriedWebAddress) {
  const RedirectUrlResultParser plain("zozazez://servicecontent?sid=5&name=%E4%B8%AD");
  EXPECT_EQ(plain.paramsDic, (nlohmann::json{{"sid", "5"}, {"name", "中"}}));
  // A whole address, query included, rides behind "?url=" as it stands.
  const RedirectUrlResultParser carried("zozazez://report?url=https://h.example/p?a=1&b=%20");
  EXPECT_TRUE(carried.validJumpUrl);
  EXPECT_EQ(carried.vcString, "vivuruza://OfficeReportViewController");
  // The carried address keeps its own separators and escapes: &b=%20 neither becomes a second
  // parameter nor turns into a space.
  EXPECT_EQ(carried.paramsDic, (nlohmann::json{{"url", "https://h.example/p?a=1&b=%20"}}));

  RedirectUrlResultParser banner("zozazez://apphome");
  banner.parseBannerViewOfContentWithParams({{"url", "http://h.example/c?contentid=7&type=2"}, {"title", "T"}});
  // The given entries are kept and the query of their url is added beside them. Without a type, as
  // below, nothing is kept, not even the title.
  EXPECT_EQ(banner.paramsDic, (nlohmann::json{{"title", "T"},
                                              {"url", "http://h.example/c?contentid=7&type=2"},
                                              {"contentid", "7"},
                                              {"type", "2"}}));
  RedirectUrlResultParser noType("zozazez://apphome");
  noType.parseBannerViewOfContentWithParams({{"url", "http://h.example/c?contentid=7"}, {"title", "T"}});
  EXPECT_TRUE(noType.paramsDic.empty());
}

TEST_F(Links, RouteListPathsAndTheirEnds) {
  OAGlobalManager& m = OAGlobalManager::sharedInstance();
  std::vector<std::string> names;
  // The path runs backwards, from the destination to the shell, each step naming the one in front
  // of it by frontVCId.
  for (const auto& step : m.pathFormDestination("vivuruza://ServiceFeedbackViewController")) names.push_back(step->vcName);
  EXPECT_EQ(names, (std::vector<std::string>{"vivuruza://ServiceFeedbackViewController",
                                             "vivuruza://ServiceDetailViewController",
                                             "vivuruza://ServiceViewController",
                                             "vivuruza://QZOfficeTabViewController"}));
  bool needLogin = false;
  EXPECT_TRUE(m.destinationItemIsNeedLogin("vivuruza://OaNoticeViewController", &needLogin));
  EXPECT_TRUE(needLogin);
  EXPECT_FALSE(m.destinationItemIsNeedLogin("vivuruza://HomeViewController", &needLogin));
  EXPECT_FALSE(needLogin);

  // A step pointing outside the list ends the path there; a circle ends too.
  m.setJumpVCList(std::vector<std::shared_ptr<JumpItemInfo>>{
      JumpItemInfo::initWithInfo({{"vcName", "vivuruza://A"}, {"frontVCId", 1007}}),
      JumpItemInfo::initWithInfo({{"vcName", "vivuruza://B"}, {"frontVCId", 1002}}),
      JumpItemInfo::initWithInfo({{"vcName", "vivuruza://C"}, {"frontVCId", 1001}})});
  // An id is 1000 plus the position in the list. 1007 means position 7 of three items, so the path
  // holds A alone.
  EXPECT_EQ(m.pathFormDestination("vivuruza://A").size(), 1u);
  // B and C point at each other: the path stops once it is as long as the list.
  std::vector<std::string> circle;
  // B names 1002, which is C at position 2, and C names 1001, which is B at position 1. The list
  // has three items, so the walk stops at three steps, with B in it twice.
  for (const auto& step : m.pathFormDestination("vivuruza://B")) circle.push_back(step->vcName);
  EXPECT_EQ(circle, (std::vector<std::string>{"vivuruza://B", "vivuruza://C", "vivuruza://B"}));
  auto list = *m.jumpVCList;
  EXPECT_EQ(m.indexInjumpArrayClassName(list, "C"), 2);
  EXPECT_TRUE(list[2]->isExist);
  EXPECT_EQ(m.indexInjumpArrayClassName(list, "D"), -1);
}

TEST_F(Links, PageLinkWalksTheRouteIntoTheTabShell) {
  logIn();
  ASSERT_TRUE(jump("zozazez://oaaprove?taskid=9"));
  // The shell was pushed and asked for tab 0; the approvals opened in tab 0's router.
  FakeTabShell* tabs = shellOnTop();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->shown, std::vector<int>{0});
  auto* page = dynamic_cast<SDKViewController*>(tabs->children[0]->topViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(pageNameOf(page), "OfficeOAAproveViewController");
  EXPECT_EQ(page->queryText("taskid"), "9");
  // Not part of the link: the jump adds it to the page's query beside the link's own parameters.
  EXPECT_EQ(page->queryText("isfromnotification"), "1");
  EXPECT_FALSE(platform::ui::Application::shared().isIgnoringInteractionEvents());

  // From the shell on tab 0, the service feedback goes by the service hall's tab.
  ASSERT_TRUE(jump("zozazez://servicefeedback"));
  tabs = shellOnTop();
  ASSERT_NE(tabs, nullptr);
  // Only 3 and not {0, 3}: nothing clears shown in this test, so this is a new shell and not the
  // one from the first jump. That is why tabs was read again.
  EXPECT_EQ(tabs->shown, std::vector<int>{3});
  // One root page plus two pushed pages. The route has three steps after the shell, but the
  // service hall is the tab itself, which leaves the detail and the feedback.
  ASSERT_EQ(tabs->children[3]->viewControllers().size(), 3u);
  EXPECT_EQ(pageNameOf(tabs->children[3]->topViewController()), "ServiceFeedbackViewController");
}

TEST_F(Links, PageLinkThatNeedsTheLoginWaitsForIt) {
  ASSERT_TRUE(jump("zozazez://notice"));
  // The jump is accepted but nothing is pushed; it waits behind the login form until
  // loginSuccesBlock is called.
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
  auto* form = dynamic_cast<SDKNavigationController*>(nav_->presentedViewController());
  ASSERT_NE(form, nullptr);
  ASSERT_NE(dynamic_cast<LoginViewController*>(form->rootViewController()), nullptr);
  // A cancelled login opens nothing.
  LoginManager::sharedInstance().loginSuccesBlock(false);
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
  nav_->dismissViewControllerAnimated(false);

  ASSERT_TRUE(jump("zozazez://notice"));
  // The login is stored and the form dismissed before the waiting jump is let go, so the route
  // runs signed in and on a router with nothing presented over it.
  logIn();
  nav_->dismissViewControllerAnimated(false);
  LoginManager::sharedInstance().loginSuccesBlock(true);
  ASSERT_NE(shellOnTop(), nullptr);
  EXPECT_EQ(pageNameOf(shellOnTop()->children[0]->topViewController()), "OaNoticeViewController");
}

TEST_F(Links, TheShellOnTheConversationsTabOrAContactLinkStayInTheShell) {
  logIn();
  ASSERT_TRUE(jump("zozazez://officehome"));
  FakeTabShell* tabs = shellOnTop();
  ASSERT_NE(tabs, nullptr);
  // Puts a second page on tab 0, so that the size of 1 below proves a pop.
  tabs->children[0]->openURLWithQueryAnimate("vivuruza://OfficeReportViewController", std::nullopt, false);
  // A contact link pops the tab's stack and switches to the conversations.
  tabs->shown.clear();
  ASSERT_TRUE(jump("zozazez://contactViewController"));
  EXPECT_EQ(shellOnTop(), tabs);
  EXPECT_EQ(tabs->children[0]->viewControllers().size(), 1u);
  EXPECT_EQ(tabs->shown, std::vector<int>{1});
  // On the conversations tab nothing opens.
  ASSERT_TRUE(jump("zozazez://oaaprove"));
  // The contact link left the shell on tab 1, the conversations. The approvals link reports
  // success there but pushes nothing and leaves the same shell on top.
  EXPECT_EQ(shellOnTop(), tabs);
  EXPECT_EQ(tabs->children[0]->viewControllers().size(), 1u);
}

TEST_F(Links, WebOtherApplicationBrowserAndUnknownLinks) {
  auto& app = platform::ui::Application::shared();
  std::vector<std::string> asked;
  app.canOpenURLHandler = [&](const std::string& url) {
    asked.push_back(url);
    return url.rfind("tel:", 0) == 0;
  };
  // A web page of the portal opens in the hybrid page; another host does not.
  ASSERT_TRUE(jump("http://" + portalHost_ + "/page?x=1"));
  ASSERT_EQ(nav_->viewControllers().size(), 2u);
  EXPECT_EQ(pageNameOf(nav_->topViewController()), "HybridRootViewController");
  EXPECT_TRUE(jump("https://evil.example/page"));
  EXPECT_EQ(nav_->viewControllers().size(), 1u);  // popped to the root, opened nothing
  // Other applications: only through the link policy.
  EXPECT_TRUE(jump("tel:10086"));
  EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"tel:10086"});
  EXPECT_TRUE(jump("weixin://dl"));
  EXPECT_EQ(asked, std::vector<std::string>{"tel:10086"});  // never offered to the system
  EXPECT_EQ(platform::ui::ModalPanel::frontPanel(), nullptr);
  EXPECT_TRUE(jump("mailto:a@b.example"));  // allowed, but no application answers
  auto notice = platform::ui::ModalPanel::frontPanel();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->message, "您未安装该App");
  platform::ui::ModalPanel::dismissAllWithoutCalls();
  // Browser links open nothing here; an unknown deep link is not performed.
  EXPECT_TRUE(jump("outs://" + portalHost_ + "/x"));
  EXPECT_FALSE(jump("zozazez://nosuchhost"));
  EXPECT_EQ(app.openedURLs().size(), 1u);
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
}

TEST_F(Links, APageOutsideTheRouteOpensOnlyTheCarriedAddress) {
  int removed = 0;
  platform::NotificationCenter::defaultCenter().addObserver(this, "NN_RemoveNewPaperTag",
                                                            [&](const platform::Notification&) { ++removed; });
  // A second page on the stack makes the pop visible: without a carried address the jump goes back
  // to the root, from 2 pages to 1, and opens nothing.
  nav_->openURLWithQueryAnimate("vivuruza://OfficeMeViewController", std::nullopt, false);
  ASSERT_TRUE(jump("zozazez://apphome"));
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
  ASSERT_TRUE(jump("zozazez://apphome?url=http://" + portalHost_ + "/newspaper/1"));
  ASSERT_EQ(nav_->viewControllers().size(), 2u);
  EXPECT_EQ(pageNameOf(nav_->topViewController()), "HybridRootViewController");
  EXPECT_EQ(removed, 1);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(Links, LinkIdsResolveThroughThePortal) {
  startPortal();
  logIn();
  OAGlobalManager& m = OAGlobalManager::sharedInstance();
  m.initLoadingView(*nav_->view());
  server_.setFixture("weburl.html", {{"status", 0}, {"url", "zozazez://report"}});
  m.getUrlFromUrlIdNavigationController("42", nav_);
  // Checked before the run loop is pumped: the loading view appears with the call itself, not with
  // the answer.
  EXPECT_TRUE(m.progressHUD->isShown());
  EXPECT_EQ(m.progressHUD->text(), "正在获取");
  ASSERT_TRUE(pumpUntil([&] { return shellOnTop() != nullptr; }));
  EXPECT_EQ(pageNameOf(shellOnTop()->children[0]->topViewController()), "OfficeReportViewController");
  EXPECT_FALSE(m.progressHUD->isShown());

  struct Case {
    nlohmann::json answer;
    const char* warning;
  } failures[] = {{{{"status", 3}, {"msg", "链接已失效"}}, "链接已失效"}, {{{"status", 3}}, "链接获取失败"}};
  for (const Case& c : failures) {
    // Without this the warning of the case before would end the wait at once.
    shell::Hud::clearShownWarnings();
    server_.setBehavior("weburl.html", Behavior::make(Behavior::Kind::Json, c.answer));
    m.getUrlFromUrlIdNavigationController("43", nav_);
    ASSERT_TRUE(pumpUntil([] { return !shell::Hud::shownWarnings().empty(); }));
    EXPECT_EQ(shell::Hud::shownWarnings().back(), c.warning);
    EXPECT_FALSE(m.progressHUD->isShown());
  }
}

TEST_F(Links, DownloadOfferForAMissingApplication) {
  auto& app = platform::ui::Application::shared();
  app.canOpenURLHandler = [](const std::string&) { return false; };
  OAGlobalManager& m = OAGlobalManager::sharedInstance();
  const std::string download = "https://" + portalHost_ + "/app.ipa";
  // Button 0 cancels and button 1 downloads. The opened addresses are checked after both rounds,
  // so a single entry shows that just one of them opened something.
  for (int button : {0, 1}) {
    m.openThirdAppWithUrlDownloadUrl(std::string("tel:1"), download);
    auto offer = platform::ui::ModalPanel::frontPanel();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->tag, OAGlobalManager::kDownloadAlertTag);
    EXPECT_EQ(offer->message, "您尚未安装该应用，请先下载后使用。");
    offer->tapButtonAtIndex(button);
  }
  EXPECT_EQ(app.openedURLs(), std::vector<std::string>{download});  // "取消" opened nothing
  m.openThirdAppWithUrlDownloadUrl(std::nullopt, download);
  EXPECT_EQ(platform::ui::ModalPanel::frontPanel(), nullptr);
}

class RecordingService : public SDKCommandService {
 public:
  // The bus runs only what a service says it responds to, which is why svc/unknown leaves no trace
  // in calls.
  bool respondsToSelector(const std::string& selector) const override {
    return selector == "ping" || selector == "showTitle:message:";
  }
  // Writes each call as one line, with (nil) for a parameter that the link did not name, so a
  // missing value differs from an empty one.
  void performSelector(const std::string& selector, const std::vector<std::optional<std::string>>& args) override {
    std::string line = selector;
    for (const auto& a : args) line += " " + a.value_or("(nil)");
    calls.push_back(line);
  }
  std::vector<std::string> calls;
};

TEST(CommandUrls, RunARegisteredServiceOperationWithItsNamedParameters) {
  SDKCommandManager bus;
  EXPECT_TRUE(bus.URLisExecScheme("qzdo://svc/ping"));
  EXPECT_FALSE(bus.URLisExecScheme("QZDO://svc/ping"));
  bus.execURL("qzdo://svc/ping");  // nothing registered: swallowed
  auto service = std::make_shared<RecordingService>();
  SDKCommandManager::setServiceForKey(service, "svc");
  EXPECT_TRUE(bus.URLAvailable("qzdo://svc/ping"));
  // Values are matched to the selector's parts by name and passed in the selector's order:
  // ?message=m&showTitle=t gives "t m". Of the nine links four run. A link with no selector, an
  // unknown selector, an unregistered service or another scheme is dropped without a call.
  for (const char* url : {"qzdo://svc/ping", "qzdo://svc/showTitle:message:?message=m&showTitle=t",
                          "qzdo://svc/showTitle:message:?showTitle=only", "qzdo://svc", "qzdo://svc/unknown",
                          "qzdo://other/ping", "http://svc/ping", "qzdo://svc/showTitle%3Amessage%3A?showTitle=e",
                          "qzdo://svc/p%ZZing"}) {
    bus.execURL(url);
  }
  // An escaped selector is the same selector; a broken escape runs nothing.
  EXPECT_EQ(service->calls, (std::vector<std::string>{"ping", "showTitle:message: t m",
                                                      "showTitle:message: only (nil)",
                                                      "showTitle:message: e (nil)"}));
  // Pages hand command links to the bus and never load them.
  auto page = std::make_shared<SDKViewController>("vivuruza://WebViewController", std::nullopt);
  auto web = std::make_shared<platform::ui::WebView>(platform::ui::Rect(0, 0, 10, 10));
  EXPECT_FALSE(page->webViewShouldStartLoadWithRequestNavigationType(*web, "qzdo://svc/ping",
                                                                    platform::ui::WebViewNavigationType::LinkClicked));
  // The four calls above plus the one handed over by the page, whose false keeps the web view from
  // loading the link.
  EXPECT_EQ(service->calls.size(), 5u);
  // Services are registered for the whole process and not for this bus, so this one is taken out
  // again for later tests.
  SDKCommandManager::setServiceForKey(nullptr, "svc");
}

}  // namespace
