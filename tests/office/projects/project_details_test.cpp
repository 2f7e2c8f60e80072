// Project details against the test portal: the header's type, risk,
// progress and counts, and the four task lists with their requests.
#include <gtest/gtest.h>

#include "Utils/qz_utils.h"
#include "office/projects/project_details_view_controller.h"
#include "office/projects/project_figures.h"
#include "office/tasks/new_task_view_controller.h"
#include "office/tasks/task_pages.h"
#include "project_screen_fixture.h"

namespace {

// Opens a project's details page against a test portal and compares what the page shows with the
// portal's answers. The tests on the ProjectDetails fixture open the page by URL, then read its
// views, tap its controls and look through the recorded requests. Data runs from a fixture answer
// through the page into labels and table cells, where the tests read it. A changed answer has to
// be set before the tap or page opening that asks for it. The two plain tests work without the
// portal: one restyles a single task cell, the other checks day titles.
class ProjectDetails : public officetest::ProjectScreens {
 protected:
  // The id and name go into the URL as given, without escaping, so pass names that hold no "&" or
  // "=".
  ProjectDetailsViewController* openProject(const std::string& id, const std::string& name) {
    return open<ProjectDetailsViewController>("vivuruza://ProjectDetailsViewController?ID=" + id + "&TaskName=" + name);
  }
  // Walks the sections in order and asks the page, as the table's data source, for each cell. A
  // cell of another type adds "?", so the result still has one entry per row and a comparison
  // shows where the odd row lies.
  std::vector<std::string> taskNames(ProjectDetailsViewController& page) {
    std::vector<std::string> out;
    for (int s = 0; s < page.tableView->numberOfSections(); ++s) {
      for (int r = 0; r < page.tableView->numberOfRowsInSection(s); ++r) {
        // The row as the table would show it, scrolled into view or not.
        auto cell = std::dynamic_pointer_cast<OneOfTaskCell>(
            page.tableViewCellForRowAtIndexPath(*page.tableView, {s, r}));
        out.push_back(cell ? cell->taskNameLabel->text : "?");
      }
    }
    return out;
  }
  // Scans the whole record and lets later matches overwrite earlier ones, so the newest matching
  // request wins. The pointer leads to one static copy shared by all calls: finish reading it
  // before calling again.
  const portalserver::RecordedRequest* lastTo(const std::string& suffix) {
    static portalserver::RecordedRequest kept;
    for (const auto& r : server_.requests()) {
      // The length check has to come first: for a path shorter than the suffix the unsigned
      // subtraction would wrap round and compare() would throw. Matching the end of the path also
      // keeps "taskForOver.do" apart from "taskForOverdue.do".
      if (r.path.size() >= suffix.size() && r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0) kept = r;
    }
    return kept.path.empty() ? nullptr : &kept;
  }
};

// The four projects cover low and high risk and the overdue limit. p2 is high at 83%: with 5
// tasks, 2 underway and 2 overdue, only 1 is done, so the time share is well ahead of the task
// share. p1 and p4 have not reached half their time and stay low.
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
    // The numeric grade, the red bar and the risk word must agree; the bar's colour follows the
    // risk, not the percentage.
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
    // Leaves the page before the next case, so that each project opens from the same starting
    // screen.
    nav_->popViewControllerAnimated(false);
    settle();
  }
}

// The answer has 1 unfinished and 3 overdue tasks, so underway would be 1 - 3 = -2 and is shown as
// 0. Type 4 has no label text, which leaves the type empty instead of showing a wrong word.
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
  // The keys are the due days that form the table's sections. Six tasks on five keys mean that two
  // of them share a day and therefore a section.
  std::vector<uint64_t> keys = page->taskAllKeys;
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.size(), 5u);
  EXPECT_EQ(taskNames(*page),
            (std::vector<std::string>{"现场勘查", "拆除旧机柜", "布线方案", "空调安装", "采购服务器", "验收"}));

  // One entry per remaining segment button. Index 0 is the list the page opens with, which was
  // checked above.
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
    // The page's task type counts from 1 while the buttons count from 0, so button 1 gives type 2
    // and the opening list is type 1.
    EXPECT_EQ(page->projectTaskType, s.index + 1);
    const auto* asked = lastTo(s.keyword);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->params.find("pagesize")->second, "10");
    // Only the list of all tasks sends "sort"; these three must leave it out.
    EXPECT_EQ(asked->params.count("sort"), 0u);
    EXPECT_EQ(taskNames(*page), s.tasks);
    // The empty text follows the chosen segment even while the list has rows, so it can be checked
    // here without emptying anything.
    EXPECT_EQ(page->emptyTitle(), s.empty);
  }
}

// The expected day counts are taken from 9 June 2026: a task due on 1 June is 8 days overdue, one
// due on 13 June has 4 days left. A change to the portal's clock or to these due dates changes the
// counts and bullets too.
TEST_F(ProjectDetails, TaskRowsShowTheirDayCountStateAndTimeLine) {
  auto* page = openProject("p2", "机房改造");
  ASSERT_NE(page, nullptr);
  // The same view is looked at again after the last segment change, so the page has to keep it
  // alive when it takes it out of the background.
  auto* line = page->timeLineView.get();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->isDescendantOfView(page->tableView->backgroundView.get())) << "rows lie on the time line";
  struct Row {
    const char* name;
    const char* person;
    const char* due;
    const char* days;
    const char* word;
    const char* bullet;
    const char* mark;
    bool completed;
  };
  const Row rows[] = {
      {"拆除旧机柜", "王五", "2026.06.01", "8", "逾期", "bullet-red", "", false},
      {"空调安装", "王五", "2026.06.13", "4", "到期", "bullet-green", "task_daishenpi", false},
      {"现场勘查", "李四", "2026.04.01", "今", "到期", "bullet-gray", "task_yiwancheng", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::shared_ptr<OneOfTaskCell> found;
    for (int s = 0; s < page->tableView->numberOfSections(); ++s) {
      for (int i = 0; i < page->tableView->numberOfRowsInSection(s); ++i) {
        auto cell = std::dynamic_pointer_cast<OneOfTaskCell>(page->tableViewCellForRowAtIndexPath(*page->tableView, {s, i}));
        if (cell && cell->taskNameLabel->text == r.name) found = cell;
      }
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->userNameLabel->text, r.person);
    EXPECT_EQ(found->timePeriodLabel->text, r.due);
    EXPECT_EQ(found->dotImageView->accessibilityLabel, r.bullet);
    EXPECT_EQ(found->tagImageView->accessibilityLabel, r.mark);
    EXPECT_EQ(found->completedView->hidden, !r.completed);
    EXPECT_EQ(found->goingView->hidden, r.completed);
    // A completed row hides the view with the day count, so count and word are compared only for
    // open tasks.
    if (!r.completed) {
      EXPECT_EQ(found->daysLabel->text, r.days);
      EXPECT_EQ(found->dateTextLabel->text, r.word);
    }
  }

  // A segment without tasks takes the time line away while it loads.
  ASSERT_TRUE(tap(*page->segmentBtn->buttons()[2]));
  ASSERT_TRUE(answered());
  // Set after the overdue list has loaded and before the tap on the last segment, so that the page
  // goes from a list with rows to one without.
  server_.setFixture("m/taskForOver.do", {{"status", 0}, {"msg", "ok"}, {"data", nlohmann::json::array()}});
  ASSERT_TRUE(tap(*page->segmentBtn->buttons()[3]));
  ASSERT_TRUE(answered());
  EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(line->isDescendantOfView(page->tableView->backgroundView.get()));
}

// The day and state looks of a task row, the completed look winning.
TEST(OneOfTaskCellLook, DayCountStateAndCompletedLook) {
  struct Case {
    const char* state;
    int days;
    const char* bullet;
    const char* count;
    const char* word;
    platform::ui::Color countColour;
    const char* mark;
    bool completed;
  };
  const platform::ui::Color green = platform::ui::Color::rgb255(0x02, 0xbd, 0x08);
  const platform::ui::Color yellow = platform::ui::Color::rgb255(251, 186, 64);
  const platform::ui::Color red = platform::ui::Color::rgb255(0xf9, 0x04, 0x1b);
  const Case cases[] = {
      {"待填报", 2, "bullet-green", "2", "到期", green, "", false},
      {"待填报", 1, "bullet-yellow", "1", "到期", yellow, "", false},
      {"待填报", 0, "bullet-yellow", "今", "到期", yellow, "", false},
      {"待审批", -1, "bullet-red", "1", "逾期", red, "task_daishenpi", false},
      {"归档", 5, "bullet-green", "5", "到期", green, "task_yiguidang", false},
      {"已关闭", 3, "bullet-green", "3", "到期", green, "task_yichexiao", false},
      {"已撤销", 3, "bullet-green", "3", "到期", green, "task_yichexiao", false},
      {"另一种", 3, "bullet-green", "3", "到期", green, "", false},
      {"已完成", -2, "bullet-gray", "2", "逾期", red, "task_yiwancheng", true},
  };
  auto cell = OneOfTaskCell::loadFromXib();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.days));
    cell->setTaskStateDays(c.state, c.days);  // one reused cell: nothing of the case before stays
    EXPECT_EQ(cell->dotImageView->accessibilityLabel, c.bullet);
    EXPECT_EQ(cell->daysLabel->text, c.count);
    EXPECT_EQ(cell->dateTextLabel->text, c.word);
    EXPECT_EQ(cell->daysLabel->textColor, c.countColour);
    EXPECT_EQ(cell->tagImageView->accessibilityLabel, c.mark);
    // A state without a mark must also clear the picture, or the reused cell would keep the one
    // from the case before.
    EXPECT_EQ(cell->tagImageView->image != nullptr, std::string(c.mark) != "");
    EXPECT_EQ(cell->completedView->hidden, !c.completed);
    EXPECT_EQ(cell->goingView->hidden, c.completed);
  }
}

TEST_F(ProjectDetails, TheHeaderToggleMovesTheListBy132PointsAndTurnsItsPicture) {
  auto* page = openProject("p2", "机房改造");
  ASSERT_NE(page, nullptr);
  auto& button = *page->topView->extendBtn;
  // These positions are measured once, before the first tap. Each step's shift counts from here
  // and not from the step before, so 132, 0, 132 also proves that repeated toggling does not
  // drift.
  const double tableTop = page->tableView->frame().minY();
  const double tableBottom = page->tableView->frame().maxY();
  const double barTop = page->segmentBtn->frame().minY();
  struct Step {
    double shift;
    const char* picture;
  };
  // The list starts over the header below its first rows.
  // The list starts over the header's counts and progress, leaving its
  // first rows and the toggle in view; uncovered, all of it shows.
  EXPECT_EQ(barTop, ProjectDetailsTopView::kHeight - 132);
  EXPECT_LE(button.frame().maxY(), barTop);
  EXPECT_LE(page->topView->personInChargeLabel->frame().maxY(), barTop);
  EXPECT_GT(page->topView->taskTotalLabel->frame().minY(), barTop);
  // The bar's top plus 132 is the header's full height, so one shift is just enough to uncover the
  // progress bar.
  EXPECT_LE(page->topView->progressView->frame().maxY(), barTop + 132);
  ASSERT_NE(button.currentImage(), nullptr);
  EXPECT_EQ(button.currentImage()->name, "project_check_down");
  for (const Step& st : {Step{132, "project_check_up"}, Step{0, "project_check_down"}, Step{132, "project_check_up"}}) {
    SCOPED_TRACE(st.picture);
    ASSERT_TRUE(tap(button));
    settle();
    EXPECT_EQ(page->tableView->frame().minY(), tableTop + st.shift);
    EXPECT_EQ(page->segmentBtn->frame().minY(), barTop + st.shift);
    // With the top moved down 132 points and the bottom fixed, the table has to lose 132 points of
    // height.
    EXPECT_EQ(page->tableView->frame().maxY(), tableBottom) << "the list still reaches the page's bottom";
    ASSERT_NE(button.currentImage(), nullptr);
    EXPECT_EQ(button.currentImage()->name, st.picture);
    EXPECT_FALSE(button.currentImage()->isPlaceholder) << "the toggle shows its arrow";
  }
}

// Accounts of permission types 3 and 4 add tasks to the project; a task
// created there reloads the header and returns to "全部任务".
TEST_F(ProjectDetails, AddingATaskReloadsTheHeaderAndReturnsToAllTasks) {
  office::installTaskPages();
  struct Case {
    int32_t permission;
    bool button;
  };
  for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{4, true}}) {
    SCOPED_TRACE(c.permission);
    // Set before the page opens, because the add button is looked for on the freshly opened page.
    account().userPermissionType = c.permission;
    auto* page = openProject("p2", "机房改造");
    ASSERT_NE(page, nullptr);
    const auto item = page->navigationItem().rightBarButtonItem();
    ASSERT_EQ(item != nullptr, c.button);
    if (c.button) {
      // Moves to the overdue list, type 3, first; otherwise the later check for type 1 would pass
      // without the page having changed anything.
      ASSERT_TRUE(tap(*page->segmentBtn->buttons()[2]));
      ASSERT_TRUE(answered());
      auto* add = dynamic_cast<platform::ui::Button*>(item->customView.get());
      ASSERT_NE(add, nullptr);
      ASSERT_NE(add->currentImage(), nullptr);
      EXPECT_EQ(add->currentImage()->name, "addIcon");
      EXPECT_FALSE(add->currentImage()->isPlaceholder);
      add->simulateTap();  // a bar button: the bar is drawn apart from the page
      settle();
      auto* form = dynamic_cast<NewTaskViewController*>(nav_->topViewController());
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->params().at("TaskShowType"), "2");
      EXPECT_EQ(form->queryText("projectid"), "p2");
      // Lets the form's own requests finish before the header requests are counted, so that the
      // one extra request below belongs to the reload.
      answered();
      const size_t headers = requestsTo("projectDetails.do");
      // Called while the form is still on the navigation stack, since it is passed by reference
      // and may be gone after the pop.
      page->newTaskSucceed(*form);  // the form tells its opener, then leaves
      nav_->popViewControllerAnimated(false);
      settle();
      ASSERT_TRUE(answered());
      settle();
      EXPECT_EQ(requestsTo("projectDetails.do"), headers + 1);
      EXPECT_EQ(page->projectTaskType, 1);
      // No task was really saved on the portal, so the full list comes back with its usual six.
      EXPECT_EQ(taskNames(*page).size(), 6u);
    }
    // Where a form was opened it has already been popped, so this leaves the project page in every
    // case.
    nav_->popViewControllerAnimated(false);
    settle();
  }
}

// Pulling all tasks again pages over tasks already shown: each shows once.
TEST_F(ProjectDetails, RefreshingAllTasksShowsEachTaskOnce) {
  auto* page = openProject("p2", "机房改造");
  ASSERT_NE(page, nullptr);
  const auto first = taskNames(*page);
  ASSERT_EQ(first.size(), 6u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The second round must not start its drag while the first refresh is still running.
    ASSERT_TRUE(until([&] { return !page->pullView->view()->isRefreshing(); }));
    ASSERT_TRUE(drag(*page->tableView, 0, 200));
    ASSERT_TRUE(answered());
    settle();
    // Opening the page asks with sort "1", a pull with "-1". The answer repeats tasks already
    // held, and the names must keep both their number and their order.
    EXPECT_EQ(server_.requests().back().params.find("sort")->second, "-1");
    EXPECT_EQ(taskNames(*page), first);
  }
}

// p1's header counts 3 tasks, yet its task list comes back empty. The empty text therefore depends
// on the list, which has no sections when there are no due days, and not on the header's total.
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
  // This instant is midnight on 1 July in Shanghai but still 16:00 on 30 June in UTC, so the title
  // has to be built in Shanghai time.
  EXPECT_EQ(ProjectDetailsViewController::dayTitle(1782835200000ULL), "2026年07月01日");
}

}  // namespace
