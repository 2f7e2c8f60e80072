// The address-book screens against the test portal: a window with the
// manual clock (the light screen fixture), the loopback portal with its
// demo department tree, and the device stand-ins back to a fresh device.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "NetWorks/server_info.h"
#include "office/addressbook/a_book_view_controller.h"
#include "office/addressbook/address_book_manager.h"
#include "office/addressbook/left_navigation_bar_view.h"
#include "platform/contacts_store.h"
#include "platform/ui/label.h"
#include "platform/ui/mail_compose_view_controller.h"
#include "platform/ui/message_compose_view_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "portal-server/portal_server.h"
#include "shell/hud.h"
#include "support/screen_fixture.h"

namespace abooktest {

class AddressBookFixture : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ServerQZInfo::releaseInstance();
    ASSERT_GT(server.start(), 0);
    networks::PortalHosts h = ServerQZInfo::sharedInstance().hosts();
    h.production = server.baseUrl() + "/tormi3v";
    h.productionHttps = h.production;
    ServerQZInfo::sharedInstance().setHosts(h);
    LeftNavigationBarView::clearAllData();
    shell::Hud::clearShownWarnings();
    platform::ui::MailComposeViewController::reset();
    platform::ui::MessageComposeViewController::reset();
    platform::ContactsStore::shared().reset();
  }
  void TearDown() override {
    AddressBookManager::sharedInstance().resetRequestNetWork();
    ScreenFixture::TearDown();
    EXPECT_EQ(LeftNavigationBarView::getNumOfItems(), 0) << "a browser page outlived the test";
    LeftNavigationBarView::clearAllData();
    server.stop();
    ServerQZInfo::releaseInstance();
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

  // The browser's root page, pushed over the window's root page, filled
  // with its first answer.
  std::shared_ptr<ABookViewController> openBrowser() {
    auto page = std::make_shared<ABookViewController>("vivuruza://ABookViewController", std::nullopt);
    navigation().pushViewController(page, false);
    EXPECT_TRUE(waitFor([&] { return page->listTable != nullptr; }));
    return page;
  }

  // The texts of a row's labels, in order, joined by " | ".
  static std::string rowText(platform::ui::TableView& table, platform::ui::IndexPath ip) {
    auto cell = table.cellForRowAtIndexPath(ip);
    if (!cell) cell = table.dataSource()->tableViewCellForRowAtIndexPath(table, ip);
    std::string text;
    for (const auto& v : cell->contentView().subviews()) {
      if (auto* l = dynamic_cast<platform::ui::Label*>(v.get()); l && !l->text.empty()) {
        text += (text.empty() ? "" : " | ") + l->text;
      }
    }
    return text;
  }
  static std::vector<std::string> rowTexts(platform::ui::TableView& table) {
    std::vector<std::string> rows;
    for (int r = 0; r < table.numberOfRowsInSection(0); ++r) rows.push_back(rowText(table, {0, r}));
    return rows;
  }
  // The row whose text begins with the prefix, or -1.
  static int rowStarting(platform::ui::TableView& table, const std::string& prefix) {
    const auto rows = rowTexts(table);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    }
    return -1;
  }
  platform::ui::ViewController* top() { return navigation().topViewController(); }
  static std::string lastWarning() {
    auto w = shell::Hud::shownWarnings();
    return w.empty() ? "" : w.back();
  }
  size_t requestsTo(const std::string& suffix) const {
    size_t n = 0;
    for (const auto& r : server.requests()) {
      if (r.path.size() >= suffix.size() && r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0)
        ++n;
    }
    return n;
  }

  portalserver::PortalServer server;
};

}  // namespace abooktest
