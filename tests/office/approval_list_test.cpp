// The approval list against the test portal: the to-do and done lists under
// their strip, paging by twenty, the to-do badge following the server's
// count, read marks on a tap, and an item's link opening through the
// policy (its page in the page host).
#include "shell/office_oa_aprove_list_cell.h"
#include "office/office_oa_aprove_view_controller.h"
#include "office_fixture.h"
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

TEST_F(ApprovalList, ATapMarksTheItemReadAndOpensItsPageThroughThePolicy) {
  server_.setFixture("oaapprovelist.html",
                     {{"status", 0}, {"count", 2}, {"data", {approval(1, 0, page("/web/approvals.html")),
                                                             approval(2, 0, "http://far.example/a.html", "0")}}});
  auto* p = openList();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->tableView->numberOfRowsInSection(0), 2);
  auto first = cellAt(*p, 0);
  EXPECT_EQ(first->isReadApproveImageView->image->name, "cell_office_unread");
  EXPECT_TRUE(first->labelAllowMobile->hidden);
  EXPECT_FALSE(cellAt(*p, 1)->labelAllowMobile->hidden);  // cannot be handled on the phone

  ASSERT_TRUE(tap(*p->tableView->cellForRowAtIndexPath({0, 0})));
  auto* opened = dynamic_cast<SDKViewController*>(host_->topViewController());
  ASSERT_TRUE(opened && opened != p);
  EXPECT_TRUE(shell::isPageOfClass(*opened, "HybridRootViewController"));
  host_->popToViewController(p, false);
  EXPECT_EQ(cellAt(*p, 0)->isReadApproveImageView->image->name, "cell_office_read");
  EXPECT_EQ(p->oaApproveListUnDoneProvider->allDatas[0]->valueForKey("isread"), 1);

  // A link to a host the policy does not know is marked read and opens nothing.
  ASSERT_TRUE(tap(*p->tableView->cellForRowAtIndexPath({0, 1})));
  EXPECT_EQ(host_->topViewController(), p);
  EXPECT_TRUE(platform::ui::Application::shared().openedURLs().empty());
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
