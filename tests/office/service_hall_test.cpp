// The service hall against the test portal: the rows' badges and the tab's
// badge as a table of counts and receive switches, pins (newest first, per
// user), the count sync on read reports and on its timer, and a row opening
// its account or its page.
#include <map>

#include "office/service_introduce_view_controller.h"
#include "office/service_view_controller.h"
#include "office_fixture.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "shell/office_data_manager.h"
#include "shell/office_service_list_cell.h"
#include "shell/office_tab_view_controller.h"
#include "platform/ui/control.h"
#include "shell/placeholder_page.h"

namespace {

using officetest::OfficeFixture;

// Builds one entry of the service list, with every field that could tell two services apart
// derived from the code and the name: code "a" gives the id "id-a", and the name "甲" gives "甲
// (en)" and "甲简介". The order number and the last message time are the same for all, so a changed
// row order in a test comes from pins and not from these fields. Two entries built with one code
// also share their id.
nlohmann::json service(const std::string& code, const std::string& name, int appType, const std::string& url) {
  return {{"id", "id-" + code}, {"appcode", code}, {"serviceName", name}, {"enName", name + " (en)"},
          {"briefIntro", name + "简介"}, {"enbriefIntro", "About " + code}, {"appType", appType},
          {"appUrl", url}, {"orderNo", 1}, {"welcomeMsg", "欢迎"}, {"lastMsgTime", 1767225600000}};
}

// A count finds its service by the code, so its place in the array need not match the service's. A
// negative number is passed on as it is.
nlohmann::json count(const std::string& code, int n) { return {{"id", "id-" + code}, {"appcode", code}, {"count", n}}; }

// The tests go through the same steps: serve() sets what the portal will answer, the hall is
// opened and told to refresh, loaded() waits until the answers are in the table, and rows() turns
// the table into strings to compare. Reading rows before loaded() returns may show the list of an
// earlier answer.
class ServiceHall : public OfficeFixture {
 protected:
  // Replaces both answers but makes nobody ask for them: a hall that is already open keeps its old
  // rows until refreshServiceList() or a notification sends new requests.
  void serve(const nlohmann::json& services, const nlohmann::json& counts) {
    server_.setFixture("api/service/list.html", {{"status", 0}, {"msg", "ok"}, {"data", services}});
    server_.setFixture("synccount.html", {{"status", 0}, {"msg", "ok"}, {"data", counts}});
  }
  // Brings the services tab to the front, so that hall() can then take the page from that tab's
  // navigator. Returns null when the shell did not open, which callers must check before they
  // dereference it.
  QZOfficeTabViewController* openShell() {
    auto* tabs = open<QZOfficeTabViewController>("vivuruza://QZOfficeTabViewController");
    if (tabs) tabs->showViewControllerWithIndex(ServiceViewController::kTabIndex);
    return tabs;
  }
  // Null when the tab has no navigator or when its root is some other page, so a wrong shell shows
  // up as a failed assertion in the test and not as a crash.
  static ServiceViewController* hall(QZOfficeTabViewController& tabs) {
    auto nav = tabs.childNavigator(ServiceViewController::kTabIndex);
    return nav ? dynamic_cast<ServiceViewController*>(nav->rootViewController()) : nullptr;
  }
  // The hall's rows as "name:badge", with "^" for a pinned row.
  static std::vector<std::string> rows(ServiceViewController& page) {
    std::vector<std::string> shown;
    for (int r = 0; r < page.tableView->numberOfRowsInSection(0); ++r) {
      // Each cell is asked of the table anew, so the string describes what a redraw would show
      // now. A row whose cell is missing or of another class becomes "?", which keeps the later
      // rows at their index in the comparison.
      auto cell = std::dynamic_pointer_cast<OfficeServiceListCell>(page.tableView->cellForRowAtIndexPath({0, r}));
      shown.push_back(cell ? cell->nameLabel->text + ":" + std::to_string(cell->badegView->badgeNumber()) +
                                 (cell->isSettingUp() ? "^" : "")
                           : "?");
    }
    return shown;
  }
  // Waits until the list, the counts and the table agree. The counts must not be empty, so a test
  // that serves none cannot use this and has to wait for the row number alone.
  bool loaded(ServiceViewController& page, size_t n) {
    const bool done = pumpClock([&] {
      // On a hall that was loaded before, the sizes can already match from the previous answer.
      // The last condition, no request left in the client, is then what holds the wait until the
      // new answers are in.
      return page.serviceListProvider && page.serviceListProvider->allDatas.size() == n && page.numberListProvider &&
             !page.numberListProvider->listDatas.empty() && page.tableView->numberOfRowsInSection(0) == int(n) &&
             QZRestClient::sharedInstance().allApis.empty();
    });
    // The three sizes tell which part was late. Either provider may still be null here, hence the
    // checks.
    if (!done) {
      ADD_FAILURE() << "rows " << (page.serviceListProvider ? page.serviceListProvider->allDatas.size() : 0)
                    << " counts " << (page.numberListProvider ? page.numberListProvider->listDatas.size() : 0)
                    << " shown " << page.tableView->numberOfRowsInSection(0);
    }
    return done;
  }
  // Swipes a row and presses the button behind it, which pins an unpinned row and unpins a pinned
  // one. A failed ASSERT leaves only this helper, not the calling test, so the test still needs
  // its own check of the result.
  void pin(ServiceViewController& page, int row) {
    ASSERT_TRUE(page.tableView->swipeToDeleteRowAtIndexPath({0, row}));
    page.tableView->confirmDelete();
    platform::RunLoop::main().runUntilIdle();
  }
};

// One hall goes through all cases, so each also proves that the badges of the case before are
// replaced. A row shows its count if its switch is on and the count is above zero, otherwise 0.
// The tab shows the sum of the row badges: 3 + 0 + 5 = 8 with all on, 3 + 0 + 0 = 3 with c off.
// With -4, 2 and 0 it is 2, not -2, because the negative count is cut to 0 before it is added.
TEST_F(ServiceHall, BadgesFollowTheCountsOfTheServicesWhoseMessagesTheUserReceives) {
  struct Case {
    const char* name;
    std::vector<int> counts;       // of services a, b, c
    std::vector<bool> receiving;   // their receive switches
    std::vector<int> rowBadges;
    int tabBadge;
  };
  const std::vector<Case> cases = {
      {"all on", {3, 0, 5}, {true, true, true}, {3, 0, 5}, 8},
      {"one off", {3, 0, 5}, {true, true, false}, {3, 0, 0}, 3},
      {"all off", {3, 2, 5}, {false, false, false}, {0, 0, 0}, 0},
      {"below zero", {-4, 2, 0}, {true, true, true}, {0, 2, 0}, 2},
  };
  auto* tabs = openShell();
  ASSERT_NE(tabs, nullptr);
  ServiceViewController* page = hall(*tabs);
  ASSERT_NE(page, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* codes[] = {"a", "b", "c"};
    nlohmann::json services = nlohmann::json::array(), counts = nlohmann::json::array();
    for (int i = 0; i < 3; ++i) {
      services.push_back(service(codes[i], std::string("服务") + codes[i], 1, "zozazez://servicecontent"));
      counts.push_back(count(codes[i], c.counts[static_cast<size_t>(i)]));
      // The switches live in a shared object and outlast a case, so all three are set each time,
      // before the refresh that draws with them. The last case leaves them all on.
      OfficeDataManager::sharedInstance().setRerviceResIdIsReceiveMessage(codes[i], c.receiving[static_cast<size_t>(i)]);
    }
    serve(services, counts);
    page->refreshServiceList();
    ASSERT_TRUE(loaded(*page, 3));
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) {
      expected.push_back(std::string("服务") + codes[i] + ":" + std::to_string(c.rowBadges[static_cast<size_t>(i)]));
    }
    EXPECT_EQ(rows(*page), expected);
    EXPECT_EQ(page->tabBadge(), c.tabBadge);
    // The number has to reach the shell's own tab item as well, which is a different object from
    // the page that computed it.
    EXPECT_EQ(tabs->items[ServiceViewController::kTabIndex]->badgeNumber(), c.tabBadge);
    // The services tab marks unread messages with a dot; none clears it.
    EXPECT_EQ(tabs->childNavigator(ServiceViewController::kTabIndex)->tabBarItem().badgeValue,
              c.tabBadge ? "•" : "");
  }
}

// Both rows with code "a" look up the count by code and stop at the first match, so both show 4
// and the 9 is never used. Code "z" has no count and shows 0. All three rows remain: entries with
// the same code are not merged.
TEST_F(ServiceHall, TwoServicesWithOneCodeShowTheFirstCountAndAMissingCountShowsNone) {
  serve({service("a", "甲", 1, ""), service("a", "甲二", 1, ""), service("z", "无数", 1, "")},
        {count("a", 4), count("a", 9)});
  auto* page = open<ServiceViewController>("vivuruza://ServiceViewController");
  ASSERT_NE(page, nullptr);
  // The hall's own first request comes about a second after it is made. Asking here saves relying
  // on that delay.
  page->refreshServiceList();
  ASSERT_TRUE(loaded(*page, 3));
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"甲:4", "甲二:4", "无数:0"}));
}

TEST_F(ServiceHall, RowsShowTheIconsOfTheirServicesOnceTheyArrive) {
  // One icon the server has, one it does not, one row without an address.
  auto mail = service("a", "邮件", 1, "");
  mail["iconurl"] = server_.baseUrl() + "/pictures/icon_mail.png";
  auto lost = service("b", "审批", 1, "");
  lost["iconurl"] = server_.baseUrl() + "/pictures/icon_lost.png";
  server_.setBehavior("/pictures/icon_lost.png", portalserver::Behavior::make(portalserver::Behavior::Kind::NotJson));
  serve({mail, lost, service("c", "公告", 1, "")}, {});
  auto* page = open<ServiceViewController>("vivuruza://ServiceViewController");
  ASSERT_NE(page, nullptr);
  page->refreshServiceList();
  // No counts are served here, so loaded() would never be satisfied. The number of rows is enough,
  // since the icons are waited for separately.
  ASSERT_TRUE(pumpClock([&] { return page->tableView->numberOfRowsInSection(0) == 3; }));
  // Fetches the cell on every call, so polling still sees the right one after the table has
  // replaced its cells. "(none)" sets a row without any image apart from one with the placeholder.
  auto icon = [&](int row) -> std::string {
    auto cell = std::dynamic_pointer_cast<OfficeServiceListCell>(page->tableView->cellForRowAtIndexPath({0, row}));
    return cell && cell->iconImageView->image ? cell->iconImageView->image->name : "(none)";
  };
  ASSERT_TRUE(pumpClock([&] { return icon(0) == "icon_mail.png"; })) << icon(0);
  auto cell = std::dynamic_pointer_cast<OfficeServiceListCell>(page->tableView->cellForRowAtIndexPath({0, 0}));
  EXPECT_FALSE(cell->iconImageView->image->isPlaceholder);
  // The name alone could be set without the picture. A pixel near the left edge at half height
  // shows that the downloaded image itself was decoded.
  EXPECT_EQ(cell->iconImageView->image->pixelAt(2, cell->iconImageView->image->pixelHeight() / 2),
            platform::ui::Color::rgb255(52, 132, 219));
  // The failed icon keeps its placeholder.
  ASSERT_TRUE(pumpClock([&] { return !requestsTo("/pictures/icon_lost.png").empty(); }));
  // The server logs the request before the app has dealt with the answer. Without this extra time
  // the placeholder would be found merely because nothing had come back yet.
  platform::RunLoop::main().runFor(std::chrono::milliseconds(200));
  EXPECT_EQ(icon(1), "icon_servicelist_place");
  EXPECT_EQ(icon(2), "icon_servicelist_place");
  // Shown again, the icon comes from the cache at once.
  page->tableView->reloadData();
  // The loop does not run between the reload and this check, so a second download could not have
  // finished. Only an image taken from the cache gives this name here.
  EXPECT_EQ(icon(0), "icon_mail.png");
}

// Follows one stored list of codes through pinning, unpinning and a change of user. Pinning b and
// then c stores ["c", "b"], and the table shows the pinned services in that order, followed by the
// rest in the order the server gave them.
TEST_F(ServiceHall, PinsComeFirstNewestFirstAndAreKeptPerUser) {
  serve({service("a", "甲", 1, ""), service("b", "乙", 1, ""), service("c", "丙", 1, "")},
        {count("a", 0), count("b", 0), count("c", 0)});
  auto* page = open<ServiceViewController>("vivuruza://ServiceViewController");
  ASSERT_NE(page, nullptr);
  page->refreshServiceList();
  ASSERT_TRUE(loaded(*page, 3));
  ASSERT_TRUE(page->tableView->swipeToDeleteRowAtIndexPath({0, 1}));
  EXPECT_EQ(page->tableView->deleteConfirmationTitle(), " 设为置顶 ");
  // Kept for the comparison below: the pinned row must move as the same cell object, not be
  // rebuilt at the top.
  auto swiped = page->tableView->cellForRowAtIndexPath({0, 1});
  page->tableView->confirmDelete();
  // The pinned row goes to the top at once, the same row the user swiped.
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"乙:0^", "甲:0", "丙:0"}));
  EXPECT_EQ(page->tableView->cellForRowAtIndexPath({0, 0}), swiped);
  // After the first pin the rows are 乙, 甲, 丙, so row 2 is now 丙.
  pin(*page, 2);
  ASSERT_TRUE(pumpClock([&] { return rows(*page).front() == "丙:0^"; }));
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"丙:0^", "乙:0^", "甲:0"}));
  // The key starts with the user id, which is what keeps the pins of two users apart. The newest
  // pin stands first.
  EXPECT_EQ(platform::UserDefaults::standard().arrayForKey("10001-ServiceUpSortFile"),
            nlohmann::json::array({"c", "b"}));
  ASSERT_TRUE(page->tableView->swipeToDeleteRowAtIndexPath({0, 0}));
  EXPECT_EQ(page->tableView->deleteConfirmationTitle(), " 取消置顶 ");
  page->tableView->confirmDelete();
  EXPECT_EQ(rows(*page).front(), "丙:0") << "unpinned at once, moved once the order is rebuilt";
  // With c no longer pinned, only b is ahead of the served order a, b, c. That gives 乙, 甲, 丙, so 丙
  // is last again.
  ASSERT_TRUE(pumpClock([&] { return rows(*page).back() == "丙:0"; }));
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"乙:0^", "甲:0", "丙:0"}));

  // Another user's stored pins replace these on a user switch; these stay stored.
  platform::UserDefaults::standard().setObject("20002-ServiceUpSortFile", nlohmann::json::array({"a", "gone"}));
  // The notification carries no user id, so the account has to change first for the hall to find
  // the new user when it handles the post.
  account().userid = "20002";
  platform::NotificationCenter::defaultCenter().post("NN_SwitchUserAccount");
  ASSERT_TRUE(loaded(*page, 3));
  // The old rows also number three, so loaded() alone does not prove that the new order is drawn.
  // The first row does.
  ASSERT_TRUE(pumpClock([&] { return rows(*page).front() == "甲:0^"; }));
  // "gone" belongs to no served service and adds no row, and b has lost its mark because its pin
  // belongs to the other user.
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"甲:0^", "乙:0", "丙:0"}));
  EXPECT_EQ(platform::UserDefaults::standard().arrayForKey("10001-ServiceUpSortFile"), nlohmann::json::array({"b"}));
  const auto asked = requestsTo("api/service/list.html");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(param(asked.back(), "employeeid"), "20002");
}

// Pins are stored by code, not by entry, so pinning one of two services with code "a" marks both,
// while only one can take the place at the top.
TEST_F(ServiceHall, APinnedCodeSharedByTwoServicesKeepsBoth) {
  serve({service("b", "乙", 1, ""), service("a", "甲", 1, ""), service("a", "甲二", 1, "")},
        {count("a", 0), count("b", 0)});
  auto* page = open<ServiceViewController>("vivuruza://ServiceViewController");
  ASSERT_NE(page, nullptr);
  page->refreshServiceList();
  ASSERT_TRUE(loaded(*page, 3));
  ASSERT_TRUE(page->tableView->swipeToDeleteRowAtIndexPath({0, 2}));
  // The hall's pin button wears its own red.
  EXPECT_EQ(page->tableView->deleteConfirmationColor(), platform::ui::Color::rgb255(0xfe, 0x3b, 0x31));
  page->tableView->confirmDelete();
  // The swiped row goes to the top; once drawn again, both rows of the code
  // show the pin, and the next list puts the first of them first.
  ASSERT_TRUE(pumpClock([&] { return rows(*page) == std::vector<std::string>{"甲二:0^", "乙:0", "甲:0^"}; }))
      << testing::PrintToString(rows(*page));
  page->refreshServiceList();
  // The order is rebuilt from the served list 乙, 甲, 甲二. The pin "a" takes its first match, 甲, to
  // the top, and the others follow as served, with 甲二 still marked. The row that was swiped
  // therefore no longer leads.
  ASSERT_TRUE(pumpClock([&] { return rows(*page) == std::vector<std::string>{"甲:0^", "乙:0", "甲二:0^"}; }))
      << testing::PrintToString(rows(*page));
}

TEST_F(ServiceHall, PinsStoredBeforeTheHallIsMadeOrderItsFirstList) {
  serve({service("a", "甲", 1, ""), service("b", "乙", 1, ""), service("c", "丙", 1, "")},
        {count("a", 0), count("b", 0), count("c", 0)});
  // A first hall fills the cache, so the next one's first query answers at once.
  auto* first = open<ServiceViewController>("vivuruza://ServiceViewController");
  ASSERT_NE(first, nullptr);
  first->refreshServiceList();
  ASSERT_TRUE(loaded(*first, 3));
  host_->popToRootViewControllerAnimated(false);
  // The pins must be stored before the next hall is made, because it is expected to know them
  // right after its constructor, with no loop run in between.
  platform::UserDefaults::standard().setObject("10001-ServiceUpSortFile", nlohmann::json::array({"c"}));
  // Made, not yet shown: its first query runs a second later.
  auto page = std::make_shared<ServiceViewController>("vivuruza://ServiceViewController", std::nullopt);
  EXPECT_EQ(page->upList(), std::vector<std::string>{"c"});
  // The hall is not on screen yet, so the data is awaited in its sorted list and not in a table.
  // This proves that the very first sorting already used the pins.
  ASSERT_TRUE(pumpClock([&] { return page->sortedDatas.size() == 3; }));
  // This page was not made through open(), so the test has to give it its navigator before pushing
  // it.
  page->setNavigator(host_);
  host_->pushViewController(page, false);
  ASSERT_TRUE(pumpClock([&] { return page->tableView && page->tableView->numberOfRowsInSection(0) == 3; }));
  EXPECT_EQ(rows(*page).front(), "丙:0^");
}

// The constructor alone must settle the model, so no page is pushed. It adds the key when it is
// absent, overwrites the opener's "办公", and copes with a query that is null or an array and cannot
// hold a key. Other keys such as "title" have to survive.
TEST_F(ServiceHall, TheHallFilesItsOwnModelWhateverItsOpenerPasses) {
  struct Case {
    const char* name;
    shell::Query query;
    const char* otherKey;  // a key the opener passed that stays
  };
  const Case cases[] = {
      {"no query", std::nullopt, nullptr},
      {"another model", nlohmann::json{{"model", "办公"}, {"title", "大厅"}}, "title"},
      {"no model", nlohmann::json{{"title", "大厅"}}, "title"},
      {"not an object", nlohmann::json::array({"model"}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = std::make_shared<ServiceViewController>("vivuruza://ServiceViewController", c.query);
    EXPECT_EQ(page->queryText("model"), "服务");
    if (c.otherKey) {
      EXPECT_EQ(page->queryText(c.otherKey), "大厅");
    }
  }
}

TEST_F(ServiceHall, CountsAreAskedAgainAfterAReadReportAndNotOnATimer) {
  // With a single entry the arrays are spelled out, because braces around one json value may copy
  // it instead of wrapping it in an array, depending on the compiler.
  serve(nlohmann::json::array({service("a", "甲", 1, "")}), nlohmann::json::array({count("a", 2)}));
  auto* page = open<ServiceViewController>("vivuruza://ServiceViewController");
  ASSERT_NE(page, nullptr);
  // The first request waits a second; then the cache may answer the list.
  ASSERT_TRUE(pumpClock([&] { return !requestsTo("synccount.html").empty(); }));
  page->refreshServiceList();
  ASSERT_TRUE(loaded(*page, 1));
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"甲:2"}));
  // Taken once loaded() has seen no request pending, so each later request can be counted exactly
  // against it.
  const size_t before = requestsTo("synccount.html").size();
  server_.setFixture("synccount.html", {{"status", 0}, {"data", nlohmann::json::array({count("a", 0)})}});
  // Only the counts are served anew, and the notification alone has to fetch them: the row goes
  // from 2 to 0 without a list refresh.
  platform::NotificationCenter::defaultCenter().post("NN_ServiceListUpadteBadge");
  ASSERT_TRUE(pumpClock([&] { return rows(*page) == std::vector<std::string>{"甲:0"}; }));
  EXPECT_EQ(requestsTo("synccount.html").size(), before + 1);
  // Nothing asks again by itself, however long the hall stays open.
  elapse(5 * 60);
  ASSERT_TRUE(answered());
  EXPECT_EQ(requestsTo("synccount.html").size(), before + 1);
  // A failed sync keeps the counts shown.
  server_.setBehavior("synccount.html", portalserver::Behavior::make(portalserver::Behavior::Kind::NotJson));
  platform::NotificationCenter::defaultCenter().post("NN_ServiceListUpadteBadge");
  ASSERT_TRUE(pumpClock([&] { return requestsTo("synccount.html").size() == before + 2; }));
  // The request reaching the server is not yet the failed answer reaching the hall. Checking the
  // rows before that would prove nothing.
  ASSERT_TRUE(answered());
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"甲:0"}));
}

TEST_F(ServiceHall, ARowOpensItsAccountOrItsPageAndAForeignLinkNothing) {
  // Four ways a row can lead: an account, a page on the portal's own host, a web page on a foreign
  // host, and a link of type 4 with a foreign host. One count is enough, since loaded() only needs
  // the counts not to be empty.
  serve({service("mail", "邮件", 1, "zozazez://servicecontent"),
         service("web", "网页", 2, server_.baseUrl() + "/web/approvals.html"),
         service("far", "外站", 2, "http://far.example/page.html"),
         service("browser", "浏览器", 4, "outs://far.example/")},
        nlohmann::json::array({count("mail", 1)}));
  auto* page = open<ServiceViewController>("vivuruza://ServiceViewController");
  ASSERT_NE(page, nullptr);
  page->refreshServiceList();
  ASSERT_TRUE(loaded(*page, 4));
  ASSERT_TRUE(tap(*page->tableView->cellForRowAtIndexPath({0, 0})));
  auto* account = dynamic_cast<SDKViewController*>(host_->topViewController());
  // If the tap opened nothing, the hall itself would still be on top, so the pointer is compared
  // with it as well.
  ASSERT_TRUE(account && account != page);
  EXPECT_TRUE(shell::isPageOfClass(*account, "ServiceDetailViewController"));
  // The account is identified by the service's code, "mail", and not by its id, "id-mail". The
  // list's name and welcome text travel along in the query.
  EXPECT_EQ(account->queryText("serviceResId"), "mail");
  EXPECT_EQ(account->queryText("title"), "邮件");
  EXPECT_EQ(account->queryText("ServiceWelcomeMsg"), "欢迎");
  EXPECT_EQ(account->queryText("model"), "服务");
  host_->popToViewController(page, false);
  ASSERT_TRUE(tap(*page->tableView->cellForRowAtIndexPath({0, 1})));
  auto* web = dynamic_cast<SDKViewController*>(host_->topViewController());
  ASSERT_TRUE(web && web != page);
  EXPECT_TRUE(shell::isPageOfClass(*web, "HybridRootViewController"));
  host_->popToViewController(page, false);
  // Links to hosts the policy does not know open nothing, in the app or
  // out, and say so.
  for (int row : {2, 3}) {
    SCOPED_TRACE(row);
    // Both foreign rows give the same text, so the last warning alone could be left over from the
    // first of them. The number shows that each tap gave its own.
    const size_t said = shell::Hud::shownWarnings().size();
    ASSERT_TRUE(tap(*page->tableView->cellForRowAtIndexPath({0, row})));
    EXPECT_EQ(host_->topViewController(), page);
    EXPECT_EQ(shell::Hud::shownWarnings().size(), said + 1);
    EXPECT_EQ(lastWarning(), "无法打开该链接");
  }
  // The type 4 link must not have been handed to the system either.
  EXPECT_TRUE(platform::ui::Application::shared().openedURLs().empty());
}

TEST_F(ServiceHall, TheAccountOpensItsIntroductionWhoseSwitchSilencesTheBadge) {
  serve(nlohmann::json::array({service("mail", "邮件", 1, "zozazez://servicecontent")}),
        nlohmann::json::array({count("mail", 3)}));
  auto* page = open<ServiceViewController>("vivuruza://ServiceViewController");
  ASSERT_NE(page, nullptr);
  page->refreshServiceList();
  ASSERT_TRUE(loaded(*page, 1));
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"邮件:3"}));
  ASSERT_TRUE(tap(*page->tableView->cellForRowAtIndexPath({0, 0})));
  auto* account = host_->topViewController();
  ASSERT_TRUE(account && account != page);
  // The account's bar button leads to its introduction, with what the hall knew.
  ASSERT_FALSE(account->navigationItem().rightBarButtonItems.empty());
  auto* introduce =
      dynamic_cast<platform::ui::Control*>(account->navigationItem().rightBarButtonItems.front()->customView.get());
  ASSERT_NE(introduce, nullptr);
  // The bar's buttons are pressed as the bar delivers them.
  introduce->sendActionsForControlEvents(platform::ui::kTouchUpInside);
  platform::RunLoop::main().runUntilIdle();
  auto* intro = dynamic_cast<ServiceIntroduceViewController*>(host_->topViewController());
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->titleLabel->text, "邮件");
  EXPECT_EQ(intro->functionDesLabel->text, "邮件简介");
  ASSERT_NE(intro->headImageView->image, nullptr);  // no icon address: the placeholder
  EXPECT_EQ(intro->headImageView->image->name, "icon_servicelist_place");
  ASSERT_NE(intro->messageSwitch, nullptr);
  EXPECT_TRUE(intro->messageSwitch->isOn());

  // The tap both flips the switch and stores the choice at once; there is no separate save step.
  ASSERT_TRUE(tap(*intro->messageSwitch));
  EXPECT_FALSE(intro->messageSwitch->isOn());
  EXPECT_EQ(lastWarning(), "设置成功");
  EXPECT_FALSE(OfficeDataManager::sharedInstance().isReceiveMessage("mail"));
  // Back in the hall, the next drawing of its rows shows no badge.
  host_->popToViewController(page, false);
  page->tableView->reloadData();
  // The server's count is still 3 and no new one was asked for. The badge drops to 0 because
  // drawing a row reads the stored switch.
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"邮件:0"}));
  // The switch lives in a shared object, so it is turned on again for whatever runs next.
  OfficeDataManager::sharedInstance().setRerviceResIdIsReceiveMessage("mail", true);
}

}  // namespace
