// A key window on the manual clock for the portal controls' tests, and a
// finger that touches a view where it shows (hit testing its centre, so
// that a covered or hidden control fails).
#pragma once

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace controltest {

class ControlWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::Application::shared().reset();
    window_ = std::make_shared<platform::ui::Window>();
  }
  void TearDown() override {
    settle();
    window_.reset();
    platform::ui::Application::shared().reset();
  }
  void show(std::shared_ptr<platform::ui::ViewController> root) {
    window_->setRootViewController(std::move(root));
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
  }
  // Where the view's centre lies in the window, when a touch there reaches it.
  bool reachable(platform::ui::View& view, platform::ui::Point* at = nullptr) {
    const platform::ui::Rect b = view.bounds();
    const platform::ui::Point p = view.convertPointToView({b.midX(), b.midY()}, window_.get());
    platform::ui::View* hit = window_->hitTest(p);
    if (!hit || !(hit == &view || hit->isDescendantOfView(&view))) return false;
    if (at) *at = p;
    return true;
  }
  bool tap(platform::ui::View& view) {
    platform::ui::Point p;
    if (!reachable(view, &p)) {
      ADD_FAILURE() << "the view cannot be touched where it shows";
      return false;
    }
    const bool ok = window_->tap(p);
    platform::RunLoop::main().runUntilIdle();
    return ok;
  }
  bool touchDown(platform::ui::View& view) {
    platform::ui::Point p;
    if (!reachable(view, &p)) {
      ADD_FAILURE() << "the view cannot be touched where it shows";
      return false;
    }
    const bool ok = window_->touchDown(p) && window_->touchUp(p);
    platform::RunLoop::main().runUntilIdle();
    return ok;
  }
  void advance(std::chrono::milliseconds d) {
    clock_->advance(d);
    platform::RunLoop::main().runUntilIdle();
  }
  // Every pending animation ended.
  void settle() {
    for (int i = 0; i < 100 && platform::ui::pendingAnimationCount() > 0; ++i) advance(std::chrono::milliseconds(100));
    platform::RunLoop::main().runUntilIdle();
  }

  platform::ScopedManualClock clock_;
  std::shared_ptr<platform::ui::Window> window_;
};

}  // namespace controltest
