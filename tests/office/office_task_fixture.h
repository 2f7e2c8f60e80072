// The fixture of the task pages' suites: the test portal, the router with
// the task pages, the signed-in user, a window over a plain root page, and
// the manual clock moved while requests run.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "NetWorks/qz_rest_client.h"
#include "office/tasks/task_pages.h"
#include "platform/run_loop.h"
#include "platform/ui/window.h"
#include "shell/app_delegate.h"
#include "shell/qz_list_view_controller.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_test_support.h"
#include "support/settling_clock.h"

namespace officetest {

// 2026-03-10 10:00 in Asia/Shanghai (02:00 UTC).
constexpr int64_t kNowMillis = 1773108000000;
constexpr int64_t kDayMillis = 86400000;

// What the task suites share: the portal started with the task pages, the
// manual clock moved while no request runs, the requests the test portal
// recorded, and a window over a plain root page.
class TaskPortalFixture : public shelltest::ShellFixture {
 protected:
  // The test portal with the portal's and the task pages' routes, signed
  // in as zhangsan (20001).
  void startTaskPages() {
    ShellFixture::SetUp();
    startPortal();
    AppDelegate app;
    app.mappingQZControllers();
    app.mappingOAControllers();
    office::installTaskPages();
    account().userid = "20001";
    account().loginName = "zhangsan";
  }
  void showRootWindow() {
    root_ = std::make_shared<SDKViewController>("vivuruza://Root");
    host_ = SDKNavigationController::initWithRootViewController<QZNavigationController>(root_);
    window_ = std::make_shared<platform::ui::Window>();
    window_->setRootViewController(host_);
    window_->makeKeyAndVisible();
  }
  void serve(const std::string& keyword, nlohmann::json answer) { server_.setFixture(keyword, std::move(answer)); }
  bool pumpClock(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
      platform::RunLoop::main().runUntilIdle();
      if (done()) return true;
      if (QZRestClient::sharedInstance().allApis.empty()) clock_.clock().advance(std::chrono::milliseconds(50));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  bool answered() { return pumpClock([] { return QZRestClient::sharedInstance().allApis.empty(); }); }
  std::vector<portalserver::RecordedRequest> asked(const std::string& keyword) {
    std::vector<portalserver::RecordedRequest> out;
    for (auto& r : server_.requests()) {
      if (r.path.size() >= keyword.size() &&
          r.path.compare(r.path.size() - keyword.size(), keyword.size(), keyword) == 0) {
        out.push_back(r);
      }
    }
    return out;
  }
  static std::string param(const portalserver::RecordedRequest& r, const std::string& key) {
    auto it = r.params.find(key);
    return it == r.params.end() ? "<none>" : it->second;
  }
  // The list page's empty view is in the window with the text, and nothing
  // covers it: a finger on the text lands in the empty view.
  void expectEmptyTextOnScreen(QZListViewController& page, const std::string& text) {
    ASSERT_TRUE(pumpClock([&] { return page.emptyViewType == QZViewController::kEmptyNoConnection; }));
    auto empty = page.emptyView();
    ASSERT_EQ(empty->window(), window_.get());
    EXPECT_FALSE(empty->hidden);
    const platform::ui::Label& label = *empty->lblDescription;
    EXPECT_FALSE(label.hidden);
    EXPECT_EQ(label.text, text);
    const platform::ui::Rect r = label.convertRectToView(label.bounds(), nullptr);
    platform::ui::View* hit = window_->hitTest({r.midX(), r.midY()});
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->isDescendantOfView(empty.get()));
  }

  testsupport::SettlingClock clock_{kNowMillis};
  std::shared_ptr<SDKViewController> root_;
  std::shared_ptr<QZNavigationController> host_;
  std::shared_ptr<platform::ui::Window> window_;
};

class TaskPagesFixture : public TaskPortalFixture {
 protected:
  void SetUp() override {
    startTaskPages();
    account().employeeName = "张三";
    showRootWindow();
  }
  void TearDown() override {
    pumpClock([] { return QZRestClient::sharedInstance().allApis.empty(); });
    window_->setRootViewController(nullptr);
    ShellFixture::TearDown();
  }
};

}  // namespace officetest
