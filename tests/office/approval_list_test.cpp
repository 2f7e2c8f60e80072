// The approval list against the test portal: the to-do and done lists under
// their strip, paging by twenty, the to-do badge following the server's
// count, read marks on a tap, and an item's link opening (a web page of
// any host in the page host, an unsafe link refused on the screen).
#include "shell/office_oa_aprove_list_cell.h"
#include "office/office_oa_aprove_view_controller.h"
#include "office_fixture.h"
#include "shell/module_button.h"
#include "shell/office_data_manager.h"

namespace {

using officetest::OfficeFixture;

nlohmann::json approval(int i, int read, const std::string& url, const std::string& allow = "1") {
  return {{"taskid", "t" + std::to_string(i)}, {"type", 1}, {"title", "申请 " + std::to_string(i)},
          {"isread", read}, {"allowmobile", allow}, {"datetime", 1767225600000.0 - i * 60000.0},
          {"initiator", "李四"}, {"url", url}};
}

class ApprovalList : public OfficeFixture {
 protected:
  std::string page(const std::string& path) const { return server_.baseUrl() + path; }
  // Serves a to-do list of n rows in pages of twenty, with the count.
  void serveToDo(int n, int count) {
    nlohmann::json answers = nlohmann::json::object();
    for (int start = 1; start <= n; start += 20) {
      nlohmann::json rows = nlohmann::json::array();
      for (int i = start; i < std::min(n + 1, start + 20); ++i) rows.push_back(approval(i, 0, page("/web/approvals.html")));
      answers[std::to_string(start)] = {{"status", 0}, {"count", count}, {"appcode", " oa "}, {"data", rows}};
    }
    server_.setFixture("oaapprovelist.html",
                       {{"$pages", {{"param", "start"}, {"answers", answers},
                                    {"default", {{"status", 0}, {"count", count}, {"data", nlohmann::json::array()}}}}}});
  }
  OfficeOAAproveViewController* openList() {
    auto* p = open<OfficeOAAproveViewController>("vivuruza://OfficeOAAproveViewController");
    if (p && p->oaApproveListUnDoneProvider) p->oaApproveListUnDoneProvider->refresh();
    EXPECT_TRUE(answered());
    return p;
  }
  std::shared_ptr<OfficeOAAproveListCell> cellAt(OfficeOAAproveViewController& p, int row) {
    return std::dynamic_pointer_cast<OfficeOAAproveListCell>(p.tableViewCellForRowAtIndexPath(*p.tableView, {0, row}));
  }
};

TEST_F(ApprovalList, PagesOfTwentyFollowTheRowsHeldAndTheBadgeTheCount) {
  serveToDo(25, 25);
  auto* p = openList();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tableView->numberOfRowsInSection(0), 20);
  EXPECT_EQ(OfficeDataManager::sharedInstance().oaNumber(), 25);
  EXPECT_EQ(p->segmentContorller->selectedIndex(), 0);
  p->loadMoreViewStartLoad(*p->refreshView);
  ASSERT_TRUE(answered());
  EXPECT_EQ(p->tableView->numberOfRowsInSection(0), 25);
  const auto asked = requestsTo("oaapprovelist.html");
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(param(asked.back(), "start"), "21");
  EXPECT_EQ(param(asked.back(), "num"), "20");
  EXPECT_EQ(param(asked.back(), "type"), "1");
  EXPECT_EQ(param(asked.back(), "employeeid"), "10001");
  // A later answer's count moves the badge while the list is shown.
  serveToDo(3, 3);
  p->oaApproveListUnDoneProvider->refresh();
  ASSERT_TRUE(answered());
  EXPECT_EQ(OfficeDataManager::sharedInstance().oaNumber(), 3);
  EXPECT_EQ(p->tableView->numberOfRowsInSection(0), 3);
}

TEST_F(ApprovalList, ATapMarksTheItemReadAndOpensItsPage) {
  server_.setFixture("oaapprovelist.html",
                     {{"status", 0}, {"count", 3}, {"data", {approval(1, 0, page("/web/approvals.html")),
                                                             approval(2, 0, "http://localhost:1/a.html", "0"),
                                                             approval(3, 0, "file:///etc/passwd")}}});
  auto* p = openList();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->tableView->numberOfRowsInSection(0), 3);
  auto first = cellAt(*p, 0);
  EXPECT_EQ(first->isReadApproveImageView->image->name, "cell_office_unread");
  EXPECT_TRUE(first->labelAllowMobile->hidden);
  EXPECT_FALSE(cellAt(*p, 1)->labelAllowMobile->hidden);  // cannot be handled on the phone

  // The portal's own page and a page of another host both open in the page host.
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    ASSERT_TRUE(tap(*p->tableView->cellForRowAtIndexPath({0, row})));
    auto* opened = dynamic_cast<SDKViewController*>(host_->topViewController());
    ASSERT_TRUE(opened && opened != p);
    EXPECT_TRUE(shell::isPageOfClass(*opened, "HybridRootViewController"));
    EXPECT_EQ(opened->url(), shell::textValue(*p->oaApproveListUnDoneProvider->allDatas[static_cast<size_t>(row)], "url"));
    host_->popToViewController(p, false);
    EXPECT_EQ(cellAt(*p, row)->isReadApproveImageView->image->name, "cell_office_read");
    EXPECT_EQ(p->oaApproveListUnDoneProvider->allDatas[static_cast<size_t>(row)]->valueForKey("isread"), 1);
  }

  // A link that may not be opened is marked read, opens nothing and says so.
  ASSERT_TRUE(tap(*p->tableView->cellForRowAtIndexPath({0, 2})));
  EXPECT_EQ(host_->topViewController(), p);
  EXPECT_TRUE(platform::ui::Application::shared().openedURLs().empty());
  EXPECT_EQ(lastWarning(), "无法打开该链接");
  EXPECT_EQ(cellAt(*p, 2)->isReadApproveImageView->image->name, "cell_office_read");
}

TEST_F(ApprovalList, TheDoneListIsAskedWithItsOwnTypeAndKeepsTheToDoRows) {
  auto* p = openList();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->tableView->numberOfRowsInSection(0), 1);
  EXPECT_EQ(cellAt(*p, 0)->titleLabel->text, "请假申请");
  auto* doneTab = p->segmentContorller->viewWithTag(CYSegmentContoller::kButtonTagBase + 1);
  ASSERT_NE(doneTab, nullptr);
  ASSERT_TRUE(tap(*doneTab));
  ASSERT_TRUE(answered());
  EXPECT_TRUE(p->isDoneOATaskDatas);
  ASSERT_EQ(p->tableView->numberOfRowsInSection(0), 1);
  EXPECT_EQ(cellAt(*p, 0)->titleLabel->text, "出差申请");
  EXPECT_EQ(param(requestsTo("oaapprovelist.html").back(), "type"), "2");
  ASSERT_TRUE(tap(*p->segmentContorller->viewWithTag(CYSegmentContoller::kButtonTagBase)));
  EXPECT_FALSE(p->isDoneOATaskDatas);
  EXPECT_EQ(cellAt(*p, 0)->titleLabel->text, "请假申请");  // the cached rows at once
}

TEST_F(ApprovalList, AFailureKeepsTheRowsAndSaysWhy) {
  auto* p = openList();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->tableView->numberOfRowsInSection(0), 1);
  server_.setBehavior("oaapprovelist.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Json,
                                                                        {{"status", 1}, {"msg", "系统维护中"}}));
  p->oaApproveListUnDoneProvider->refresh();
  ASSERT_TRUE(answered());
  EXPECT_EQ(lastWarning(), "系统维护中");
  EXPECT_EQ(p->tableView->numberOfRowsInSection(0), 1);
}

}  // namespace
