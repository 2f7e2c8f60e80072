// The room search screens against the test portal: a window with the
// manual clock (the light screen fixture) at a fixed moment in Shanghai,
// and the loopback portal's meeting-room operations, answered by the
// fixtures each test sets. The meeting-room client signs in as "demo".
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetWorks/meeting/qz_network.h"
#include "Utils/controls/activity_indicators.h"
#include "Utils/date_components.h"
#include "office/meeting/qz_choice_view.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/window.h"
#include "portal-server/portal_server.h"
#include "shell/portal_config.h"
#include "shell/rez_account.h"
#include "support/screen_fixture.h"
#include "support/time_zone.h"

namespace roomsearchtest {

using nlohmann::json;

class RoomsSearchContext : public networks::MeetingRoomContext {
 public:
  std::string serverBase(int type) override { return type == 3 ? meeting : ""; }
  std::string loginName() override { return "demo"; }
  std::optional<std::string> password() override { return std::string("demo"); }
  // The test server takes any encrypted form but the clear one.
  std::optional<std::string> encryptedPassword() override { return passwd; }
  std::string meeting;
  std::string passwd = "ZGVtby1lbmNyeXB0ZWQ";
};

class RoomsSearchFixture : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // Thursday 17 December 2026, 09:10 in Shanghai.
    clock->setWallMillis(at(2026, 12, 17, 9, 10));
    ASSERT_GT(server.start(), 0);
    server.setLoginPassword("demo", "demo");
    context = std::make_shared<RoomsSearchContext>();
    context->meeting = server.baseUrl() + "/mobileOffice_if_v1_2/meeting/";
    networks::MeetingRoomContext::install(context);
  }
  void TearDown() override {
    ScreenFixture::TearDown();
    networks::MeetingRoomContext::install(nullptr);
    server.stop();
  }

  // Milliseconds of a local time in Shanghai.
  static int64_t at(int y, int mo, int d, int h, int mi, int s = 0) {
    return utils::dateWithYearMonthDayHourMinuteSecond(y, mo, d, h, mi, s);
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
  // Serves the main loop for a while of real time (for what must not come).
  void serveFor(std::chrono::milliseconds d) {
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
      settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // The requests of one meeting-room operation the server received.
  std::vector<portalserver::RecordedRequest> sent(const std::string& operation) const {
    std::vector<portalserver::RecordedRequest> found;
    const std::string suffix = "/meeting/" + operation;
    for (const auto& r : server.requests()) {
      if (r.path.size() >= suffix.size() && r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0)
        found.push_back(r);
    }
    return found;
  }
  static std::string param(const portalserver::RecordedRequest& r, const std::string& key) {
    auto it = r.params.find(key);
    return it == r.params.end() ? std::string("<none>") : it->second;
  }

  // The text-only warnings on the window now, oldest first.
  std::vector<std::string> warnings() {
    std::vector<std::string> texts;
    for (const auto& v : window().subviews()) {
      if (auto* hud = dynamic_cast<platform::ui::ProgressHUD*>(v.get()); hud && !hud->hidden) {
        texts.push_back(hud->labelText);
      }
    }
    return texts;
  }
  std::string lastWarning() {
    auto w = warnings();
    return w.empty() ? "" : w.back();
  }
  // The waiting overlay is on the window.
  bool waiting() {
    for (const auto& v : window().subviews()) {
      if (dynamic_cast<QZWaitingView*>(v.get())) return true;
    }
    return false;
  }
  // The alert in front: its title, message and buttons; pressing its first
  // button closes it.
  struct ShownAlert {
    std::string title, message;
    std::vector<std::string> buttons;
  };
  std::optional<ShownAlert> takeAlert() {
    auto panel = platform::ui::ModalPanel::frontPanel();
    if (!panel) return std::nullopt;
    ShownAlert a{panel->title, panel->message, panel->buttonTitles()};
    panel->tapButtonAtIndex(0);
    settle();
    return a;
  }

  // The texts of a grid's items and their states: "09" plain, "09*"
  // selected, "(09)" disabled.
  static std::vector<std::string> states(const QZChoiceView& grid) {
    std::vector<std::string> out;
    for (const auto& item : grid.items()) {
      const std::string text = item->messageLabel().text;
      out.push_back(!item->isEnabled() ? "(" + text + ")" : item->isSelected() ? text + "*" : text);
    }
    return out;
  }
  // The item of a grid whose text is given.
  static QZChoiceItemView* item(const QZChoiceView& grid, const std::string& text) {
    for (const auto& i : grid.items()) {
      if (i->messageLabel().text == text) return i.get();
    }
    ADD_FAILURE() << "no item " << text;
    return nullptr;
  }
  bool tapItem(const QZChoiceView& grid, const std::string& text) {
    QZChoiceItemView* i = item(grid, text);
    return i && tap(*i);
  }

  testsupport::ScopedTimeZone zone{"Asia/Shanghai"};
  portalserver::PortalServer server;
  std::shared_ptr<RoomsSearchContext> context;
};

}  // namespace roomsearchtest
