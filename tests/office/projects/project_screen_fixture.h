// The project and member screens against the test portal: the screen
// fixture's window with the page router at its root, the demo portal on
// loopback, the signed-in demo account and the project pages registered.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "NetWorks/portal_context.h"
#include "NetWorks/qz_rest_client.h"
#include "NetWorks/server_info.h"
#include "office/projects/project_pages.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/window.h"
#include "portal-server/portal_server.h"
#include "shell/app_delegate.h"
#include "shell/hud.h"
#include "shell/login_manager.h"
#include "shell/oa_global_manager.h"
#include "shell/office_data_manager.h"
#include "shell/portal_config.h"
#include "shell/app_config.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_portal_context.h"
#include "shell/upgrade_manager.h"
#include "support/screen_fixture.h"

namespace officetest {

class ProjectScreens : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    resetSingletons();
    shell::Hud::clearShownWarnings();
    shell::setInternetReachable(true);
    ASSERT_GT(server_.start(), 0);
    networks::PortalHosts h = ServerQZInfo::sharedInstance().hosts();
    h.production = server_.baseUrl() + "/tormi3v";
    h.productionHttps = server_.baseUrl() + "/tormi3v";
    ServerQZInfo::sharedInstance().setHosts(h);
    account().loginName = "zhangsan";
    account().employeeName = "张三";
    AppDelegate app;
    app.mappingQZControllers();
    app.mappingOAControllers();
    office::registerProjectPages();
    root_ = std::make_shared<SDKViewController>("vivuruza://Root", std::nullopt);
    nav_ = SDKNavigationController::initWithRootViewController(root_);
    window().setRootViewController(nav_);
    settle();
  }
  void TearDown() override {
    answered();
    window().setRootViewController(nullptr);
    nav_.reset();
    root_.reset();
    ScreenFixture::TearDown();
    resetSingletons();
    networks::PortalContext::install(nullptr);
    shell::uninstallPortalReceivers();
  }
  static void resetSingletons() {
    LoginManager::releaseInstance();
    REZAAccountManager::releaseInstance();
    REZAConfigManager::releaseInstance();
    AppConfig::releaseInstance();
    ServerQZInfo::releaseInstance();
    OAGlobalManager::releaseInstance();
    OfficeDataManager::releaseInstance();
    UpgradeManager::releaseInstance();
  }
  REZAAccount& account() { return *REZAAccountManager::sharedInstance().account(); }

  // Serves the loop and the manual clock until every portal request was
  // answered (false after 20 s of real time).
  bool answered() {
    return until([] { return QZRestClient::sharedInstance().allApis.empty(); });
  }
  bool until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      platform::RunLoop::main().runUntilIdle();
      if (done()) return true;
      clock->advance(std::chrono::milliseconds(20));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // Opens a page by its address, as another page or the console does, and
  // waits for its first answers.
  template <typename Page>
  Page* open(const std::string& url, const shell::Query& query = std::nullopt) {
    nav_->openStringWithQueryAnimate(url, query, false);
    settle();
    auto* page = dynamic_cast<Page*>(nav_->topViewController());
    if (page) {
      EXPECT_TRUE(answered());
      settle();
    }
    return page;
  }
  std::shared_ptr<platform::ui::AlertView> frontAlert() {
    return std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
  }
  // The requests the pages send, leaving out the avatars the member grids
  // fetch: those are drawn when a grid fills and arrive whenever the image
  // loader's workers get to them.
  size_t pageRequests() const {
    size_t n = 0;
    for (const auto& r : server_.requests()) n += r.path.ends_with("/m/headPortrait.do") ? 0 : 1;
    return n;
  }
  size_t requestsTo(const std::string& suffix) const {
    size_t n = 0;
    for (const auto& r : server_.requests()) {
      if (r.path.size() >= suffix.size() && r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0) ++n;
    }
    return n;
  }

  portalserver::PortalServer server_;
  std::shared_ptr<SDKViewController> root_;
  std::shared_ptr<SDKNavigationController> nav_;
};

}  // namespace officetest
