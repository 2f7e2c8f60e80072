// Set-up of the hybrid page suites: the shell's fixture with the loopback
// portal, the hybrid pages installed, and a window with the page router.
#pragma once

#include <memory>
#include <string>

#include "hybrid/hybrid_pages.h"
#include "hybrid/hybrid_root_view_controller.h"
#include "hybrid/page_fetcher.h"
#include "NetWorks/http/http_queue.h"
#include "platform/ui/window.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_test_support.h"

namespace hybridtest {

class HybridFixture : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    startPortal();
    networks::HttpQueue::shared().clearCookies();
    hybrid::installHybridPages();
    router_.open();
    root_ = router_.root;
    nav_ = router_.nav;
  }
  void TearDown() override {
    router_.close();
    nav_.reset();
    hybrid::uninstallPageFetcher();
    networks::HttpQueue::shared().clearCookies();
    ShellFixture::TearDown();
  }
  // Opens the address in a new page host and waits for its first load.
  std::shared_ptr<HybridRootViewController> open(const std::string& url, const shell::Query& query = std::nullopt,
                                                 bool wait = true) {
    auto page = std::make_shared<HybridRootViewController>(url, query);
    page->setNavigator(nav_);
    nav_->pushViewController(page, false);
    if (!wait) return page;
    EXPECT_TRUE(pumpUntil([&] { return page->webView && !page->webView->isLoading() && !page->webView->html().empty(); }))
        << "waited for " << url << " to load";
    return page;
  }
  std::string page(const std::string& path) const { return server_.baseUrl() + path; }
  std::string eval(HybridRootViewController& p, const std::string& script) {
    return p.webView->stringByEvaluatingJavaScriptFromString(script);
  }

  std::shared_ptr<SDKViewController> root_;
  std::shared_ptr<SDKNavigationController> nav_;
  shelltest::RouterWindow router_;
};

}  // namespace hybridtest
