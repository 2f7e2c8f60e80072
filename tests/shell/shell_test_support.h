// Set-up shared by the portal shell suites: a fresh home folder and
// application, the singletons dropped, the recording stand-ins, and a
// loopback portal the login requests go to.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "NetWorks/http/image_fetcher.h"
#include "NetWorks/portal_context.h"
#include "NetWorks/qz_rest_client.h"
#include "NetWorks/server_info.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/web_image_manager.h"
#include "platform/ui/window.h"
#include "portal-server/portal_server.h"
#include "shell/app_config.h"
#include "shell/call_log.h"
#include "shell/hud.h"
#include "shell/im_entry.h"
#include "shell/login_manager.h"
#include "shell/oa_global_manager.h"
#include "shell/office_data_manager.h"
#include "shell/upgrade_manager.h"
#include "shell/outside_services.h"
#include "shell/portal_config.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_portal_context.h"
#include "support/test_support.h"

namespace shelltest {

// A key window whose root is the page router over a plain root page, for
// the suites that open pages through it.
struct RouterWindow {
  void open() {
    root = std::make_shared<SDKViewController>("vivuruza://Root");
    nav = SDKNavigationController::initWithRootViewController(root);
    window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  void close() {
    if (window) window->setRootViewController(nullptr);
    window.reset();
    nav.reset();
    root.reset();
  }
  std::shared_ptr<SDKViewController> root;
  std::shared_ptr<SDKNavigationController> nav;
  std::shared_ptr<platform::ui::Window> window;
};

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSingletons();
    platform::Paths::setHomeFolder(home_.path());
    platform::ui::Application::shared().reset();
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    shell::CallLog::clear();
    shell::Hud::clearShownWarnings();
    shell::ImEntry::install(nullptr);
    shell::OutsideServices::install(nullptr);
    shell::setInternetReachable(true);
    // Pictures come through the portal's HTTP stack, into this home's caches.
    networks::installImageFetcher();
  }
  void TearDown() override {
    pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); }, 3000);
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    // On the real clock an animation still under way would end only in a
    // later test, whose manual clock never reaches its deadline: it is let
    // finish here. (A suite's own manual clock settles its animations when
    // it goes, as a SettlingClock does.)
    if (!dynamic_cast<platform::ManualClock*>(&platform::Clock::current())) {
      EXPECT_TRUE(pumpUntil([] { return platform::ui::pendingAnimationCount() == 0; }, 3000))
          << "an animation outlived the test";
    }
    platform::RunLoop::main().runUntilIdle();
    resetSingletons();
    platform::ui::WebImageManager::resetShared();
    networks::uninstallImageFetcher();
    networks::PortalContext::install(nullptr);
    shell::uninstallPortalReceivers();
    platform::ui::Application::shared().reset();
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
  // Starts the loopback portal and points every portal address at it.
  void startPortal() {
    ASSERT_GT(server_.start(), 0);
    networks::PortalHosts h = ServerQZInfo::sharedInstance().hosts();
    h.production = server_.baseUrl() + "/tormi3v";
    h.productionHttps = server_.baseUrl() + "/tormi3v";
    ServerQZInfo::sharedInstance().setHosts(h);
  }
  static bool pumpUntil(const std::function<bool()>& pred, int limitMillis = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMillis);
    while (true) {
      platform::RunLoop::main().runUntilIdle();
      if (pred()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  static bool logged(const std::string& line) {
    for (const auto& l : shell::CallLog::entries()) {
      if (l == line) return true;
    }
    return false;
  }
  static std::string lastWarning() {
    auto w = shell::Hud::shownWarnings();
    return w.empty() ? std::string() : w.back();
  }
  REZAAccount& account() { return *REZAAccountManager::sharedInstance().account(); }
  // The account as a new run of the application reads it.
  static void restartAccount() { REZAAccountManager::releaseInstance(); }

  testsupport::TempDir home_;
  portalserver::PortalServer server_;
};

// A suite whose window shows the settings page in the portal's navigation
// controller, as most shell pages are opened from.
class SettingsHostFixture : public ShellFixture {
 protected:
  void showSettingsHost() {
    host_ = SDKNavigationController::initWithRootViewControllerURL<QZNavigationController>(
        "vivuruza://SettingViewController");
    window_ = std::make_shared<platform::ui::Window>();
    window_->setRootViewController(host_);
    window_->makeKeyAndVisible();
  }

  std::shared_ptr<QZNavigationController> host_;
  std::shared_ptr<platform::ui::Window> window_;
};

}  // namespace shelltest
