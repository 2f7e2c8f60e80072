// The room screens (search results, room details, complaint) against the
// test portal's meeting-room operations: the light screen fixture (window,
// manual clock), the device in the Shanghai zone on Sunday 2026-12-20, the
// loopback portal with the meeting-room client pointed at it, and helpers
// that read what the screens show.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetWorks/meeting/qz_network.h"
#include "Utils/controls/activity_indicators.h"
#include "platform/date_format.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/window.h"
#include "portal-server/meeting_room.h"
#include "portal-server/portal_server.h"
#include "shell/hud.h"
#include "shell/portal_config.h"
#include "shell/rez_account.h"
#include "support/screen_fixture.h"
#include "support/time_zone.h"

namespace roomtest {

using nlohmann::json;

// The meeting-room family at the test portal, signed in as "demo".
class RoomTestContext : public networks::MeetingRoomContext {
 public:
  std::string serverBase(int type) override { return type == 3 ? meeting : ""; }
  std::string loginName() override { return "demo"; }
  std::optional<std::string> password() override { return std::string("demo"); }
  std::optional<std::string> encryptedPassword() override { return sealed; }
  std::string meeting;
  // What goes out as "passwd": an encrypted-looking text the server takes;
  // the clear "demo" it refuses; an empty one gets no session id at all.
  std::string sealed = "c2VhbGVk";
};

// Local milliseconds of a "yyyy-MM-dd HH:mm" text in the device's zone.
inline int64_t at(const std::string& text) {
  return platform::parseDate(text, "yyyy-MM-dd HH:mm").value_or(0);
}
inline json room(const std::string& roomNum, const std::string& from, const std::string& to, json extra = {}) {
  json r = {{"roomId", "r-" + roomNum}, {"buildingNum", "B座"},       {"roomNum", roomNum},
            {"isHasVideo", true},      {"isHasPhone", false},        {"isHasProjection", true},
            {"seatsCount", 12},        {"freeStartTime", at(from)}, {"freeEndTime", at(to)}};
  if (extra.is_object()) r.update(extra);
  return r;
}
inline json rooms(int n) {
  json list = json::array();
  for (int i = 0; i < n; ++i) list.push_back(room(std::to_string(801 + i), "2026-12-20 09:00", "2026-12-20 10:00"));
  return list;
}

class RoomScreensFixture : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    clock->setWallMillis(at("2026-12-20 09:10"));
    ASSERT_GT(server.start(), 0);
    server.setLoginPassword("demo", "demo");
    context = std::make_shared<RoomTestContext>();
    context->meeting = server.baseUrl() + "/mobileOffice_if_v1_2/meeting/";
    networks::MeetingRoomContext::install(context);
    shell::Hud::clearShownWarnings();
    root = std::make_shared<platform::ui::ViewController>();
    showRoot(root);
  }
  void TearDown() override {
    root.reset();
    ScreenFixture::TearDown();
    networks::MeetingRoomContext::install(nullptr);
    server.stop();
  }

  // Serves the main loop until the condition holds (10 s of real time at most).
  bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    settle();
    return true;
  }
  // The same without moving the manual clock (settling animations would),
  // for timing what a screen does after an answer.
  bool waitStill(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      platform::RunLoop::main().runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // A finger on the waiting overlay's cancel area, where it lies over the
  // overlay's box (the area reaches out below the box).
  bool tapCancelOnOverlay() {
    QZWaitingView* w = overlay();
    if (!w) {
      ADD_FAILURE() << "no waiting overlay";
      return false;
    }
    platform::ui::View& button = w->cancelButton();
    // The part of the area over the box, which is what takes a finger.
    const platform::ui::View& box = *button.superview();
    const platform::ui::Rect a = button.convertRectToView(button.bounds(), nullptr);
    const platform::ui::Rect b = box.convertRectToView(box.bounds(), nullptr);
    const bool ok = window().tap({(std::max(a.minX(), b.minX()) + std::min(a.maxX(), b.maxX())) / 2,
                                  (std::max(a.minY(), b.minY()) + std::min(a.maxY(), b.maxY())) / 2});
    settle();
    return ok;
  }
  // Serves the main loop for a while of real time (an answer that should
  // not come would have come by then).
  void serveFor(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  template <typename T>
  std::shared_ptr<T> push(std::shared_ptr<T> page) {
    navigation().pushViewController(page, false);
    settle();
    return page;
  }

  // The waiting overlay on the window, or nullptr.
  QZWaitingView* overlay() {
    for (const auto& v : window().subviews()) {
      if (auto* w = dynamic_cast<QZWaitingView*>(v.get())) return w;
    }
    return nullptr;
  }
  static std::string lastWarning() {
    auto w = shell::Hud::shownWarnings();
    return w.empty() ? "" : w.back();
  }
  std::vector<portalserver::RecordedRequest> requestsTo(const std::string& operation) const {
    std::vector<portalserver::RecordedRequest> found;
    for (const auto& r : server.requests()) {
      if (r.path == std::string(portalserver::kMeetingRoot) + "meeting/" + operation) found.push_back(r);
    }
    return found;
  }
  static std::string param(const portalserver::RecordedRequest& r, const std::string& key) {
    auto it = r.params.find(key);
    return it == r.params.end() ? std::string("<none>") : it->second;
  }

  // Every label text under the view, depth first, joined by " | ".
  static std::string texts(platform::ui::View& v) {
    std::string out;
    collect(v, out);
    return out;
  }
  // The first view of the kind under the view whose test holds.
  template <typename T>
  static T* find(platform::ui::View& v, const std::function<bool(T&)>& test) {
    if (auto* t = dynamic_cast<T*>(&v); t && test(*t)) return t;
    for (const auto& s : v.subviews()) {
      if (auto* f = find<T>(*s, test)) return f;
    }
    return nullptr;
  }
  static platform::ui::Label* labelWithText(platform::ui::View& v, const std::string& text) {
    return find<platform::ui::Label>(v, [&](platform::ui::Label& l) { return l.text == text; });
  }
  static platform::ui::Button* buttonTitled(platform::ui::View& v, const std::string& title) {
    return find<platform::ui::Button>(v, [&](platform::ui::Button& b) { return b.currentTitle() == title; });
  }
  // The right bar button's view of the screen.
  static platform::ui::View* rightBarView(platform::ui::ViewController& page) {
    auto item = page.navigationItem().rightBarButtonItem();
    return item ? item->customView.get() : nullptr;
  }
  // A finger on a bar button (the bar draws outside the window's views).
  bool pressRight(platform::ui::ViewController& page) {
    auto item = page.navigationItem().rightBarButtonItem();
    const bool ok = item && item->press();
    if (!ok) ADD_FAILURE() << "no right bar button to press";
    settle();
    return ok;
  }
  platform::ui::TableViewCellPtr cellAt(platform::ui::TableView& table, int row) {
    table.scrollToRowAtIndexPath({0, row}, platform::ui::TableViewScrollPosition::Middle, false);
    settle();
    return table.cellForRowAtIndexPath({0, row});
  }

  testsupport::ScopedTimeZone zone{"Asia/Shanghai"};
  portalserver::PortalServer server;
  std::shared_ptr<RoomTestContext> context;
  std::shared_ptr<platform::ui::ViewController> root;

 private:
  static void collect(platform::ui::View& v, std::string& out) {
    if (v.hidden) return;
    if (auto* l = dynamic_cast<platform::ui::Label*>(&v); l && !l->text.empty()) {
      out += (out.empty() ? "" : " | ") + l->text;
    }
    for (const auto& s : v.subviews()) collect(*s, out);
  }
};

}  // namespace roomtest
