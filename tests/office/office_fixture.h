// Set-up of the office page suites: the shell's fixture with the loopback
// portal serving its demo fixtures, the router's pages with the office and
// hybrid pages installed, the demo user signed in, and a key window whose
// root is a portal navigation controller. A finger taps through the window.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hybrid/hybrid_pages.h"
#include "hybrid/page_fetcher.h"
#include "office/office_pages.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"
#include "shell/app_delegate.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_test_support.h"
#include "support/settling_clock.h"

namespace officetest {

inline platform::ui::Rect intersection(const platform::ui::Rect& a, const platform::ui::Rect& b) {
  const double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  return x1 > x0 && y1 > y0 ? platform::ui::Rect(x0, y0, x1 - x0, y1 - y0) : platform::ui::Rect();
}

class OfficeFixture : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    startPortal();
    hybrid::installHybridPages();
    office::installOfficePages();
    AppDelegate app;
    app.mappingQZControllers();
    app.mappingOAControllers();
    account().userid = "10001";
    account().loginName = "zhangsan";
    account().name = "张三";
    host_ = SDKNavigationController::initWithRootViewControllerURL<QZNavigationController>(
        "vivuruza://SettingViewController");
    window_ = std::make_shared<platform::ui::Window>();
    window_->setRootViewController(host_);
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    host_->popToRootViewControllerAnimated(false);
    platform::RunLoop::main().runUntilIdle();
    window_->setRootViewController(nullptr);
    host_.reset();
    hybrid::uninstallPageFetcher();
    ShellFixture::TearDown();
  }
  // Opens a page through the router and answers it when it is of class T.
  template <typename T>
  T* open(const std::string& url, const shell::Query& query = std::nullopt) {
    host_->openURLWithQueryAnimate(url, query, false);
    return dynamic_cast<T*>(host_->topViewController());
  }
  // Serves the run loop and moves the manual clock in small steps, so
  // delayed work runs without waiting real time.
  bool pumpClock(const std::function<bool()>& done, int steps = 4000) {
    for (int i = 0; i < steps; ++i) {
      platform::RunLoop::main().runUntilIdle();
      if (done()) return true;
      if (QZRestClient::sharedInstance().allApis.empty()) clock_->advance(std::chrono::milliseconds(50));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  bool answered() {
    return pumpClock([] { return QZRestClient::sharedInstance().allApis.empty(); });
  }
  // Moves the clock on by the given time, serving the loop on the way.
  void elapse(double seconds) {
    for (double t = 0; t < seconds; t += 0.05) {
      clock_->advance(std::chrono::milliseconds(50));
      platform::RunLoop::main().runUntilIdle();
    }
  }
  // A finger tap at the centre of what shows of the view.
  bool tap(platform::ui::View& view) {
    if (view.window() != window_.get() || !view.isVisibleInTree()) {
      ADD_FAILURE() << "the view is not on the screen";
      return false;
    }
    platform::ui::Rect shown = view.convertRectToView(view.bounds(), nullptr);
    for (platform::ui::View* up = view.superview(); up; up = up->superview()) {
      if (up->clipsToBounds || dynamic_cast<platform::ui::ScrollView*>(up) || up == window_.get()) {
        shown = intersection(shown, up->convertRectToView(up->bounds(), nullptr));
      }
    }
    if (shown.isEmpty()) {
      ADD_FAILURE() << "the view is outside what the screen shows";
      return false;
    }
    const bool ok = window_->tap({shown.midX(), shown.midY()});
    platform::RunLoop::main().runUntilIdle();
    return ok;
  }
  // The requests the server got whose path ends with the suffix.
  std::vector<portalserver::RecordedRequest> requestsTo(const std::string& suffix) const {
    std::vector<portalserver::RecordedRequest> found;
    for (const auto& r : server_.requests()) {
      if (r.path.size() >= suffix.size() && r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        found.push_back(r);
      }
    }
    return found;
  }
  static std::string param(const portalserver::RecordedRequest& r, const std::string& key) {
    auto it = r.params.find(key);
    return it == r.params.end() ? std::string() : it->second;
  }

  testsupport::SettlingClock clock_{std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count()};
  std::shared_ptr<QZNavigationController> host_;
  std::shared_ptr<platform::ui::Window> window_;
};

}  // namespace officetest
