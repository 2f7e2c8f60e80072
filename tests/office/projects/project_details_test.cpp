// Project details against the test portal: the header's type, risk,
// progress and counts, and the four task lists with their requests.
#include <gtest/gtest.h>

#include "Utils/qz_utils.h"
#include "office/projects/project_details_view_controller.h"
#include "office/projects/project_figures.h"
#include "project_screen_fixture.h"

namespace {

class ProjectDetails : public officetest::ProjectScreens {
 protected:
  ProjectDetailsViewController* openProject(const std::string& id, const std::string& name) {
    return open<ProjectDetailsViewController>("vivuruza://ProjectDetailsViewController?ID=" + id + "&TaskName=" + name);
  }
  std::vector<std::string> taskNames(ProjectDetailsViewController& page) {
    std::vector<std::string> out;
    for (int s = 0; s < page.tableView->numberOfSections(); ++s) {
      for (int r = 0; r < page.tableView->numberOfRowsInSection(s); ++r) {
        // The row as the table would show it, scrolled into view or not.
        auto cell = std::dynamic_pointer_cast<ProjectTaskCell>(
            page.tableViewCellForRowAtIndexPath(*page.tableView, {s, r}));
        out.push_back(cell ? cell->name->text : "?");
      }
    }
    return out;
  }
  const portalserver::RecordedRequest* lastTo(const std::string& suffix) {
    static portalserver::RecordedRequest kept;
    for (const auto& r : server_.requests()) {
      if (r.path.size() >= suffix.size() && r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0) kept = r;
    }
    return kept.path.empty() ? nullptr : &kept;
  }
};

TEST_F(ProjectDetails, HeaderShowsRiskProgressAndCounts) {
  struct Case {
    const char* id;
    const char* type;
    const char* risk;
    const char* percent;
    double bar;
    const char* total;
    const char* underway;
    const char* overdue;
    const char* start;
    const char* end;
  };
  const Case cases[] = {
      {"p1", "周期", "低", "44%", 0.44, "3", "2", "0", "2026-01-01", "2026-12-31"},
      {"p2", "周期", "高", "83%", 0.83, "5", "2", "2", "2026-03-01", "2026-07-01"},
      {"p3", "周期", "高", "100%", 1.0, "0", "0", "0", "2025-10-01", "2026-05-01"},  // no tasks, overdue
      {"p4", "新增", "低", "32%", 0.32, "2", "1", "0", "2026-05-01", "2026-09-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto* page = openProject(c.id, "项目");
    ASSERT_NE(page, nullptr);
    const auto& top = *page->topView;
    EXPECT_EQ(top.projectTypeLabel->text, c.type);
    EXPECT_EQ(top.riskGradeLabel->text, c.risk);
    EXPECT_EQ(top.riskGrade, std::string(c.risk) == "高" ? 1u : 0u);
    EXPECT_EQ(top.progressLabel->text, c.percent);
    EXPECT_NEAR(top.progressView->progress(), c.bar, 1e-9);
    EXPECT_EQ(top.progressView->progressTintColor, std::string(c.risk) == "高" ? office::riskRed() : office::progressGreen());
    EXPECT_EQ(top.taskTotalLabel->text, c.total);
    EXPECT_EQ(top.underwayLabel->text, c.underway);
    EXPECT_EQ(top.overdueLabel->text, c.overdue);
    EXPECT_EQ(top.overdueLabel->textColor, std::string(c.overdue) == "0" ? office::countGrey() : office::riskRed());
    EXPECT_EQ(top.startTimeLabel->text, c.start);
    EXPECT_EQ(top.endTimeLabel->text, c.end);
    nav_->popViewControllerAnimated(false);
    settle();
  }
}

TEST_F(ProjectDetails, UnderwayNeverShowsBelowZeroAndOtherTypesShowNoType) {
  server_.setFixture("m/projectDetails.do",
                     {{"status", 0}, {"completed", 0}, {"total", 3}, {"unfinished", 1}, {"overdue", 3},
                      {"systemtime", "1781000000000"},
                      {"info", {{"type", 4}, {"Createtime", "/Date(1772323200000)/"}, {"endtime", "1782835200000"}}}});
  auto* page = openProject("p9", "项目");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->topView->underwayLabel->text, "0");
  EXPECT_EQ(page->topView->underwayLabel->textColor, office::countGrey());
  EXPECT_EQ(page->topView->overdueLabel->text, "3");
  EXPECT_EQ(page->topView->projectTypeLabel->text, "");
}

TEST_F(ProjectDetails, FourTaskListsEachWithItsRequest) {
  auto* page = openProject("p2", "机房改造");
  ASSERT_NE(page, nullptr);
  // All tasks, grouped by due day, days ascending.
  const auto* all = lastTo("taskForAll.do");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->params.find("projectid")->second, "p2");
  EXPECT_EQ(all->params.find("pagenum")->second, "1");
  EXPECT_EQ(all->params.find("sort")->second, "1");
  std::vector<uint64_t> keys = page->taskAllKeys;
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.size(), 5u);
  EXPECT_EQ(taskNames(*page),
            (std::vector<std::string>{"现场勘查", "拆除旧机柜", "布线方案", "空调安装", "采购服务器", "验收"}));

  struct Segment {
    int index;
    const char* keyword;
    std::vector<std::string> tasks;
    const char* empty;
  };
  const Segment segments[] = {{1, "taskForCurrentWeek.do", {"采购服务器"}, "暂无到期任务!"},
                              {2, "taskForOverdue.do", {"拆除旧机柜", "布线方案"}, "暂无逾期任务!"},
                              {3, "taskForOver.do", {"现场勘查"}, "暂无已完成任务!"}};
  for (const auto& s : segments) {
    SCOPED_TRACE(s.keyword);
    ASSERT_TRUE(tap(*page->segmentBtn->buttons()[static_cast<size_t>(s.index)]));
    ASSERT_TRUE(answered());
    settle();
    EXPECT_EQ(page->projectTaskType, s.index + 1);
    const auto* asked = lastTo(s.keyword);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->params.find("pagesize")->second, "10");
    EXPECT_EQ(asked->params.count("sort"), 0u);
    EXPECT_EQ(taskNames(*page), s.tasks);
    EXPECT_EQ(page->emptyTitle(), s.empty);
  }
}

TEST_F(ProjectDetails, AProjectWithoutTasksShowsItsEmptyText) {
  auto* page = openProject("p1", "年度计划");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->tableView->numberOfSections(), 0);
  EXPECT_EQ(page->emptyTitle(), "暂无任务!");
  EXPECT_FALSE(page->emptyView()->hidden);
}

TEST(ProjectDayTitles, TodayTomorrowAndDates) {
  const uint64_t today = QZUtils::currentDayTimestamp();
  EXPECT_EQ(ProjectDetailsViewController::dayTitle(today), "今天");
  EXPECT_EQ(ProjectDetailsViewController::dayTitle(today + 86400000ULL), "明天");
  EXPECT_EQ(ProjectDetailsViewController::dayTitle(1782835200000ULL), "2026年07月01日");
}

}  // namespace
