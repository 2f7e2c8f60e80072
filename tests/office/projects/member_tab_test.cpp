// The member tab and people search against the test portal: people first
// (in the reverse of the server's order) with their counts, then the
// sub-units; a sub-unit opens its own page; the search highlights the
// searched text in each found name.
#include <gtest/gtest.h>

#include "NetWorks/cache/release_at_exit.h"
#include "Utils/qz_utils.h"
#include "office/projects/member_view_controller.h"
#include "office/projects/project_rows.h"
#include "office/tasks/task_pages.h"
#include "office/tasks/task_tab_view_controller.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/web_image_view.h"
#include "project_screen_fixture.h"

namespace {

// Opens the tab and reads its rows as text. People and units share one table section, so a row
// number counts the people first and then goes on into the units.
class MemberTab : public officetest::ProjectScreens {
 protected:
  MemberViewController* openTab() { return open<MemberViewController>("vivuruza://MemberViewController"); }
  std::vector<std::string> rows(MemberViewController& page) {
    std::vector<std::string> out;
    for (int r = 0; r < page.tableView->numberOfRowsInSection(0); ++r) {
      // Asks the page for each cell directly instead of reading the visible ones, so rows below
      // the screen's edge are included.
      auto cell = page.tableViewCellForRowAtIndexPath(*page.tableView, {0, r});
      if (auto person = std::dynamic_pointer_cast<UserInfoCell>(cell)) {
        // The plain text is used because the label's own text can carry font markup. Unit names
        // are put in brackets, so a unit can never be taken for a person of the same name.
        out.push_back(person->userNameRTLabel->plainText());
      } else {
        out.push_back("[" + cell->textLabel().text + "]");
      }
    }
    return out;
  }
  // Taps a unit row: the unit's own page, once its first answers are in.
  MemberViewController* openUnitRow(MemberViewController& page, int row) {
    if (!tapRow(*page.tableView, {0, row})) return nullptr;
    // Lets the new page take the top place before it is looked up.
    settle();
    auto* unit = dynamic_cast<MemberViewController*>(nav_->topViewController());
    // The unit's page has the same type as the one it was opened from, so the cast would also
    // succeed if nothing had opened. Comparing with the starting page rules that out.
    if (!unit || unit == &page || !answered()) return nullptr;
    settle();
    return unit;
  }
  std::shared_ptr<UserInfoCell> personRow(MemberViewController& page, int row) {
    return std::dynamic_pointer_cast<UserInfoCell>(page.tableViewCellForRowAtIndexPath(*page.tableView, {0, row}));
  }
};

TEST_F(MemberTab, PeopleWithTheirCountsThenTheUnits) {
  auto* page = openTab();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"张三丰", "王五", "李四", "张三", "[研发部]", "[综合部]"}));
  EXPECT_FALSE(page->progressHUD->isShown());
  ASSERT_NE(page->rightBtn, nullptr) << "the tab itself has the account button";

  const platform::ui::Color green = platform::ui::Color::rgb255(48, 145, 49);
  const platform::ui::Color red = platform::ui::Color::rgb255(254, 0, 36);
  const platform::ui::Color idle = platform::ui::Color::rgb255(160, 165, 174);
  struct Case {
    int row;
    const char *all, *done, *underway, *overdue;
    platform::ui::Color underwayColour, overdueColour;
  };
  // Under way is the unfinished count less the overdue one: 5 - 2 = 3 in row 3. Row 1 has more
  // overdue than unfinished and shows 0, not a negative number. A count of zero takes the idle
  // grey in either column.
  for (const Case& c : {Case{3, "10", "4", "3", "2", green, red},   // 5 unfinished, 2 of them overdue
                        Case{2, "6", "3", "3", "0", green, idle},   // nothing overdue
                        Case{1, "4", "2", "0", "3", idle, red}}) {  // more overdue than unfinished
    SCOPED_TRACE(c.row);
    auto cell = personRow(*page, c.row);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->altogetherLabel->text, c.all);
    EXPECT_EQ(cell->completeLabel->text, c.done);
    EXPECT_EQ(cell->underwayLabel->text, c.underway);
    EXPECT_EQ(cell->overdueLabel->text, c.overdue);
    EXPECT_EQ(cell->underwayLabel->textColor, c.underwayColour);
    EXPECT_EQ(cell->overdueLabel->textColor, c.overdueColour);
    // The person's own head picture from the portal.
    const std::string login = office::rowText(*page->contentDatas[static_cast<size_t>(c.row)], "username");
    // Without a login name the picture address below would be compared for nobody in particular.
    ASSERT_FALSE(login.empty());
    EXPECT_EQ(platform::ui::imageURLOf(*cell->userImg), QZUtils::getUserIconUrlWithRtxName(login));
  }
}

// Each page opened keeps a releaser for its providers only while it
// lives: opening and leaving the member tab again and again keeps no more.
TEST_F(MemberTab, PagesThatWentLeaveNoReleasersBehind) {
  auto* first = openTab();
  ASSERT_NE(first, nullptr);
  nav_->popViewControllerAnimated(false);
  settle();
  // The baseline is taken after one page has been opened and left, so anything set up once by the
  // first opening is already counted.
  const size_t kept = networks::releasersKept();
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(openTab(), nullptr);
    nav_->popViewControllerAnimated(false);
    settle();
  }
  // One more than the baseline is allowed. If each page left a releaser behind, the five rounds
  // would add five.
  EXPECT_LE(networks::releasersKept(), kept + 1);
}

TEST_F(MemberTab, ASubUnitOpensItsOwnPage) {
  auto* page = openTab();
  ASSERT_NE(page, nullptr);
  // Rows 0 to 3 are the four people, so row 4 is the first unit.
  auto* unit = openUnitRow(*page, 4);
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(unit->isSubUnitPage());
  EXPECT_EQ(unit->params().at("shortName"), "研发部");
  // The account button belongs to the tab itself; a unit's page has none.
  EXPECT_EQ(unit->rightBtn, nullptr);
  EXPECT_EQ(rows(*unit), (std::vector<std::string>{"赵六"}));
  const auto asked = server_.requests();
  // The right name in the title does not prove the right people were asked for, so the recorded
  // requests must include one for the people of unit 2.
  bool askedUnit = false;
  for (const auto& r : asked) {
    if (r.path.find("getUser.do") != std::string::npos && r.params.find("orgid")->second == "2") askedUnit = true;
  }
  EXPECT_TRUE(askedUnit);
}

TEST_F(MemberTab, AUnitNameWithUrlCharactersOpensItsOwnPageWhole) {
  // A name the server may well hold; it may neither cut the page address
  // short nor make the unit's page take itself for the tab.
  const std::string name = "质量&安全=100%部";
  // Set before the tab opens, since the tab asks for its units on opening. This is the only unit
  // in the answer and therefore the last row.
  server_.setFixture("m/getSubOrgs.do", {{"status", 0}, {"msg", "ok"},
                                         {"data", {{{"orgCode", "org-2"}, {"orgID", "2"}, {"shortName", name}}}}});
  auto* page = openTab();
  ASSERT_NE(page, nullptr);
  const auto shown = rows(*page);
  ASSERT_EQ(shown.back(), "[" + name + "]");
  auto* unit = openUnitRow(*page, static_cast<int>(shown.size()) - 1);
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(unit->isSubUnitPage());
  EXPECT_EQ(unit->params().at("shortName"), name);
  auto* title = dynamic_cast<platform::ui::Label*>(unit->navigationItem().titleView.get());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, name);
  EXPECT_EQ(unit->rightBtn, nullptr);
  // The unit's code travels with the name, so it would be lost or changed too if the name broke
  // the address.
  EXPECT_EQ(unit->params().at("orgCode"), "org-2");
  EXPECT_EQ(rows(*unit).front(), "赵六") << "the unit's own people";
}

TEST_F(MemberTab, TheAccountButtonIsOnTheModulesBarOnlyWhileTheMemberTabShows) {
  office::installTaskPages();
  auto* module = open<TaskTabViewController>("vivuruza://TaskTabViewController");
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(module->childPages().size(), 4u);
  // The member page is the last of the module's four pages, hence index 3 here and in the
  // selections below.
  auto* members = dynamic_cast<MemberViewController*>(module->childPages()[3].get());
  ASSERT_NE(members, nullptr);
  // Reads the module's navigation item and not the member page's own, because the module's is the
  // one on the bar. No button gives an empty string.
  auto shownRight = [&]() -> std::string {
    auto item = module->navigationItem().rightBarButtonItem();
    return item ? item->displayTitle() : "";
  };
  // The tab bar's own selection, as a tab button's tap makes it.
  auto selectTab = [&](uint32_t index) {
    // Setting the index alone does not go through the module's handler, so the handler is called
    // with the matching page right after it.
    module->tabBar->setSelectedIndex(index);
    module->zr_tabBarControllerDidSelectViewControllerAtIndex(*module->tabBar, *module->childPages()[index], index);
    settle();
  };
  selectTab(3);
  ASSERT_TRUE(answered());
  settle();
  EXPECT_EQ(shownRight(), "切换帐户");
  EXPECT_NE(screenText().find("切换帐户"), std::string::npos);
  selectTab(1);
  // Only the account button is ruled out; the other tab may have a button of its own.
  EXPECT_NE(shownRight(), "切换帐户") << "another tab shows";
  // Coming back must put the button up again, not just the first time the tab is selected.
  selectTab(3);
  EXPECT_EQ(shownRight(), "切换帐户");
}

TEST_F(MemberTab, TheAccountButtonIsAWhiteTextButtonThatGreysWhilePressed) {
  auto* page = openTab();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->accountButton, nullptr);
  // The bar item wraps this very button, so the look checked below is the look on the bar.
  ASSERT_EQ(page->rightBtn->customView, page->accountButton);
  const auto& b = *page->accountButton;
  EXPECT_EQ(b.frame(), platform::ui::Rect(230, 13, 80, 20));
  EXPECT_EQ(b.titleForState(platform::ui::kStateNormal), "切换帐户");
  EXPECT_EQ(b.titleLabel().font.pointSize, 15);
  EXPECT_EQ(b.titleColorForState(platform::ui::kStateNormal), platform::ui::Color::white());
  EXPECT_EQ(b.titleColorForState(platform::ui::kStateHighlighted), platform::ui::Color::lightGray());
}

TEST(MemberRow, DividersAreHairlinesFromSystemSevenAndAPointBefore) {
  // The device object is shared by the whole process, so its version is kept here and put back at
  // the end; later tests would otherwise run as 8.4.
  auto& device = platform::ui::Device::current();
  const std::string kept = device.systemVersion;
  struct Case {
    const char* version;
    double width;
  };
  // The boundary itself is in the table: 7.0 already has the half-point line, 6.1.3 the full
  // point.
  for (const Case& c : {Case{"6.1.3", 1}, Case{"7.0", 0.5}, Case{"8.4", 0.5}}) {
    SCOPED_TRACE(c.version);
    device.systemVersion = c.version;
    // Built after the version is set, and anew for each case, because the widths are read straight
    // after construction.
    UserInfoCell cell("cellIndentify1");
    EXPECT_EQ(cell.leftLineView->frame().size.width, c.width);
    EXPECT_EQ(cell.rightLineView->frame().size.width, c.width);
  }
  device.systemVersion = kept;
}

TEST_F(MemberTab, LogOutQuestionLeavesTheUserOnThePage) {
  auto* page = openTab();
  ASSERT_NE(page, nullptr);
  // The press below goes to the page's own item, so that item must first be shown to be the one on
  // the bar.
  ASSERT_EQ(page->navigationItem().rightBarButtonItem(), page->rightBtn);
  ASSERT_TRUE(page->rightBtn->press());
  auto alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message, "注销本帐户?\n");
  // Answering with the button at index 1 must keep the user logged in: the same page stays on top
  // and the login name is unchanged.
  ASSERT_TRUE(alert->tapButtonAtIndex(1));
  settle();
  EXPECT_EQ(nav_->topViewController(), page);
  EXPECT_EQ(account().loginName.value_or(""), "zhangsan");
}

TEST_F(MemberTab, SearchHighlightsTheSearchedTextInEachName) {
  auto* page = openTab();
  ASSERT_NE(page, nullptr);
  auto& search = *page->searchViewController;
  ASSERT_TRUE(tap(page->searchBar->textField()));
  settle();
  // The search layer is visible before anything is searched, but its result table stays hidden
  // until results are in.
  EXPECT_FALSE(search.view()->hidden) << "typing dims the list";
  EXPECT_TRUE(search.tableView->hidden);
  ASSERT_NE(page->refreshLoadMoreView, nullptr);
  EXPECT_TRUE(page->refreshLoadMoreView->hidden) << "no pull-to-refresh under the search";
  // With the navigation bar gone, the search bar stays below the status bar.
  EXPECT_GE(page->searchBar->convertRectToView(page->searchBar->bounds(), nullptr).minY(),
            platform::ui::Screen::kStatusBarHeightPoints);
  // Both the search layer and the list must start at or below the search bar's lower edge. The
  // edges are compared in window coordinates, since the views need not share a superview.
  for (platform::ui::View* below : {search.view().get(), static_cast<platform::ui::View*>(page->tableView.get())}) {
    EXPECT_GE(below->convertRectToView(below->bounds(), nullptr).minY(),
              page->searchBar->convertRectToView(page->searchBar->bounds(), nullptr).maxY());
  }
  page->searchBar->type("李");
  // A touch on the dim layer closes the search and clears the bar.
  ASSERT_TRUE(tap(*search.dimButton));
  settle();
  EXPECT_TRUE(search.view()->hidden);
  EXPECT_EQ(page->searchBar->text(), "");

  ASSERT_TRUE(tap(page->searchBar->textField()));
  settle();
  page->searchBar->type("张三");
  page->searchBar->pressSearch();
  ASSERT_TRUE(answered());
  settle();
  EXPECT_FALSE(search.tableView->hidden);
  EXPECT_EQ(search.keyWord, "张三");
  // The last search the server received (the head pictures come after it).
  portalserver::RecordedRequest asked;
  // Later matches overwrite earlier ones, so the tab's own request for people is replaced by the
  // search's.
  for (const auto& r : server_.requests()) {
    if (r.path.find("getUser.do") != std::string::npos) asked = r;
  }
  // Both parameters must be present before the lookups below, which use the found entry without a
  // check.
  ASSERT_TRUE(asked.params.count("username") && asked.params.count("pagesize"));
  EXPECT_EQ(asked.params.find("username")->second, "张三");
  EXPECT_EQ(asked.params.find("pagesize")->second, "50");
  ASSERT_EQ(search.tableView->numberOfRowsInSection(0), 2);

  auto first = std::dynamic_pointer_cast<UserInfoCell>(search.tableViewCellForRowAtIndexPath(*search.tableView, {0, 0}));
  auto second = std::dynamic_pointer_cast<UserInfoCell>(search.tableViewCellForRowAtIndexPath(*search.tableView, {0, 1}));
  ASSERT_TRUE(first && second);
  // The whole name matches here, so the part after the match is an empty black piece and is still
  // written.
  EXPECT_EQ(first->userNameRTLabel->text(), "<font size=17 color='#4F70A1'>张三</font><font  size=17 color=black></font>");
  EXPECT_EQ(second->userNameRTLabel->text(), "<font size=17 color='#4F70A1'>张三</font><font  size=17 color=black>丰</font>");
  // The search shows the unfinished count itself as under way.
  EXPECT_EQ(first->underwayLabel->text, "5");
  EXPECT_EQ(platform::ui::imageURLOf(*first->userImg),
            QZUtils::getUserIconUrlWithRtxName(office::rowText(*search.provider->allDatas[0], "username")));

  page->searchBar->pressCancel();
  settle();
  EXPECT_TRUE(search.view()->hidden);
  EXPECT_EQ(page->searchBar->text(), "");
  // Cancelling also gives the list its pull-to-refresh back, which was hidden when the search
  // began.
  EXPECT_FALSE(page->refreshLoadMoreView->hidden);
}

TEST_F(MemberTab, ANameMatchedInTheMiddleHighlightsOnlyItsFirstOccurrence) {
  // A match at the start has no piece before it, and the second "王" stays in the black rest. The
  // markup is compared exactly, including the two spaces in the last tag, which has only one when
  // the match is in the middle.
  EXPECT_EQ(QZRTLabel::getAttributedStringWithStrKeyWord("王小王", "王"),
            "<font size=17 color='#4F70A1'>王</font><font  size=17 color=black>小王</font>");
  EXPECT_EQ(QZRTLabel::getAttributedStringWithStrKeyWord("李小王王", "王"),
            "<font size=17 color=black>李小</font><font size=17 color='#4F70A1'>王</font><font size=17 color=black>王</font>");
  // A name without the searched text comes back as it is, with no markup at all.
  EXPECT_EQ(QZRTLabel::getAttributedStringWithStrKeyWord("赵六", "王"), "赵六");
}

}  // namespace

namespace {

TEST_F(MemberTab, SearchResultsEndAtTheKeyboardAndReachTheBottomOnceItHides) {
  nlohmann::json people = nlohmann::json::array();
  // Twelve numbered people make a list in which the last name, "张三11", occurs only once and is not
  // the beginning of another.
  for (int i = 0; i < 12; ++i) {
    people.push_back({{"username", "zs" + std::to_string(i)}, {"employeeName", "张三" + std::to_string(i)},
                      {"all", 1}, {"unfinish", 1}, {"over", 0}, {"overdue", 0}});
  }
  // The list of people is under "Data" with a capital letter, unlike the "data" of the sub-units
  // answer.
  server_.setFixture("m/getUser.do", {{"status", 0}, {"msg", "ok"}, {"Data", people}});
  auto* page = openTab();
  ASSERT_NE(page, nullptr);
  auto& search = *page->searchViewController;
  ASSERT_TRUE(tap(page->searchBar->textField()));
  settle();
  ASSERT_TRUE(platform::ui::Keyboard::shared().isVisible());
  page->searchBar->type("张三");
  page->searchBar->pressSearch();
  ASSERT_TRUE(answered());
  settle();
  ASSERT_EQ(search.tableView->numberOfRowsInSection(0), 12);
  // Works out the table's lower edge in window coordinates anew on each call, so it can be
  // compared before and after the keyboard hides.
  auto bottomOnScreen = [&] {
    const auto r = search.tableView->convertRectToView(search.tableView->bounds(), nullptr);
    return r.maxY();
  };
  // The last result can be scrolled above the keyboard.
  EXPECT_LE(bottomOnScreen(), platform::ui::Keyboard::shownFrame().minY() + 0.5);
  search.tableView->scrollToRowAtIndexPath({0, 11}, platform::ui::TableViewScrollPosition::Bottom, false);
  settle();
  EXPECT_NE(screenText().find("张三11"), std::string::npos);

  // Giving up the text field hides the keyboard but leaves the search open, so the same result
  // table is measured again.
  page->searchBar->textField().resignFirstResponder();
  settle();
  ASSERT_FALSE(platform::ui::Keyboard::shared().isVisible());
  // The table must grow back well past the keyboard's former top edge, by more than 100 points,
  // and not keep its shortened height.
  EXPECT_GT(bottomOnScreen(), platform::ui::Keyboard::shownFrame().minY() + 100) << "no gap where the keyboard was";
}

}  // namespace
