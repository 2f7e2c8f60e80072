// A clean headless screen for each test: a manual clock, a fresh application
// state and a key window, with the main loop drained at the end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/window.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::Application::shared().reset();
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    window_ = std::make_shared<platform::ui::Window>();
  }
  void TearDown() override {
    window_.reset();
    platform::ui::Keyboard::shared().hide();
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    platform::ui::MenuController::shared().setMenuVisible(false);
    platform::ui::MenuController::shared().menuItems.clear();
    platform::RunLoop::main().runFor(std::chrono::seconds(30));
    platform::ui::Application::shared().reset();
  }
  void pump() { platform::RunLoop::main().runUntilIdle(); }
  void advance(double seconds) {
    platform::RunLoop::main().runFor(
        std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(seconds)));
  }

  platform::ScopedManualClock clock_;
  std::shared_ptr<platform::ui::Window> window_;
};
