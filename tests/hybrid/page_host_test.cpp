// The page host around a page: login cookies, the signature cookies taken
// back, the authentication-error pages, the page-view record and the title.
#include <gtest/gtest.h>

#include <algorithm>

#include "hybrid_fixture.h"
#include "load_bar_checks.h"
#include "hybrid/auth_error_pages.h"
#include "hybrid/page_cookies.h"
#include "NetWorks/server_info.h"
#include "shell/rez_account.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_view.h"
#include "platform/web_view_progress.h"
#include "platform/deployment_settings.h"
#include "shell/hud.h"
#include "support/settling_clock.h"
#include "support/test_support.h"
#include "Utils/string_helpers.h"

namespace {

using hybridtest::HybridFixture;

// The tests open pages from a local server through the fixture, then compare what the server
// recorded, what the login record holds and what the page and its navigation show. The login
// record, the cookie store and the deployment settings are shared by the whole process, so a step
// that changes them affects later steps until it is undone. Cookie tests keep one order: store the
// record, register the file, open the page, read the recorded request. The deployment settings are
// saved before a test and put back after it.
class PageHost : public HybridFixture {
 protected:
  // The base fixture goes first, so the copy taken here holds whatever settings it leaves in
  // place. Tests that need other settings start from this copy.
  void SetUp() override {
    HybridFixture::SetUp();
    saved_ = platform::DeploymentSettings::current();
  }
  // Runs after a failed ASSERT too, so a test that stops early does not hand its settings to the
  // next one. The order is the reverse of SetUp.
  void TearDown() override {
    platform::DeploymentSettings::setCurrent(saved_);
    HybridFixture::TearDown();
  }
  // The login cookies are a list of records, so the single record is wrapped in an array; the
  // tests read it back as userDicCookies()[0].
  void storeLoginRecord(nlohmann::json record) {
    ServerQZInfo::sharedInstance().saveUserCookies(nlohmann::json::array({std::move(record)}));
  }
  // Compares the recorded path exactly and returns copies in the order recorded, so a result stays
  // usable after clearRecords().
  std::vector<portalserver::RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<portalserver::RecordedRequest> out;
    for (auto& r : server_.requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }
  platform::DeploymentSettings saved_;
};

TEST_F(PageHost, AnEmptyLoginNameFilledForAPageStaysInTheLoginRecord) {
  // The account manager is shared, so the account found here is put back at the end.
  const auto before = REZAAccountManager::sharedInstance().account();
  auto account = std::make_shared<REZAAccount>();
  account->loginName = "zhangsan";
  REZAAccountManager::sharedInstance().setAccount(account);
  storeLoginRecord({{"AuthUser_LoginId", ""}, {"AuthUser_AuthToken", "t"}});
  server_.setFile("/t/a.html", "<title>a</title>");
  open(page("/t/a.html"));
  auto got = requestsTo("/t/a.html");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cookies.at("AuthUser_LoginId"), "zhangsan");
  // The record is read again because the filled name must be written back to it, not only sent
  // with this one request.
  EXPECT_EQ(ServerQZInfo::sharedInstance().userDicCookies()[0]["AuthUser_LoginId"], "zhangsan");
  REZAAccountManager::sharedInstance().setAccount(before);
}

TEST_F(PageHost, LoginCookiesGoToPortalPagesOnlyWithTheLongTokenSplit) {
  // At 1500 characters the token is expected in three cookies. The test joins them in order and
  // compares the whole, without fixing where the cuts fall; at() throws if a part is missing.
  const std::string token(1500, 'k');
  storeLoginRecord({{"AuthUser_AuthToken", token}, {"AuthUser_LoginId", "demo"}, {"vid", "v1"}});
  // Put in before the page opens, to show that setting the login cookies does not empty the store
  // of other hosts' cookies.
  networks::HttpQueue::shared().setCookie("other.example", "/", "foreign", "kept");
  server_.setFile("/t/a.html", "<title>a</title>");
  open(page("/t/a.html"));
  auto got = requestsTo("/t/a.html");
  ASSERT_EQ(got.size(), 1u);
  const auto& c = got[0].cookies;
  EXPECT_EQ(c.at("AuthUser_AuthToken") + c.at("AuthUser_AuthToken2") + c.at("AuthUser_AuthToken3"), token);
  EXPECT_EQ(c.at("AuthUser_LoginId"), "demo");
  bool foreignKept = false;
  for (const auto& line : networks::HttpQueue::shared().cookieList()) foreignKept |= line.find("foreign") != std::string::npos;
  EXPECT_TRUE(foreignKept);
  // A page on a host that is not the portal's gets no login cookie.
  server_.clearRecords();
  open("http://localhost:" + std::to_string(server_.port()) + "/t/a.html");
  got = requestsTo("/t/a.html");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cookies.count("AuthUser_AuthToken"), 0u);
}

// The lines use the tab-separated Netscape cookie format: host, subdomain flag, path, secure flag,
// expiry, name, value. Whole lines are compared, so a cookie written back with a changed flag or
// expiry fails just as a lost one does.
TEST_F(PageHost, OtherHostsCookiesStayAsTheyWere) {
  // Host-only and secure; lasting, with the subdomains and HTTP-only.
  const std::vector<std::string> foreign = {"other.example\tFALSE\t/\tTRUE\t0\tsecret\ts1",
                                            "#HttpOnly_.other.example\tTRUE\t/app\tFALSE\t4102444800\tlasting\tl1"};
  for (const auto& line : foreign) networks::HttpQueue::shared().addCookieLine(line);
  storeLoginRecord({{"AuthUser_AuthToken", "t"}});
  server_.setFile("/t/a.html", "<title>a</title>");
  open(page("/t/a.html"));
  std::vector<std::string> kept;
  for (const auto& line : networks::HttpQueue::shared().cookieList()) {
    if (line.find("other.example") != std::string::npos) kept.push_back(line);
  }
  // Both lists are sorted because the order of the cookie store is not part of the check.
  std::sort(kept.begin(), kept.end());
  auto expected = foreign;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);
}

// The test stores no login record of its own. The request is checked for the presence of the two
// cookies, and the page's own cookie record for the value of one.
TEST_F(PageHost, WithoutALoginRecordThePageGetsTheAnonymousCookies) {
  server_.setFile("/t/a.html", "<title>a</title>");
  auto p = open(page("/t/a.html"));
  auto got = requestsTo("/t/a.html");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cookies.count("devicetype"), 1u);
  EXPECT_EQ(got[0].cookies.count("appversion"), 1u);
  EXPECT_EQ(p->cookieRecord()["devicetype"], "0");
}

// Takes three loads: the first page leaves the cookies, the next navigation moves them into the
// login record, and a further page gets them from there.
TEST_F(PageHost, SignatureCookiesAreTakenBackDecodedAndUnquoted) {
  storeLoginRecord({{"AuthUser_AuthToken", "t"}});
  auto p = open(page("/web/cookies.html"));
  p->webView->loadRequest(page("/web/approvals.html"));  // the next navigation takes them
  // That load ends before the next page replaces the cookies, so that the
  // request recorded below is the next page's.
  EXPECT_TRUE(pumpUntil([&] { return p->webView->pageTitle() == "待办审批"; })) << "waited for the load";
  auto record = ServerQZInfo::sharedInstance().userDicCookies()[0];
  EXPECT_EQ(record["signature"], "签 sig");
  EXPECT_EQ(record["requestTs"], "1700000000+8");
  // The captured values are merged into the record, so the token stored before must survive.
  EXPECT_EQ(record["AuthUser_AuthToken"], "t");
  // The next page sends them back.
  server_.clearRecords();
  open(page("/web/approvals.html"));
  auto got = requestsTo("/web/approvals.html");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].cookies.count("signature"), 1u);
}

// Calls the capture directly, without a page. The two cookies have the right names but the wrong
// host, so it is the host that must keep them out.
TEST_F(PageHost, SignatureCookiesOfOtherHostsAreNotTakenBack) {
  storeLoginRecord({{"AuthUser_AuthToken", "t"}});
  networks::HttpQueue::shared().setCookie("other.example", "/", "signature", "foreign");
  networks::HttpQueue::shared().setCookie("other.example", "/", "requestTs", "1");
  hybrid::capturePageCookies();
  auto record = ServerQZInfo::sharedInstance().userDicCookies()[0];
  EXPECT_FALSE(record.contains("signature"));
  EXPECT_FALSE(record.contains("requestTs"));
  EXPECT_EQ(record["AuthUser_AuthToken"], "t");
}

// A page's signature that percent-decodes to no text (a lone %FF) is not
// taken back; the stored record stays whole and the next page opens.
TEST_F(PageHost, SignatureThatDecodesToNoTextIsNotTakenBack) {
  // The record starts with a signature of its own, so a skipped capture shows as "old" rather than
  // as a missing field.
  storeLoginRecord({{"AuthUser_AuthToken", "t"}, {"signature", "old"}});
  // The host comes from the server's address, so the cookie passes the host check and only its
  // value can be refused: a lone byte FF is not valid UTF-8.
  networks::HttpQueue::shared().setCookie(utils::hostOfUrl(server_.baseUrl()), "/", "signature", "%FF");
  networks::HttpQueue::shared().setCookie(utils::hostOfUrl(server_.baseUrl()), "/", "requestTs", "17%2B8");
  hybrid::capturePageCookies();
  auto record = ServerQZInfo::sharedInstance().userDicCookies()[0];
  EXPECT_EQ(record["signature"], "old");
  // Each cookie is judged alone: the refused signature does not hold back requestTs, where %2B
  // decodes to a plus, so 17%2B8 becomes 17+8.
  EXPECT_EQ(record["requestTs"], "17+8");
  open(page("/web/approvals.html"));
}

TEST_F(PageHost, PagesOpenedFromAPageFollowTheLinkPolicy) {
  server_.setFile("/t/a.html", "<title>a</title>");
  auto p = open(page("/t/a.html"));
  // The policy is first asked directly: a portal page and an address of the application's own
  // scheme pass, while another host is refused with http and https alike.
  EXPECT_TRUE(p->shouldOpenViewControllerWithURL(page("/web/approvals.html")));
  EXPECT_TRUE(p->shouldOpenViewControllerWithURL("vivuruza://AddressBookViewController"));
  EXPECT_FALSE(p->shouldOpenViewControllerWithURL("http://elsewhere.example/a.html"));
  EXPECT_FALSE(p->shouldOpenViewControllerWithURL("https://elsewhere.example/a.html"));
  // Opened through the router (web addresses open web pages, as the
  // application maps them), a refused page is not shown and the user is told.
  auto& table = SDKNavigationController::config();
  // table is a reference to the router's shared configuration, so a copy is needed to undo the
  // mapping added for this one opening.
  const auto saved = table;
  table["http"] = "HybridRootViewController";
  // The list is compared as a whole below, so warnings from earlier steps must be gone.
  shell::Hud::clearShownWarnings();
  ASSERT_TRUE(p->navigator());
  p->navigator()->openURL("http://elsewhere.example/b.html");
  platform::RunLoop::main().runUntilIdle();
  table = saved;
  EXPECT_EQ(p->navigator()->topViewController(), p.get());
  EXPECT_EQ(shell::Hud::shownWarnings(), std::vector<std::string>{"无法打开该链接"});
}

TEST_F(PageHost, AScriptErrorOrAnEndlessLoopLeavesThePageUsable) {
  // The paragraph reads "after" only if the failed script and the endless one both end without
  // stopping the scripts behind them.
  server_.setFile("/t/bad.html",
                  "<html><head><title>bad</title></head><body><p id=\"out\">before</p>"
                  "<script>noSuchFunction();</script>"
                  "<script>while (true) {}</script>"
                  "<script>document.getElementById('out').textContent = 'after';</script></body></html>");
  auto p = open(page("/t/bad.html"));
  EXPECT_EQ(p->title(), "bad");
  EXPECT_EQ(eval(*p, "document.getElementById('out').textContent"), "after");
  // A loop in a script evaluated from outside is cut off too, and yields an empty text.
  EXPECT_EQ(eval(*p, "for (;;) {}"), "");
  eval(*p, "hybrid.exec('Echo', 'echo', [], function (m) { window.got = m; }, null)");
  EXPECT_TRUE(pumpUntil([&] { return eval(*p, "window.got") == "this is a echo message"; })) << "waited for the answer";
}

// A page can hand the bridge any text as its queue: arguments nested a
// hundred thousand levels deep are refused as text that is not JSON is,
// and the page goes on working.
TEST_F(PageHost, AQueueNestedBeyondReasonIsDroppedAndThePageWorksOn) {
  server_.setFile("/t/deep.html", "<title>deep</title>");
  auto p = open(page("/t/deep.html"));
  // The replacement works once: it puts the real takeQueue back, calls it and drops the result,
  // then returns one Echo call whose arguments are 100000 opening and as many closing brackets.
  // Later calls use the real queue again.
  eval(*p,
       "var real = hybrid.takeQueue; var n = 100000;"
       "hybrid.takeQueue = function () { hybrid.takeQueue = real; real();"
       "  return '[[\"Echo1\",\"Echo\",\"echo\",' + new Array(n + 1).join('[') + new Array(n + 1).join(']') + ']]'; };"
       "hybrid.exec('Echo', 'echo', [], function (m) { window.first = m; }, null)");
  // Lets the container take the deep queue before the ordinary call is made, so the two do not
  // share one fetch.
  platform::RunLoop::main().runUntilIdle();
  eval(*p, "hybrid.exec('Echo', 'echo', [], function (m) { window.got = m; }, null)");
  EXPECT_TRUE(pumpUntil([&] { return eval(*p, "window.got") == "this is a echo message"; })) << "waited for the answer";
}

TEST_F(PageHost, ErrorPagesPresentTheLoginAndAQueryMakesAnOrdinaryPage) {
  auto settings = saved_;
  // Set before authErrorPages() is read. It names the test server with its port, so the redirect
  // further down, which ends on this server, counts as an error page.
  settings.raw["auth_error_portal_host"] = "127.0.0.1:" + std::to_string(server_.port());
  platform::DeploymentSettings::setCurrent(settings);
  for (const std::string& error : hybrid::authErrorPages()) {
    SCOPED_TRACE(error);
    // The login manager is shared; releasing it each round keeps a login shown for one address
    // from passing as the next one's.
    LoginManager::releaseInstance();
    server_.setFile("/t/links.html", "<body><a href=\"" + error + "\">bad</a></body>");
    auto p = open(page("/t/links.html"));
    p->webView->loadRequest(error, platform::ui::WebViewNavigationType::LinkClicked);
    EXPECT_TRUE(LoginManager::sharedInstance().isShowLogin);
    // links.html has no title, so an empty title here means that no titled page was loaded in its
    // place.
    EXPECT_EQ(p->webView->pageTitle(), "");
  }
  // Reached by a redirect hop, and with a query.
  LoginManager::releaseInstance();
  open(page("/web/redirect?to=/tormi3v/userautherror.jsp"), std::nullopt, false);
  EXPECT_TRUE(pumpUntil([] { return LoginManager::sharedInstance().isShowLogin; })) << "waited for the login";
  LoginManager::releaseInstance();
  // Same path as the redirect's target just above, which brought up the login; the added query
  // alone makes the page load and show its own title.
  auto q = open(page("/tormi3v/userautherror.jsp?from=x"));
  EXPECT_FALSE(LoginManager::sharedInstance().isShowLogin);
  EXPECT_EQ(q->webView->pageTitle(), "认证失败");
}

// The router sits in a page of an outer stack, as the tab shell puts it:
// whether the login of an error page ends in a login or a cancel, that
// stack goes back to its root page without animation.
TEST_F(PageHost, AfterTheErrorPagesLoginTheRoutersOuterStackGoesBackToItsRoot) {
  auto settings = saved_;
  settings.raw["auth_error_portal_host"] = "127.0.0.1:" + std::to_string(server_.port());
  platform::DeploymentSettings::setCurrent(settings);
  for (bool loggedIn : {true, false}) {
    SCOPED_TRACE(loggedIn ? "logged in" : "cancelled");
    LoginManager::releaseInstance();
    // Builds an outer stack of outerRoot and shellPage, with the router as a child of shellPage
    // and the web page on top of the router's own stack. Going back must therefore act on the
    // stack around the router, not on the router.
    auto outerRoot = std::make_shared<platform::ui::ViewController>();
    auto outer = std::make_shared<platform::ui::NavigationController>(outerRoot);
    auto shellPage = std::make_shared<platform::ui::ViewController>();
    outer->pushViewController(shellPage, false);
    auto router = SDKNavigationController::initWithRootViewController(std::make_shared<SDKViewController>("vivuruza://Root"));
    shellPage->addChildViewController(router);
    router_.window->setRootViewController(outer);
    auto p = std::make_shared<HybridRootViewController>(page("/web/approvals.html"));
    // The page is pushed directly instead of being opened by address, so its navigator is set by
    // hand.
    p->setNavigator(router);
    router->pushViewController(p, false);
    ASSERT_TRUE(pumpUntil([&] { return p->webView && !p->webView->isLoading(); })) << "waited for the page";
    p->webView->loadRequest(page("/tormi3v/userautherror.jsp"), platform::ui::WebViewNavigationType::LinkClicked);
    ASSERT_TRUE(LoginManager::sharedInstance().isShowLogin);
    EXPECT_EQ(outer->topViewController(), shellPage.get());  // nothing moves before the login ends
    // Ends the login by hand with either result. The stack is read right after, without running
    // the loop, so the return must be complete when the block comes back.
    LoginManager::sharedInstance().loginSuccesBlock(loggedIn);
    EXPECT_EQ(outer->topViewController(), outerRoot.get());
    EXPECT_EQ(outer->viewControllers().size(), 1u);
    // Puts the fixture's own stack back in the window before this round's controllers go out of
    // scope, and clears the panels so that none reaches the next round.
    router_.window->setRootViewController(nav_);
    platform::ui::ModalPanel::dismissAllWithoutCalls();
  }
}

TEST_F(PageHost, OnePageViewRecordWithoutTheQuery) {
  server_.setFile("/t/a.html", "<body><a href=\"/web/form.html\">next</a></body>");
  // The address carries a query and a fragment, and of the three values passed with it only the
  // model appears in the expected record.
  auto p = open(page("/t/a.html?token=secret#frag"), nlohmann::json{{"model", "服务"}, {"service", "s1"}, {"appcode", "c1"}});
  p->webView->loadRequest(page("/web/form.html"));
  EXPECT_TRUE(pumpUntil([&] { return p->webView->pageTitle() == "审批意见"; })) << "waited for the second page";
  std::vector<std::string> records;
  for (const auto& line : shell::CallLog::entries()) {
    if (line.rfind("log.page ", 0) == 0) records.push_back(line);
  }
  // Comparing the whole list proves two things: the second page in the same web view added no
  // record, and the token in the query did not reach the log.
  EXPECT_EQ(records, (std::vector<std::string>{"log.page " + page("/t/a.html") + " 服务"}));
  EXPECT_EQ(p->requestCount(), 1);
}

TEST_F(PageHost, TheTitleHasASecondLineOrTheQuerysTitle) {
  auto two = open(page("/web/approvals.html"));
  EXPECT_EQ(two->title(), "待办审批");
  ASSERT_NE(two->navigationItem().titleView, nullptr);
  server_.setFile("/t/empty.html", "<title>only</title><p id=\"secondtitle\"></p>");
  // A second-title element that is present but empty counts as none, so the plain title is used.
  auto one = open(page("/t/empty.html"));
  EXPECT_EQ(one->title(), "only");
  EXPECT_EQ(one->navigationItem().titleView, nullptr);
  // A title given on opening wins over the page's own, which the first case showed to be a
  // different text.
  auto fixed = open(page("/web/approvals.html"), nlohmann::json{{"title", "固定"}});
  EXPECT_EQ(fixed->title(), "固定");
}

TEST_F(PageHost, TheProbeLetsSecurePagesLoadOnlyFromATrustedServer) {
  testsupport::TempDir folder;
  auto certs = portalserver::makeTestCertificates(folder.str());
  ASSERT_TRUE(certs);
  // Makes the test authority the one the queue checks servers against. Both cases serve the same
  // page, so the certificate alone decides the outcome.
  networks::HttpQueue::shared().setCaInfo(certs->caCert);
  struct Case {
    const char* name;
    std::string cert, key;
    bool loads;
  };
  const Case cases[] = {{"the test CA's server", certs->serverCert, certs->serverKey, true},
                        {"a stranger's certificate", certs->strangerCert, certs->strangerKey, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    portalserver::PortalServer tls({true, c.cert, c.key});
    ASSERT_GT(tls.start(), 0);
    auto p = open(tls.baseUrl() + "/web/approvals.html", std::nullopt, false);
    EXPECT_TRUE(p->probing());  // the first secure load waits for the probe
    EXPECT_TRUE(pumpUntil([&] { return !p->probing() && !p->webView->isLoading(); })) << "waited for the probe";
    EXPECT_EQ(p->authenticated(), c.loads);
    // With the stranger's certificate the probe ends unauthenticated and the page is not loaded,
    // which leaves the title empty.
    EXPECT_EQ(p->webView->pageTitle(), c.loads ? "待办审批" : "");
    if (c.loads) {
      // Once trusted, the next secure page of the host goes straight through.
      p->webView->loadRequest(tls.baseUrl() + "/web/form.html");
      EXPECT_TRUE(pumpUntil([&] { return p->webView->pageTitle() == "审批意见"; })) << "waited for the second page";
    }
  }
  // The queue is shared, so its authority file goes back to the one named in the settings.
  networks::HttpQueue::shared().setCaInfo(platform::DeploymentSettings::current().string("portal_ca_file"));
}

}  // namespace

namespace {

TEST_F(PageHost, TheTitleEmptiesAndTheProgressBarFadesAsALoadGoes) {
  // Made before the page opens, so the clock is in place for the whole load. The shared check
  // receives it together with the slow page's address and path and a way to wait.
  testsupport::SettlingClock clock;
  auto p = open(page("/web/approvals.html"), nlohmann::json{{"title", "固定"}});
  hybridtest::expectTheTitleEmptiesAndTheBarFades(*p, server_, page("/t/slow.html"), "/t/slow.html", clock.clock(),
                                                  [](const std::function<bool()>& f) { return pumpUntil(f); });
}

TEST_F(PageHost, AFailedLoadsBarGoesOneAndAHalfSecondsLater) {
  testsupport::SettlingClock clock;
  // Opened without a fixed title, unlike the page of the test before; the failing load is left to
  // the shared check.
  auto p = open(page("/web/approvals.html"));
  hybridtest::expectAFailedLoadsBarGoesOneAndAHalfSecondsLater(
      *p, clock.clock(), [](const std::function<bool()>& f) { return pumpUntil(f); });
}

}  // namespace
