// The plain web page screen: opened by the router, it does around its page
// what the page host does, without plug-ins, and records its page view
// with the query's model and service as they stand.
#include <gtest/gtest.h>

#include "hybrid/web_view_controller.h"
#include "hybrid_fixture.h"
#include "load_bar_checks.h"
#include "platform/deployment_settings.h"
#include "platform/ui/application.h"
#include "shell/log_recorder.h"
#include "shell/login_manager.h"
#include "NetWorks/qz_rest_client.h"
#include "shell/app_delegate.h"
#include "shell/hud.h"
#include "shell/placeholder_page.h"
#include "support/settling_clock.h"

namespace {

using hybridtest::HybridFixture;

class WebPageScreen : public HybridFixture {
 protected:
  void SetUp() override {
    HybridFixture::SetUp();
    saved_ = platform::DeploymentSettings::current();
    account().userid = "10001";
    account().vid = "v-10001";  // registered: a class record would go out too
    // Every page class has an entry, so a record by class would show.
    LogRecorder::sharedInstance().setPageList(
        nlohmann::json{{"WebViewController", {{"URL", "vivuruza://WebViewController"}, {"Model", "by class"}}}});
  }
  void TearDown() override {
    LogRecorder::sharedInstance().setPageList(std::nullopt);
    platform::DeploymentSettings::setCurrent(saved_);
    shell::setInternetReachable(true);
    HybridFixture::TearDown();
  }
  std::shared_ptr<WebViewController> show(const std::string& url, const shell::Query& query = std::nullopt) {
    auto p = std::make_shared<WebViewController>(url, query);
    nav_->pushViewController(p, false);
    EXPECT_TRUE(pumpUntil([&] { return p->webView && !p->webView->isLoading(); })) << "waited for " << url;
    return p;
  }
  std::vector<portalserver::RecordedRequest> pageViews() {
    pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); }, 3000);
    std::vector<portalserver::RecordedRequest> out;
    for (const auto& r : server_.requests()) {
      if (r.path.find("addLog.html") != std::string::npos) out.push_back(r);
    }
    return out;
  }
  static std::string param(const portalserver::RecordedRequest& r, const std::string& key) {
    auto it = r.params.find(key);
    return it == r.params.end() ? "<none>" : it->second;
  }
  platform::DeploymentSettings saved_;
};

TEST_F(WebPageScreen, TheRouterOpensItAndItLoadsItsOwnPageUrl) {
  AppDelegate app;
  app.mappingQZControllers();  // the start-up's router table
  shell::registerShellPageClasses();  // the shell's pages come later and leave it installed
  nav_->openStringWithQueryAnimate("vivuruza://WebViewController", std::nullopt, false);
  auto* page = dynamic_cast<WebViewController*>(nav_->topViewController());
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->webView, nullptr);
  EXPECT_EQ(page->requestUrl(), "vivuruza://WebViewController");
  // The page's own address is loaded, not sent back to the router.
  EXPECT_EQ(page->webView->url(), "vivuruza://WebViewController");
  EXPECT_EQ(page->lastRequest(), "vivuruza://WebViewController");
  EXPECT_TRUE(pumpUntil([&] { return !page->webView->isLoading(); })) << "waited for the load to end";
  EXPECT_EQ(nav_->topViewController(), page);
}

TEST_F(WebPageScreen, ThePageViewRecordCarriesTheQuerysModelAndServiceAsTheyStand) {
  struct Case {
    const char* model;
    const char* service;
    const char* fAppcode;
  };
  const Case cases[] = {{"服务", "s1", ""},
                        {"合作伙伴", "s2", ""},
                        {"办公", "s3", ""},  // the page host would leave the service out
                        {"报表页", "s4", "IBDYUA_p59s5lz03h0286f7cpr2124c67w0i183"}};  // and say "报表"
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    server_.clearRecords();
    auto p = show(page("/web/approvals.html?token=secret"),
                  nlohmann::json{{"model", c.model}, {"service", c.service}, {"appcode", "a1"}, {"fAppcode", c.fAppcode}});
    p->webView->loadRequest(page("/web/form.html"));
    EXPECT_TRUE(pumpUntil([&] { return p->webView->pageTitle() == "审批意见"; })) << "waited for the second page";
    auto sent = pageViews();
    ASSERT_EQ(sent.size(), 1u);  // one record, from the first request; none by class
    EXPECT_EQ(param(sent[0], "actionurl"), page("/web/approvals.html"));
    EXPECT_EQ(param(sent[0], "model"), c.model);
    EXPECT_EQ(param(sent[0], "service"), c.service);
    EXPECT_EQ(param(sent[0], "appcode"), "a1");
    nav_->popViewControllerAnimated(false);
  }
}

TEST_F(WebPageScreen, DoesWhatThePageHostDoesAroundItsPageWithoutPlugins) {
  ServerQZInfo::sharedInstance().saveUserCookies(nlohmann::json::array({{{"AuthUser_LoginId", "demo"}}}));
  auto p = show(page("/web/approvals.html"));
  EXPECT_EQ(p->title(), "待办审批");
  EXPECT_NE(p->navigationItem().titleView, nullptr);  // the two-line title
  std::string cookie;
  for (const auto& r : server_.requests()) {
    if (r.path == "/web/approvals.html") cookie = r.cookies.count("AuthUser_LoginId") ? r.cookies.at("AuthUser_LoginId") : "";
  }
  EXPECT_EQ(cookie, "demo");
  EXPECT_EQ(p->webView->stringByEvaluatingJavaScriptFromString("typeof hybrid"), "undefined");
  ASSERT_NE(p->navigationItem().rightBarButtonItem(), nullptr);

  // The activity indicator shows while a page loads (the page held at the
  // server's door, so a fast load cannot end between two looks).
  auto& app = platform::ui::Application::shared();
  server_.hold("/web/form.html");
  p->webView->loadRequest(page("/web/form.html"));
  EXPECT_TRUE(pumpUntil([&] { return app.networkActivityIndicatorVisible; })) << "waited for the indicator";
  server_.release();
  EXPECT_TRUE(pumpUntil([&] { return !app.networkActivityIndicatorVisible && !p->webView->isLoading(); }))
      << "waited for the load to end";

  auto fixed = show(page("/web/approvals.html"), nlohmann::json{{"title", "固定"}});
  EXPECT_EQ(fixed->title(), "固定");
  EXPECT_EQ(fixed->navigationItem().titleView, nullptr);

  // An authentication-error page presents the login instead.
  auto settings = saved_;
  settings.raw["auth_error_portal_host"] = "127.0.0.1:" + std::to_string(server_.port());
  platform::DeploymentSettings::setCurrent(settings);
  auto guarded = show(page("/web/approvals.html"));
  LoginManager::releaseInstance();
  guarded->webView->loadRequest(page("/tormi3v/userautherror.jsp"), platform::ui::WebViewNavigationType::LinkClicked);
  EXPECT_TRUE(LoginManager::sharedInstance().isShowLogin);
  EXPECT_EQ(guarded->webView->pageTitle(), "待办审批");
}

TEST_F(WebPageScreen, OfflineItShowsTheEmptyViewAndATapLoadsTheLastRequestAgain) {
  auto p = show(page("/web/approvals.html"));
  shell::setInternetReachable(false);
  const std::string gone = "http://127.0.0.1:1/gone.html";  // nothing listens there
  p->webView->loadRequest(gone);
  EXPECT_TRUE(pumpUntil([&] { return p->emptyView()->superview() != nullptr; })) << "waited for the empty view";
  EXPECT_EQ(p->emptyView()->lblDescription->text, "请检查网络!");
  shell::setInternetReachable(true);
  ASSERT_EQ(p->lastRequest(), gone);
  p->webView->loadRequest(page("/web/form.html"));  // back online, another page loads behind it
  EXPECT_TRUE(pumpUntil([&] { return p->webView->pageTitle() == "审批意见"; })) << "waited for the page";
  p->emptyView()->tapBlock();
  EXPECT_EQ(p->emptyView()->superview(), nullptr);
  EXPECT_EQ(p->webView->url(), page("/web/form.html"));  // the last request let through
  EXPECT_TRUE(pumpUntil([&] { return !p->webView->isLoading(); })) << "waited for the reload";
}

// The title and the bar go as on the page host.
TEST_F(WebPageScreen, TheTitleEmptiesAndTheProgressBarFadesAsALoadGoes) {
  testsupport::SettlingClock clock;
  auto p = show(page("/web/approvals.html"), nlohmann::json{{"title", "固定"}});
  hybridtest::expectTheTitleEmptiesAndTheBarFades(*p, server_, page("/t/slow.html"), "/t/slow.html", clock.clock(),
                                                  [](const std::function<bool()>& f) { return pumpUntil(f); });
}

TEST_F(WebPageScreen, AFailedLoadsBarGoesOneAndAHalfSecondsLater) {
  testsupport::SettlingClock clock;
  auto p = show(page("/web/approvals.html"));
  hybridtest::expectAFailedLoadsBarGoesOneAndAHalfSecondsLater(
      *p, clock.clock(), [](const std::function<bool()>& f) { return pumpUntil(f); });
}

}  // namespace
