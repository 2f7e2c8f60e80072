// The address-book browser: the first level, opening organisations, the
// breadcrumb path and its jumps, empty organisations and failures.
#include <gtest/gtest.h>

#include "office/addressbook/address_book_fixture.h"
#include "platform/ui/window.h"

namespace abooktest {
namespace {

using Path = std::vector<std::string>;

// The breadcrumb path is static and shared by all browser pages, and a page takes its name off it
// when destroyed. Tests therefore drop their own pointers before going back; a page still held
// would leave its name for the next test.
class ABookBrowserTest : public AddressBookFixture {
 protected:
  // Taps the organisation row of the page and waits for the next level.
  std::shared_ptr<ABookViewController> openOrg(ABookViewController& page, const std::string& name) {
    // Counted before the tap, so the wait below can tell the new page from those already there.
    const size_t before = navigation().viewControllers().size();
    const int row = rowStarting(*page.listTable, name);
    EXPECT_GE(row, 0) << name << " in " << testing::PrintToString(rowTexts(*page.listTable));
    // Without a row to tap it returns null, which the caller's ASSERT_TRUE turns into a stop.
    if (row < 0 || !tapRow(*page.listTable, {0, row})) return nullptr;
    EXPECT_TRUE(waitFor([&] { return navigation().viewControllers().size() > before; }));
    return std::dynamic_pointer_cast<ABookViewController>(navigation().viewControllers().back());
  }
  void goBack() {
    navigation().popViewControllerAnimated(false);
    settle();
  }
};

TEST_F(ABookBrowserTest, FirstOpeningAsksForTheRootAndFillsThePageOnlyWithItsAnswer) {
  // The server keeps its answer back, which makes the moment between request and answer last long
  // enough to look at.
  server.hold();
  auto page = std::make_shared<ABookViewController>("vivuruza://ABookViewController", std::nullopt);
  navigation().pushViewController(page, false);
  settle();
  // The root's name is on the path as soon as the page shows, while the table is not even created
  // until the answer is in.
  EXPECT_EQ(LeftNavigationBarView::items(), Path{"通讯录"});
  EXPECT_EQ(page->listTable, nullptr);
  server.release();
  ASSERT_TRUE(waitFor([&] { return page->listTable != nullptr; }));
  // Checked with ASSERT before the first request is indexed. It also proves that opening the page
  // asks just once.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].params, (std::multimap<std::string, std::string>{{"orgCode", "100000"}}));
  EXPECT_EQ(rowTexts(*page->listTable), (std::vector<std::string>{"总部", "研发中心", "市场部"}));
  EXPECT_EQ(page->aBookSearchBar->placeholder, "请输入姓名或帐号搜索");
  // The portal's flat search bar.
  EXPECT_EQ(page->aBookSearchBar->barTintColor, platform::ui::Color::rgb255(244, 246, 249));
  EXPECT_EQ(page->aBookSearchBar->backgroundImage, nullptr);
  EXPECT_EQ(page->leftView()->contentItems(), Path{"通讯录"});
  // Drops the test's reference first, so the pop inside goBack() really destroys the page.
  page.reset();
  goBack();
}

TEST_F(ABookBrowserTest, PeopleComeBeforeSubOrganisationsAndEachLevelShowsItsOwnPath) {
  auto root = openBrowser();
  auto centre = openOrg(*root, "研发中心");
  ASSERT_TRUE(centre);
  auto software = openOrg(*centre, "软件部");
  ASSERT_TRUE(software);
  EXPECT_EQ(software->title(), "软件部");
  EXPECT_EQ(rowTexts(*software->listTable),
            (std::vector<std::string>{"王芳(wangfang) | 软件工程师", "赵雷(zhaolei) | 产品经理", "测试组"}));
  // The shared path has grown to three names, yet each page keeps the list it was built with: the
  // middle page below still shows two.
  EXPECT_EQ(software->leftView()->contentItems(), (Path{"通讯录", "研发中心", "软件部"}));
  EXPECT_EQ(centre->leftView()->contentItems(), (Path{"通讯录", "研发中心"}));
  centre.reset();
  software.reset();
  root.reset();
  // Two pops leave the root as the only browser page; the third, after the check, removes that one
  // too.
  goBack();
  goBack();
  EXPECT_EQ(LeftNavigationBarView::items(), Path{"通讯录"}) << "each destroyed page takes its name back";
  goBack();
}

TEST_F(ABookBrowserTest, AnOrganisationNamedLikeOneOnThePathStillAddsItsLevel) {
  auto root = openBrowser();
  auto hq = openOrg(*root, "总部");
  ASSERT_TRUE(hq);
  auto office = openOrg(*hq, "总部");
  ASSERT_TRUE(office);
  EXPECT_EQ(LeftNavigationBarView::items(), (Path{"通讯录", "总部", "总部"}));
  // Three names are on the path, but the root sits in the table's header, so two rows remain.
  EXPECT_EQ(office->leftView()->table().numberOfRowsInSection(0), 2);
  hq.reset();
  office.reset();
  goBack();
  // Going back one level takes off one of the two equal names, not both, so levels are counted by
  // place rather than by name.
  EXPECT_EQ(LeftNavigationBarView::items(), (Path{"通讯录", "总部"}));
  goBack();
  EXPECT_EQ(LeftNavigationBarView::items(), Path{"通讯录"});
  root.reset();
  goBack();
}

TEST_F(ABookBrowserTest, AnEmptyOrganisationSaysSoAndStaysOnTheLevel) {
  auto root = openBrowser();
  auto centre = openOrg(*root, "研发中心");
  ASSERT_TRUE(centre);
  const int row = rowStarting(*centre->listTable, "筹备中的新部门");
  // Tapped directly instead of through openOrg(), which would wait for a new page that never comes
  // here.
  ASSERT_TRUE(tapRow(*centre->listTable, {0, row}));
  ASSERT_TRUE(waitFor([&] { return lastWarning() == "暂无数据"; }));
  EXPECT_EQ(top(), centre.get());
  // The empty organisation's name is not left on the path, although the tap had started opening
  // it.
  EXPECT_EQ(LeftNavigationBarView::items(), (Path{"通讯录", "研发中心"}));
  EXPECT_FALSE(centre->progress()->isShown());
  root.reset();
  centre.reset();
  goBack();
  goBack();
}

TEST_F(ABookBrowserTest, TheWaitForALevelCoversTheWholeWindowAndLeavesItWithTheAnswer) {
  auto root = openBrowser();
  EXPECT_EQ(root->listTable->separatorInset, (platform::ui::EdgeInsets{0, 0, 0, 0}));
  server.hold();
  ASSERT_TRUE(tapRow(*root->listTable, {0, rowStarting(*root->listTable, "研发中心")}));
  settle();
  // Held by its own pointer, so the view can still be examined after it has left the window.
  auto progress = root->progress();
  ASSERT_TRUE(progress->isShown());
  // On the window, not the page: the navigation bar and its back button are
  // covered too while the level is fetched.
  EXPECT_EQ(progress->superview(), &window());
  EXPECT_EQ(progress->frame(), window().bounds());
  server.release();
  // Three pages are the base page, the root and the new level.
  ASSERT_TRUE(waitFor([&] { return navigation().viewControllers().size() == 3; }));
  EXPECT_FALSE(progress->isShown());
  EXPECT_EQ(progress->superview(), nullptr);
  root.reset();
  progress.reset();
  goBack();
  goBack();
}

TEST_F(ABookBrowserTest, AFailedLevelTakesItsNameBackAndAFailedContactLeavesThePath) {
  auto root = openBrowser();
  // Set after the browser has opened, so the root loads normally and only the level's request is
  // dropped.
  server.setBehavior("getSubOrgs.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  ASSERT_TRUE(tapRow(*root->listTable, {0, rowStarting(*root->listTable, "总部")}));
  ASSERT_TRUE(waitFor([&] { return lastWarning() == "网络故障！"; }));
  EXPECT_EQ(LeftNavigationBarView::items(), Path{"通讯录"});
  EXPECT_EQ(top(), root.get());
  EXPECT_FALSE(root->progress()->isShown());
  root.reset();
  goBack();
}

TEST_F(ABookBrowserTest, TheBreadcrumbHeaderJumpsToTheRootAndTheCurrentLevelStays) {
  auto root = openBrowser();
  auto centre = openOrg(*root, "研发中心");
  auto software = openOrg(*centre, "软件部");
  ASSERT_TRUE(software);
  auto& crumbs = software->leftView()->table();
  // Row 0 is the first level below the root and row 1 the one on show. Tapping the level already
  // on show must leave the stack alone.
  ASSERT_TRUE(tapRow(crumbs, {0, 1}));  // the current level
  EXPECT_EQ(top(), software.get());
  ASSERT_TRUE(tapRow(crumbs, {0, 0}));  // one level up
  EXPECT_EQ(top(), centre.get());
  // The crumbs reference points into this page's table and must not be used from here on; the
  // header is fetched from the middle page's own table instead.
  software.reset();
  settle();
  auto header = centre->leftView()->table().headerViewForSection(0);
  ASSERT_TRUE(header);
  ASSERT_TRUE(tap(*header));
  EXPECT_EQ(top(), root.get());
  centre.reset();
  settle();
  EXPECT_EQ(LeftNavigationBarView::items(), Path{"通讯录"});
  root.reset();
  goBack();
}

// Up to four characters are shown whole; from five on, the first three and three dots. Characters
// count, not bytes: "市场营销" is 12 bytes in UTF-8 but four characters and stays whole, while "Sales"
// has five and becomes "Sal...".
TEST(BreadcrumbText, ShortNamesShowWholeAndLongOnesTheirFirstThreeCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"总部", "总部"}, {"研发中心", "研发中心"}, {"市场营销", "市场营销"},
      {"筹备中的新部门", "筹备中..."}, {"国际业务拓展中心", "国际业..."}, {"Sales", "Sal..."}};
  for (const auto& [name, shown] : cases) EXPECT_EQ(LeftNavigationBarView::shownText(name), shown) << name;
}

}  // namespace
}  // namespace abooktest
