// The fixtures of screen tests.
//
// ScreenFixture, the light one (cells, rendering, screens without a
// server): a fresh home folder, the bundle and the IM language, the manual
// clock, a key window whose root is a navigation controller, and the
// actions of a person's finger through the window. Its TearDown fails the
// test when it left an alert, a menu, the keyboard or a screen behind.
//
// ImScreenFixture adds the test IM server on loopback serving the demo
// organisation (tools/imserver/demo), the demo user logged in through the
// session with the offline messages received and the directory loaded, the
// app's screen services, and helpers that act as the server's other users.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imserver/demo_organisation.h"
#include "imserver/request_log.h"
#include "imserver/server_pair.h"
#include "platform/clock.h"
#include "platform/ui/geometry.h"
#include "support/test_support.h"

namespace platform::ui {
class NavigationController;
class TableView;
class View;
class ViewController;
class Window;
}  // namespace platform::ui

class talkSessionViewController;

namespace testsupport {

class ScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The screen becomes the root of the window's navigation stack.
  void showRoot(std::shared_ptr<platform::ui::ViewController> screen);
  platform::ui::Window& window() { return *window_; }
  platform::ui::NavigationController& navigation() { return *navigation_; }
  // The screen in front (the top of the stack, or what is presented).
  platform::ui::ViewController* topScreen() const;

  // A person's actions. Each answers false and records a failure when a
  // person could not do it: the view is hidden, off the screen or covered
  // where it shows, there is no text input, no such row.
  bool tap(platform::ui::View& view);
  bool longPress(platform::ui::View& view);
  bool tapRow(platform::ui::TableView& table, platform::ui::IndexPath ip);
  // Into the text input that has the focus.
  bool type(const std::string& text);
  bool pressReturn();
  // A finger moved over the view by the distance.
  bool drag(platform::ui::View& view, double dx, double dy);
  // The run loop served and animations ended.
  void settle();
  // The manual clock moved on, serving what falls due.
  void advance(platform::Clock::Duration d);
  // The screen as the console draws it.
  std::string screenText();
  // What a test must not leave behind, by name ("alert", "menu",
  // "keyboard"); empty when nothing is left.
  virtual std::vector<std::string> leftOnScreen();

  platform::ScopedManualClock clock;
  TempDir home;

 private:
  // Where a person touches the view: the middle of what shows of it.
  std::optional<platform::ui::Point> touchPoint(platform::ui::View& view);

  std::shared_ptr<platform::ui::Window> window_;
  std::shared_ptr<platform::ui::NavigationController> navigation_;
  size_t screens_before_ = 0;
};

class ImScreenFixture : public ScreenFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Also what a test left on the app's one chat screen, which the next
  // test's chats open in: "chat face board", "chat add panel", "chat voice
  // input" (the hold-to-talk button in the text input's place).
  std::vector<std::string> leftOnScreen() override;
  // Puts the chat's input bar back as a chat first shows it: the text
  // input, no board or panel under it, no focus.
  void putChatInputBack();
  // Puts the app's one chat screen back as a chat first shows it: its input
  // bar as above and empty, no conversation and none of its records, opened
  // from nowhere. Every test's tear-down does it: a test that reaches the
  // chat through another screen (a chats-list row, a search hit) would
  // leave it showing that conversation, whose record ids name other
  // messages in the next test's store.
  void putChatBack();

  imserver::ServerPair& servers() { return *servers_; }
  imserver::ImServer& im() { return servers_->im(); }
  const imserver::DemoOrganisation& demo() const { return demo_; }
  uint32_t userId() const { return demo_.userId; }

  // Serves the main loop and moves the clock while session threads wait,
  // until the condition holds; false after `limit` of real time.
  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // A text from another user, or from a member into a group, pushed by the
  // server to the demo user; waits until the session stored it. The net id,
  // 0 when it was not delivered.
  uint32_t pushMessageFrom(uint32_t senderId, const std::string& text, const std::string& groupId = "");
  // The requests of the command the server received so far.
  std::vector<imserver::RecordedRequest> received(uint16_t command) const;

 private:
  std::unique_ptr<imserver::ServerPair> servers_;
  std::shared_ptr<talkSessionViewController> chat_;
  imserver::DemoOrganisation demo_;
  uint64_t next_msg_counter_ = 0;
};

}  // namespace testsupport
