// The reports screen against the test portal: its rows with their badges,
// one report opened by itself (once), the no-permission alert, a failure,
// the query handed to an opened report and pinning a row to the top.
#include <algorithm>

#include "platform/deployment_settings.h"
#include "platform/notification_center.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"
#include "platform/user_defaults.h"
#include "shell/app_delegate.h"
#include "shell/office_report_view_controller.h"
#include "shell/office_service_list_cell.h"
#include "shell/placeholder_page.h"
#include "shell/sdk_navigation_controller.h"
#include "support/settling_clock.h"
#include "shell_test_support.h"

namespace {

// Builds one row as the server would send it; report("a", ...) gets the id "report-a". All rows
// share orderNo 1, so the order the tests expect is the order in which they are served.
nlohmann::json report(const std::string& code, const std::string& name, int count, const std::string& url) {
  return {{"id", "report-" + code}, {"appcode", code}, {"serviceName", name}, {"briefIntro", name + "说明"}, {"count", count},
          {"appType", 1}, {"appUrl", url}, {"orderNo", 1}};
}

// Fixture for the reports screen, opened through the router on a host page. Time is driven by a
// manual clock, so the screen's delays pass only when a test or pumpClock() moves it on.
class Reports : public shelltest::SettingsHostFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    startPortal();
    AppDelegate app;
    // The URL mappings have to be in place before open(), which reaches the screen by its URL.
    // They outlast this local delegate.
    app.mappingOAControllers();
    account().userid = "20001";
    showSettingsHost();
  }
  void TearDown() override {
    window_->setRootViewController(nullptr);
    ShellFixture::TearDown();
  }
  // Sets the answer for the list request from now on; it stays until the next serve() or
  // setFixture() for that path. Status 0 is success, and the failure test answers with 1.
  void serve(const nlohmann::json& rows) {
    server_.setFixture("api/service/list.html", {{"status", 0}, {"msg", "ok"}, {"data", rows}});
  }
  // The screen, with its list asked of the server again (another suite's
  // screen may have left fresh rows of the container in the cache).
  OfficeReportViewController* open(nlohmann::json query = nlohmann::json::object()) {
    host_->openURLWithQuery("vivuruza://OfficeReportViewController", query);
    // The pointer is borrowed from the host's stack and is null when another page is on top, so
    // callers check it before use and drop it once the page has been popped.
    auto* page = dynamic_cast<OfficeReportViewController*>(host_->topViewController());
    if (page && page->serviceListProvider) page->serviceListProvider->refresh();
    return page;
  }
  // Serves the run loop and moves the manual clock in small steps.
  bool pumpClock(const std::function<bool()>& done) {
    // At most 4000 rounds, which allow 4000 x 50 ms = 200 s of manual time and take at least 8 s
    // of real time. The condition is tested before the clock moves, so a short-lived state can be
    // caught before the next timer ends it.
    for (int i = 0; i < 4000; ++i) {
      platform::RunLoop::main().runUntilIdle();
      if (done()) return true;
      // Time stands still while a request is open. The server answers in real time, and a clock
      // running ahead could fire timers that should come after the answer.
      if (QZRestClient::sharedInstance().allApis.empty()) clock_->advance(std::chrono::milliseconds(50));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  bool answered() { return pumpClock([] { return QZRestClient::sharedInstance().allApis.empty(); }); }
  std::vector<std::string> shownNames(OfficeReportViewController& page) {
    std::vector<std::string> names;
    // Gives the names in row order, with "^" after a pinned one and "?" for a row whose cell is of
    // another kind, so one comparison checks order and pinning together.
    for (int r = 0; r < page.tableView->numberOfRowsInSection(0); ++r) {
      auto cell = std::dynamic_pointer_cast<OfficeServiceListCell>(page.tableView->cellForRowAtIndexPath({0, r}));
      names.push_back(cell ? cell->nameLabel->text + (cell->isSettingUp() ? "^" : "") : "?");
    }
    return names;
  }

  // Starts from the real time at which the fixture is built, before SetUp runs.
  testsupport::SettlingClock clock_{std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count()};
};

TEST_F(Reports, RowsShowTheReportsOfTheContainerWithTheirCounts) {
  serve({report("a", "经营日报", 3, "zozazez://servicecontent"),
         report("b", "销售报表", -2, "zozazez://servicecontent")});
  auto* page = open();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(pumpClock([&] { return page->tableView->numberOfRowsInSection(0) == 2; }));
  auto* title = dynamic_cast<platform::ui::Label*>(page->navigationItem().titleView.get());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "报表");
  auto first = std::dynamic_pointer_cast<OfficeServiceListCell>(page->tableView->cellForRowAtIndexPath({0, 0}));
  auto second = std::dynamic_pointer_cast<OfficeServiceListCell>(page->tableView->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->nameLabel->text, "经营日报");
  EXPECT_EQ(first->badegView->badgeNumber(), 3);
  EXPECT_EQ(second->badegView->badgeNumber(), 0);  // never below zero
  ASSERT_TRUE(first->iconImageView->image);
  // The served rows name no icon, so the cell shows the placeholder picture, with the report's
  // name as its accessibility label.
  EXPECT_EQ(first->iconImageView->image->name, "icon_reportlist_place");
  EXPECT_EQ(first->iconImageView->accessibilityLabel, "经营日报");
  // The request named the container and the user.
  bool asked = false;
  for (const auto& r : server_.requests()) {
    // Requests on other paths are passed over; among the list requests the last one decides.
    if (r.path.find("api/service/list.html") == std::string::npos) continue;
    auto c = r.params.find("containercode");
    auto e = r.params.find("employeeid");
    asked = c != r.params.end() && c->second == "REPORT" && e != r.params.end() && e->second == "20001";
  }
  EXPECT_TRUE(asked);
}

// A pull asks for the reports again and says the newest are loaded; the
// list has no next page, so a push past its end asks for nothing.
TEST_F(Reports, APullAsksForTheReportsAgainAndThereIsNoNextPage) {
  serve({report("daily", "经营日报", 1, "http://127.0.0.1:8180/report/daily.html"),
         report("sales", "销售报表", 0, "http://127.0.0.1:8180/report/sales.html")});
  auto* page = open();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->refreshView);
  ASSERT_TRUE(pumpClock([&] {
    return page->tableView->numberOfRowsInSection(0) == 2 && QZRestClient::sharedInstance().allApis.empty() &&
           !page->refreshView->isRefreshing();
  }));
  // Cleared only after the first load has fully ended, refresh view included, or a late request of
  // that load would be counted as the pull's.
  server_.clearRecords();
  auto asked = [&] {
    size_t n = 0;
    for (const auto& r : server_.requests()) n += r.path.find("api/service/list.html") != std::string::npos ? 1 : 0;
    return n;
  };
  auto& list = *page->tableView;
  list.setContentOffset(list.minimumContentOffset());
  list.beginDragging();
  // Ten steps of 18 points pull the list 180 points down from its top, enough for the release to
  // start a refresh.
  for (int i = 0; i < 10; ++i) list.dragBy(0, 18);
  list.endDragging();
  EXPECT_TRUE(page->refreshView->isRefreshing());
  ASSERT_TRUE(pumpClock([&] {
    return asked() == 1 && !page->refreshView->isRefreshing() && QZRestClient::sharedInstance().allApis.empty();
  })) << asked();
  EXPECT_EQ(page->refreshView->refreshRemind().text, "已经加载最新数据！");
  list.setContentOffset(list.maximumContentOffset());
  list.beginDragging();
  // The same from the other end: 160 points up past the last row. The count below stays at the one
  // request made by the pull.
  for (int i = 0; i < 10; ++i) list.dragBy(0, -16);
  list.endDragging();
  ASSERT_TRUE(answered());
  EXPECT_EQ(asked(), 1u);
  EXPECT_FALSE(page->refreshView->isLoadingMore());
}

TEST_F(Reports, ASingleReportOpensByItselfOnceAndTouchesWaitForIt) {
  // The array is spelled out because braces around a single json value can be read as that value
  // itself, which would serve an object instead of a list of one.
  serve(nlohmann::json::array({report("only", "经营日报", 0, "zozazez://servicecontent")}));
  auto* page = open();
  ASSERT_NE(page, nullptr);
  // Stops in the short span between the answer and the automatic opening, when touches are already
  // ignored and the list is still on top. Pumping further moves the clock and lets the report
  // open.
  ASSERT_TRUE(pumpClock([&] { return platform::ui::Application::shared().isIgnoringInteractionEvents(); }));
  // Until it opens, no touch is taken.
  EXPECT_EQ(host_->topViewController(), page);
  ASSERT_TRUE(pumpClock([&] { return host_->topViewController() != page; }));
  EXPECT_FALSE(platform::ui::Application::shared().isIgnoringInteractionEvents());
  auto* opened = dynamic_cast<SDKViewController*>(host_->topViewController());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->queryText("appcode"), "only");
  // Back on the list, the refresh of a reappearing screen opens nothing.
  host_->popToViewController(page, false);
  // This flag makes the reappearing screen load its list again, still with a single row, which is
  // the situation that opened the report the first time.
  LoginManager::sharedInstance().isOfficeHomeContainerNeedRefresh = true;
  page->viewDidAppear(false);
  ASSERT_TRUE(answered());
  // Two more seconds give a delayed opening its chance to happen; without them the check below
  // could pass too early.
  clock_->advance(std::chrono::seconds(2));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(host_->topViewController(), page);
  EXPECT_FALSE(page->isRefreshData);
  EXPECT_FALSE(platform::ui::Application::shared().isIgnoringInteractionEvents());
}

TEST_F(Reports, NoReportTellsAccessIsMissingAndLeavesUnlessTheAppBecameActive) {
  // The settings are process-wide, so they are kept here and put back at the end. The hotline set
  // below is the number that closes the alert's message.
  const platform::DeploymentSettings before = platform::DeploymentSettings::current();
  platform::DeploymentSettings withHotline = before;
  withHotline.raw["it_service_hotline"] = "8888-1234";
  platform::DeploymentSettings::setCurrent(withHotline);
  for (bool becameActive : {false, true}) {
    SCOPED_TRACE(becameActive);
    serve(nlohmann::json::array());
    auto* page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(pumpClock([] { return platform::ui::ModalPanel::frontPanel() != nullptr; }));
    auto* alert = dynamic_cast<platform::ui::AlertView*>(platform::ui::ModalPanel::frontPanel().get());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "提示");
    EXPECT_EQ(alert->message, "您暂无访问权限，如有需要请联系IT服务热线，电话：8888-1234");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>({"我知道了"}));
    EXPECT_EQ(alert->tag, 100);
    // Posted while the alert is still up, since the button decides by it: without the notification
    // the tap leaves the screen, with it the screen stays.
    if (becameActive) platform::NotificationCenter::defaultCenter().post("UIApplicationDidBecomeActiveNotification");
    ASSERT_TRUE(alert->tapButtonAtIndex(0));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(host_->topViewController() == page, becameActive);
    // Back to the host page, so that the next round opens a new screen that has not heard of the
    // notification.
    host_->popToRootViewControllerAnimated(false);
  }
  platform::DeploymentSettings::setCurrent(before);
}

TEST_F(Reports, AFailureShowsTheServersTextOrTheListsOwn) {
  // An answer without a text gets the list page's own, never an empty warning.
  for (const auto& [msg, shown] : {std::pair<std::string, std::string>{"服务暂停", "服务暂停"}, {"", "数据请求失败"}}) {
    SCOPED_TRACE(msg);
    server_.setFixture("api/service/list.html", {{"status", 1}, {"msg", msg}});
    auto* page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(pumpClock([&] { return !shell::Hud::shownWarnings().empty(); }));
    EXPECT_EQ(lastWarning(), shown);
    // A failed request gives a warning and no alert; the no-permission alert belongs to a
    // successful answer without rows.
    EXPECT_EQ(platform::ui::ModalPanel::frontPanel(), nullptr);
    // A warning left over from this round would end the next round's wait at once and be compared
    // with the wrong text.
    shell::Hud::clearShownWarnings();
    host_->popToRootViewControllerAnimated(false);
  }
}

TEST_F(Reports, AnOpenedReportKeepsOnlyTheReportModulesOwnCode) {
  serve({report("a", "经营日报", 0, "zozazez://servicecontent"),
         report("b", "销售报表", 0, "zozazez://servicecontent")});
  struct Case {
    std::string fAppcode;
    bool kept;
  };
  for (const Case& c : {Case{OfficeReportViewController::kReportAppCode, true}, Case{"OTHER", false}}) {
    SCOPED_TRACE(c.fAppcode);
    auto* page = open({{"fAppcode", c.fAppcode}});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(pumpClock([&] { return page->tableView->numberOfRowsInSection(0) == 2; }));
    // Row 1 is the report with the code "b", so the opened page must carry that code whatever the
    // list itself was opened with.
    page->tableView->tapRowAtIndexPath({0, 1});
    auto* opened = dynamic_cast<SDKViewController*>(host_->topViewController());
    ASSERT_TRUE(opened && opened != page);
    EXPECT_EQ(opened->queryText("appcode"), "b");
    // The report module's own code travels on to the opened page. "OTHER" reads back empty there
    // and, as the next line checks, on the list page too.
    EXPECT_EQ(opened->queryText("fAppcode"), c.kept ? c.fAppcode : "");
    EXPECT_EQ(page->queryText("fAppcode"), c.kept ? c.fAppcode : "");
    host_->popToRootViewControllerAnimated(false);
  }
}

TEST_F(Reports, APinnedReportComesFirstAndStaysPinnedOnTheNextVisit) {
  serve({report("a", "经营日报", 0, "zozazez://servicecontent"),
         report("b", "销售报表", 0, "zozazez://servicecontent"),
         report("c", "库存报表", 0, "zozazez://servicecontent")});
  auto* page = open();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(pumpClock([&] { return page->tableView->numberOfRowsInSection(0) == 3; }));
  ASSERT_TRUE(page->tableView->swipeToDeleteRowAtIndexPath({0, 2}));
  EXPECT_EQ(page->tableView->deleteConfirmationTitle(), " 设为置顶 ");
  page->tableView->confirmDelete();
  ASSERT_TRUE(pumpClock([&] { return shownNames(*page).front() == "库存报表^"; }));
  EXPECT_EQ(shownNames(*page), (std::vector<std::string>{"库存报表^", "经营日报", "销售报表"}));
  // Pins are stored per user as a list of report codes, under the user id followed by
  // "-ReportSettingUp".
  EXPECT_EQ(platform::UserDefaults::standard().arrayForKey("20001-ReportSettingUp"), nlohmann::json::array({"c"}));
  host_->popToRootViewControllerAnimated(false);
  // The second visit is served the same a, b, c order, so "c" on top can only come from the stored
  // pin.
  auto* again = open();
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(pumpClock([&] { return again->tableView->numberOfRowsInSection(0) == 3; }));
  EXPECT_EQ(shownNames(*again).front(), "库存报表^");
  // Unpinning puts it back in the server's order.
  ASSERT_TRUE(again->tableView->swipeToDeleteRowAtIndexPath({0, 0}));
  EXPECT_EQ(again->tableView->deleteConfirmationTitle(), " 取消置顶 ");
  again->tableView->confirmDelete();
  // Row c was third in the server's order, so unpinned it ends up last again and without the "^".
  ASSERT_TRUE(pumpClock([&] { return shownNames(*again).back() == "库存报表"; }));
  EXPECT_EQ(platform::UserDefaults::standard().arrayForKey("20001-ReportSettingUp"), nlohmann::json::array());
}

}  // namespace
