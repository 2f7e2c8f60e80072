// The address-book search: from the browser's field to the search screen,
// its pages of 20 behind the footer button, new searches and failures.
#include <gtest/gtest.h>

#include "office/addressbook/address_book_fixture.h"
#include "office/addressbook/a_book_detail_view_controller.h"
#include "office/addressbook/a_book_search_view_controller.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"

namespace abooktest {
namespace {

class ABookSearchTest : public AddressBookFixture {
 protected:
  // Searches from the browser's field; the search screen it opens, if any.
  std::shared_ptr<ABookSearchViewController> searchFromBrowser(ABookViewController& page, const std::string& key) {
    EXPECT_TRUE(tap(*page.aBookSearchBar));
    EXPECT_TRUE(type(key));
    EXPECT_TRUE(pressReturn());
    EXPECT_TRUE(waitFor([&] { return !page.progress()->isShown(); }));
    return std::dynamic_pointer_cast<ABookSearchViewController>(navigation().viewControllers().back());
  }
  std::string footerTitle(ABookSearchViewController& s) {
    auto* b = s.footerButton();
    return b ? b->currentTitle() : "(none)";
  }
  // Taps the footer and waits for the page to settle.
  void tapMore(ABookSearchViewController& s) {
    auto* b = s.footerButton();
    ASSERT_NE(b, nullptr);
    // Scrolled to the end of the list, where the footer shows.
    auto& t = *s.listTable;
    t.setContentOffset(platform::ui::Point{0, std::max(0.0, t.contentSize().height - t.bounds().height())});
    settle();
    if (!tap(*b)) return;
    EXPECT_TRUE(waitFor([&] { return !s.isLoadMore; }));
  }
  void leave(std::shared_ptr<ABookViewController>& root, std::shared_ptr<ABookSearchViewController>& s) {
    s.reset();
    root.reset();
    while (navigation().viewControllers().size() > 1) navigation().popViewControllerAnimated(false);
    settle();
  }
};

// The back picture in the bar of every page the address book pushes itself
// (a level, the search screen, a contact card) takes the person back one
// page, as the opener's back action.
TEST_F(ABookSearchTest, TheBackPictureOfEveryPushedPageGoesBackOnePage) {
  auto root = openBrowser();
  auto back = [&](platform::ui::ViewController& page) {
    auto item = page.navigationItem().leftBarButtonItem();
    return item && item->press();
  };
  // A level.
  ASSERT_TRUE(tapRow(*root->listTable, {0, rowStarting(*root->listTable, "研发中心")}));
  ASSERT_TRUE(waitFor([&] { return navigation().viewControllers().size() == 3; }));
  ASSERT_TRUE(back(*top()));
  settle();
  EXPECT_EQ(top(), root.get());
  // The search screen, then a card opened from it.
  auto s = searchFromBrowser(*root, "测试员");
  ASSERT_TRUE(s);
  ASSERT_TRUE(tapRow(*s->listTable, {0, 0}));
  ASSERT_TRUE(waitFor([&] { return navigation().viewControllers().size() == 4; }));
  ASSERT_NE(dynamic_cast<ABookDetailViewController*>(top()), nullptr);
  ASSERT_TRUE(back(*top()));
  settle();
  EXPECT_EQ(top(), s.get());
  ASSERT_TRUE(back(*s));
  settle();
  EXPECT_EQ(top(), root.get());
  leave(root, s);
}

TEST_F(ABookSearchTest, FortyFiveMatchesGiveTwoMorePagesThenNone) {
  auto root = openBrowser();
  auto s = searchFromBrowser(*root, "测试员");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->title(), "搜索");
  EXPECT_EQ(s->searchBar->barTintColor, platform::ui::Color::rgb255(244, 246, 249));
  EXPECT_EQ(root->aBookSearchBar->text(), "") << "the browser's field is emptied";
  EXPECT_EQ(s->listTable->numberOfRowsInSection(0), 20);
  EXPECT_EQ(rowText(*s->listTable, {0, 0}), "测试员01 (tester01) | 测试工程师");
  EXPECT_EQ(footerTitle(*s), "更多");
  tapMore(*s);
  EXPECT_EQ(s->listTable->numberOfRowsInSection(0), 40);
  EXPECT_EQ(footerTitle(*s), "更多");
  tapMore(*s);
  EXPECT_EQ(s->listTable->numberOfRowsInSection(0), 45);
  EXPECT_EQ(rowText(*s->listTable, {0, 44}), "测试员45 (tester45) | 测试工程师");
  EXPECT_EQ(footerTitle(*s), "没有更多");
  const size_t asked = server.requests().size();
  tapMore(*s);  // ignored: the footer takes no taps now
  EXPECT_EQ(server.requests().size(), asked);
  EXPECT_EQ(server.requests().back().params.find("pageNum")->second, "3");
  leave(root, s);
}

TEST_F(ABookSearchTest, FooterFollowsTheCountAndThePagesThatCame) {
  struct Case {
    int count;
    std::vector<int> pages;  // rows of page 1, 2 ...
    std::vector<std::string> footers;  // after page 1, 2 ...
  };
  const std::vector<Case> cases = {
      {20, {20}, {"(none)"}},
      {40, {20, 20}, {"更多", "没有更多"}},
      {45, {20, 0}, {"更多", "没有更多"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    auto answers = nlohmann::json::object();
    for (size_t p = 0; p < c.pages.size(); ++p) {
      nlohmann::json contacts = nlohmann::json::array();
      for (int i = 0; i < c.pages[p]; ++i) {
        contacts.push_back({{"employeeID", std::to_string(p * 100 + i)}, {"employeeName", "某人"},
                            {"userName", "someone"}, {"jobName", nullptr}});
      }
      answers[std::to_string(p + 1)] = {{"contacts", contacts}, {"count", std::to_string(c.count)}};
    }
    server.setFixture("getContacts.html", {{"$pages", {{"param", "pageNum"}, {"answers", answers}}}});
    auto root = openBrowser();
    auto s = searchFromBrowser(*root, "某人");
    ASSERT_TRUE(s);
    EXPECT_EQ(footerTitle(*s), c.footers[0]);
    for (size_t p = 1; p < c.pages.size(); ++p) {
      tapMore(*s);
      EXPECT_EQ(footerTitle(*s), c.footers[p]);
    }
    EXPECT_EQ(rowText(*s->listTable, {0, 0}), "某人 (someone)") << "a null job reads as empty";
    leave(root, s);
  }
}

TEST_F(ABookSearchTest, AFailedNextPageStepsBackAndOffersThePageAgain) {
  auto root = openBrowser();
  auto s = searchFromBrowser(*root, "测试员");
  ASSERT_TRUE(s);
  server.setBehavior("getContacts.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  tapMore(*s);
  ASSERT_TRUE(waitFor([&] { return lastWarning() == "网络故障！"; }));
  EXPECT_EQ(footerTitle(*s), "更多");
  EXPECT_EQ(s->pageNum, 1u);
  EXPECT_FALSE(s->progress()->isShown());
  server.clearBehaviors();
  tapMore(*s);
  EXPECT_EQ(server.requests().back().params.find("pageNum")->second, "2");
  EXPECT_EQ(s->listTable->numberOfRowsInSection(0), 40);
  leave(root, s);
}

TEST_F(ABookSearchTest, ANewSearchReplacesTheListAndOneWithoutMatchesKeepsIt) {
  auto root = openBrowser();
  auto s = searchFromBrowser(*root, "测试员");
  ASSERT_TRUE(s);
  tapMore(*s);
  ASSERT_EQ(s->listTable->numberOfRowsInSection(0), 40);
  // No match: the rows stay and the screen says so.
  ASSERT_TRUE(tap(*s->searchBar));
  ASSERT_TRUE(type("x"));  // "测试员x" matches nobody
  ASSERT_TRUE(pressReturn());
  ASSERT_TRUE(waitFor([&] { return lastWarning() == "通讯录中无此数据！"; }));
  EXPECT_EQ(s->listTable->numberOfRowsInSection(0), 40);
  // A new search starts again from page 1.
  ASSERT_TRUE(tap(*s->searchBar));
  s->searchBar->textField().clearText();
  ASSERT_TRUE(type("wang"));
  ASSERT_TRUE(pressReturn());
  ASSERT_TRUE(waitFor([&] { return s->listTable->numberOfRowsInSection(0) == 1; }));
  EXPECT_EQ(s->pageNum, 1u);
  EXPECT_EQ(rowText(*s->listTable, {0, 0}), "王芳 (wangfang) | 软件工程师");
  EXPECT_EQ(footerTitle(*s), "(none)");
  EXPECT_EQ(s->listTable->contentOffset().y, 0);
  leave(root, s);
}

TEST_F(ABookSearchTest, ABrowserSearchWithoutMatchesStaysOnTheBrowser) {
  auto root = openBrowser();
  auto s = searchFromBrowser(*root, "没有这个人");
  EXPECT_FALSE(s);
  EXPECT_EQ(top(), root.get());
  EXPECT_EQ(lastWarning(), "通讯录中无此数据！");
  leave(root, s);
}

}  // namespace
}  // namespace abooktest
