// The project list against the test portal: the two kinds of project, the
// rows with their risk colour, a created project reloading from the
// server, and the local removal.
#include <algorithm>

#include <gtest/gtest.h>

#include "office/projects/edit_project_view_controller.h"
#include "office/projects/new_project_view_controller.h"
#include "office/projects/project_figures.h"
#include "office/projects/project_view_controller.h"
#include "office/tasks/task_pages.h"
#include "office/tasks/task_tab_view_controller.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "project_screen_fixture.h"

namespace {

// Each project is a section of its own holding a single row, so the helpers and tests address a
// project as {section, 0}. Both helpers read the table's cells rather than the page's data, so a
// comparison covers what is shown on screen, in the order shown.
class ProjectList : public officetest::ProjectScreens {
 protected:
  ProjectViewController* openList() { return open<ProjectViewController>("vivuruza://ProjectViewController"); }
  // Collects the shown names from top to bottom. A cell of another type adds "?" so that the
  // comparison fails with a readable list, and an empty table gives an empty vector.
  std::vector<std::string> names(ProjectViewController& page) {
    std::vector<std::string> out;
    for (int s = 0; s < page.tableview->numberOfSections(); ++s) {
      auto cell = std::dynamic_pointer_cast<ProjectListCell>(page.tableview->cellForRowAtIndexPath({s, 0}));
      out.push_back(cell ? cell->projectNameLabel->text : "?");
    }
    return out;
  }
  // Gives null when the cell is missing or of another type, so callers assert on it first. The
  // pointer does not own the cell: fetch it again after anything that may rebuild the rows.
  ProjectListCell* cellOf(ProjectViewController& page, int section) {
    return dynamic_cast<ProjectListCell*>(page.tableview->cellForRowAtIndexPath({section, 0}).get());
  }
};

TEST_F(ProjectList, ListsEachKindNewestFirstWithItsRisk) {
  auto* page = openList();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->projectType, 1);
  EXPECT_EQ(names(*page), (std::vector<std::string>{"机房改造", "年度计划", "档案数字化"}));
  // The load started by opening the page has to be the latest request here. It is copied before
  // the segment tap further down sends another.
  const auto asked = server_.requests().back();
  EXPECT_EQ(asked.params.find("type")->second, "1");
  EXPECT_EQ(asked.params.find("pagesize")->second, "10");
  EXPECT_EQ(asked.params.find("userid")->second, "zhangsan");

  struct Row {
    int section;
    bool red;
    double bar;
    const char* end;
    const char* person;
  };
  // The three rows cover both colours, a bar filled to the end (1.0), and a person field holding
  // one name as well as two.
  for (const Row& r : {Row{0, true, 0.83, "2026.07.01", "李四,王五"}, Row{1, false, 0.44, "2026.12.31", "张三"},
                       Row{2, true, 1.0, "2026.05.01", "赵六"}}) {
    SCOPED_TRACE(r.section);
    auto* cell = cellOf(*page, r.section);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->progressView->progressTintColor, r.red ? office::riskRed() : office::progressGreen());
    EXPECT_NEAR(cell->progressView->progress(), r.bar, 1e-9);
    EXPECT_EQ(cell->endTimeLabel->text, r.end);
    EXPECT_EQ(cell->personablyLabel->text, r.person);
  }

  // The second button, index 1, selects type 3. projectType holds the value sent to the server as
  // "type", not the position of the button.
  ASSERT_TRUE(tap(*page->segmentBtn->buttons()[1]));
  ASSERT_TRUE(answered());
  EXPECT_EQ(page->projectType, 3);
  EXPECT_EQ(names(*page), (std::vector<std::string>{"新员工培训"}));
  // The empty text is read while a row is showing: its wording follows projectType, not whether
  // the list is empty. Type 1 gives "暂无周期项目!" instead.
  EXPECT_EQ(page->emptyTitle(), "暂无新增项目!");
}

TEST_F(ProjectList, AnEmptyKindSaysSo) {
  // The fixture must be replaced before the page opens, because opening sends the first request.
  // Status 0 with an empty array is a successful answer holding no projects, as opposed to a
  // failed load.
  server_.setFixture("m/projectcount.do", {{"status", 0}, {"msg", "ok"}, {"info", nlohmann::json::array()}});
  auto* page = openList();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->tableview->numberOfSections(), 0);
  EXPECT_FALSE(page->emptyView()->hidden);
  EXPECT_EQ(page->emptyTitle(), "暂无周期项目!");
}

TEST_F(ProjectList, ACreatedProjectReloadsItsKindFromTheServer) {
  auto* page = openList();
  ASSERT_NE(page, nullptr);
  // Opening the list has already asked once, so the test measures the increase and not a total.
  const size_t before = requestsTo("projectcount.do");
  // Called directly, in the role the new-project form's delegate has, so no form needs filling in.
  // The page stands on type 1 and is told 3, so it has to change kind as well as reload.
  page->newProjectSucceedProjectType(*page, 3);
  ASSERT_TRUE(answered());
  EXPECT_EQ(requestsTo("projectcount.do"), before + 1);
  EXPECT_EQ(server_.requests().back().params.find("type")->second, "3");
  EXPECT_EQ(page->projectType, 3);
  EXPECT_FALSE(page->isReFreshProjectList);
}

TEST_F(ProjectList, RemovingSaysItOnlyLeavesThisListAndComesBackOnRefresh) {
  auto* page = openList();
  ASSERT_NE(page, nullptr);
  // The middle project is chosen so that a neighbour on each side has to survive the removal.
  ASSERT_TRUE(page->tableview->swipeToDeleteRowAtIndexPath({1, 0}));
  settle();
  auto* cell = cellOf(*page, 1);
  ASSERT_NE(cell, nullptr);
  ASSERT_FALSE(cell->deleteButton->hidden);
  ASSERT_TRUE(tap(*cell->deleteButton));
  auto alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_NE(alert->message.find("服务器上的项目及其任务不会被删除"), std::string::npos) << alert->message;
  // The wording checked above contains "任务不会被删除", which does not match this phrase, so the two
  // checks cannot contradict each other.
  EXPECT_EQ(alert->message.find("任务也会被删除"), std::string::npos);

  ASSERT_TRUE(alert->tapButtonAtIndex(0));  // "取消"
  settle();
  EXPECT_EQ(page->tableview->numberOfSections(), 3);

  // After the cancel the question is raised a second time, now through the table's own
  // confirmation instead of the cell's button. Both ways must lead to the alert.
  ASSERT_TRUE(page->tableview->swipeToDeleteRowAtIndexPath({1, 0}));
  page->tableview->confirmDelete();
  alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "移除");
  // Counted with the alert already open, so a request made by the removal itself would show up as
  // a difference.
  const size_t asked = server_.requests().size();
  ASSERT_TRUE(alert->tapButtonAtIndex(1));
  settle();
  EXPECT_EQ(names(*page), (std::vector<std::string>{"机房改造", "档案数字化"}));
  EXPECT_EQ(server_.requests().size(), asked) << "removing asks the server nothing";

  // The removal lived only in the page, so the next answer from the server brings the project back
  // to its old place.
  page->customStartRefresh();
  ASSERT_TRUE(answered());
  EXPECT_EQ(names(*page), (std::vector<std::string>{"机房改造", "年度计划", "档案数字化"}));
}

// An answer that arrives while the removal question is open moves the
// rows: "移除" still removes the project that was swiped.
TEST_F(ProjectList, RemovalActsOnTheSwipedProjectAfterTheRowsMoved) {
  auto* page = openList();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(names(*page), (std::vector<std::string>{"机房改造", "年度计划", "档案数字化"}));
  ASSERT_TRUE(page->tableview->swipeToDeleteRowAtIndexPath({1, 0}));
  page->tableview->confirmDelete();
  auto alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  nlohmann::json list = server_.fixture("m/projectcount.do");
  // A reference into the local copy: the insertion below reaches the server only once setFixture
  // is called with the whole document.
  auto& info = list["$pages"]["answers"]["1"]["info"];
  info.insert(info.begin(), nlohmann::json{{"ID", "p0"}, {"TaskName", "新建机房"}, {"Createtime", "/Date(1780000000000)/"},
                             {"endtime", "1798675200000"}, {"personliable", "张三"}, {"systemtime", "1781000000000"},
                                           {"progress", 0.1}});
  server_.setFixture("m/projectcount.do", list);
  // The alert stays open through this refresh, and the same alert object is answered afterwards.
  page->customStartRefresh();
  ASSERT_TRUE(answered());
  ASSERT_EQ(names(*page), (std::vector<std::string>{"新建机房", "机房改造", "年度计划", "档案数字化"}));
  ASSERT_TRUE(alert->tapButtonAtIndex(1));  // "移除"
  settle();
  // The swiped "年度计划" moved from section 1 to section 2 when "新建机房" was put in front. A removal by
  // the remembered section 1 would have taken "机房改造" instead.
  EXPECT_EQ(names(*page), (std::vector<std::string>{"新建机房", "机房改造", "档案数字化"}));
}

TEST_F(ProjectList, OnlyAccountsThatMayCreateProjectsHaveTheAddButton) {
  struct Case {
    int32_t permission;
    bool button;
  };
  // The permission is a set of values, not a threshold: 2 and 4 give the button, while 3, lying
  // between them, does not.
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}, Case{4, true}}) {
    SCOPED_TRACE(c.permission);
    // Set before the page opens, and the page is popped at the end of each pass, so every case is
    // judged on a freshly opened list.
    account().userPermissionType = c.permission;
    auto* page = openList();
    ASSERT_NE(page, nullptr);
    const auto item = page->navigationItem().rightBarButtonItem();
    ASSERT_EQ(item != nullptr, c.button);
    if (c.button) {
      ASSERT_NE(page->rightBtn, nullptr);
      ASSERT_NE(page->rightBtn->currentImage(), nullptr);
      EXPECT_EQ(page->rightBtn->currentImage()->name, "addIcon");
      EXPECT_FALSE(page->rightBtn->currentImage()->isPlaceholder);
      page->rightBtn->simulateTap();  // a bar button: the bar is drawn apart from the page
      settle();
      auto* form = dynamic_cast<NewProjectViewController*>(nav_->topViewController());
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->delegate, page);
      // The result is not asserted: this only lets requests made by the form finish before it is
      // popped.
      answered();
      nav_->popViewControllerAnimated(false);
      settle();
      // Compares pointers, so the very same item must be in place, not an equal one built anew.
      EXPECT_EQ(page->navigationItem().rightBarButtonItem(), item) << "back on the list, the button is there again";
    }
    nav_->popViewControllerAnimated(false);
    settle();
  }
}

TEST_F(ProjectList, PullingTheListDownRefreshesItFromTheServer) {
  auto* page = openList();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->pullView, nullptr);
  auto* pull = page->pullView->view();
  ASSERT_NE(pull, nullptr);
  EXPECT_TRUE(pull->isDescendantOfView(page->tableview.get())) << "the pull header rides on the list";
  const size_t before = requestsTo("projectcount.do");
  // Replaced after the first load, so "新项目" can only appear through a second answer.
  server_.setFixture("m/projectcount.do",
                     {{"status", 0}, {"msg", "ok"},
                      {"info", {{{"ID", "p9"}, {"TaskName", "新项目"}, {"Createtime", "/Date(1767225600000)/"},
                                 {"endtime", "1798675200000"}, {"personliable", "张三"},
                                 {"systemtime", "1781000000000"}, {"progress", 0.1}}}}});
  // The first load's header closes first ("已经加载最新数据！" shows a moment).
  ASSERT_TRUE(until([&] { return !pull->isRefreshing(); }));
  ASSERT_TRUE(drag(*page->tableview, 0, 200));
  // Checked before waiting for the answer, since the answer is what ends the refresh.
  EXPECT_TRUE(page->refreshLoadMoreView->isRefreshing());
  ASSERT_TRUE(answered());
  settle();
  EXPECT_EQ(requestsTo("projectcount.do"), before + 1);
  EXPECT_EQ(names(*page), (std::vector<std::string>{"新项目"}));
  // Polled rather than checked at once, because the header closes a moment after the rows are in.
  EXPECT_TRUE(until([&] { return !pull->isRefreshing(); })) << "the header closes once the list is in";
}

TEST_F(ProjectList, ANameOfAnyCharactersOpensItsOwnProjectUnderItsWholeName) {
  // Names the server may hold whose characters mean something in a page
  // address: each opens its own project, named in full.
  const std::vector<std::pair<std::string, std::string>> projects = {
      {"q1", "研发&测试"}, {"q2", "A&ID=q9"}, {"q3", "50%完成"}, {"q4", "方案#2"}, {"q5", "a=b?c"}};
  nlohmann::json info = nlohmann::json::array();
  for (const auto& [id, name] : projects) {
    info.push_back({{"ID", id}, {"TaskName", name}, {"Createtime", "/Date(1767225600000)/"},
                    {"endtime", "1798675200000"}, {"personliable", "张三"}, {"systemtime", "1781000000000"},
                    {"progress", 0.1}});
  }
  // The decoy for "A&ID=q9": pasted unescaped into an address, that name would end at "A" and
  // supply a second ID, q9, which belongs to this project.
  info.push_back({{"ID", "q9"}, {"TaskName", "别的项目"}, {"endtime", "1798675200000"}});
  server_.setFixture("m/projectcount.do", {{"status", 0}, {"msg", "ok"}, {"info", info}});
  auto* page = openList();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(until([&] { return !page->refreshLoadMoreView->isRefreshing(); }));
  for (const auto& [id, name] : projects) {
    SCOPED_TRACE(name);
    // The section is looked up by name on each pass, so the test does not depend on how the page
    // orders these rows.
    const auto shown = names(*page);
    const auto at = std::find(shown.begin(), shown.end(), name);
    ASSERT_NE(at, shown.end());
    const int section = static_cast<int>(at - shown.begin());
    // The details.
    ASSERT_TRUE(tapRow(*page->tableview, {section, 0}));
    settle();
    auto* details = dynamic_cast<SDKViewController*>(nav_->topViewController());
    ASSERT_NE(details, nullptr);
    // The list page would pass the cast above too, so this proves that the tap really pushed
    // another page.
    ASSERT_NE(details, page);
    EXPECT_EQ(details->params().at("ID"), id);
    // The whole name must arrive. Unescaped, "方案#2" would be cut to "方案" at the fragment mark, and
    // the "%" in "50%完成" would be read as the start of an escape.
    EXPECT_EQ(details->params().at("TaskName"), name);
    answered();
    nav_->popViewControllerAnimated(false);
    settle();
    // The edit form, from the row's swipe button.
    ASSERT_TRUE(page->tableview->swipeToDeleteRowAtIndexPath({section, 0}));
    settle();
    auto* cell = cellOf(*page, section);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(tap(*cell->editButton));
    settle();
    auto* edit = dynamic_cast<EditProjectViewController*>(nav_->topViewController());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->params().at("ID"), id);
    EXPECT_EQ(edit->params().at("TaskName"), name);
    answered();
    settle();
    // The portal knows no details of these projects: the form says so.
    if (auto alert = frontAlert()) alert->tapButtonAtIndex(0);
    settle();
    // The alert is dismissed before this pop, so that the next pass starts from the list with
    // nothing lying over it.
    nav_->popViewControllerAnimated(false);
    settle();
  }
}

TEST_F(ProjectList, InTheProjectModuleTheListEndsAtTheTabBar) {
  office::installTaskPages();
  auto* module = open<TaskTabViewController>("vivuruza://TaskTabViewController");
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(module->childPages().size(), 4u);
  auto* page = dynamic_cast<ProjectViewController*>(module->childPages()[1].get());
  ASSERT_NE(page, nullptr);
  // Selecting the tab and telling the module about it are separate calls here, so both must name
  // index 1, the place of the list among the child pages.
  module->tabBar->setSelectedIndex(1);
  module->zr_tabBarControllerDidSelectViewControllerAtIndex(*module->tabBar, *page, 1);
  answered();
  settle();
  // The list reaches down to the module's tab bar at the screen's foot,
  // and no row lies behind it.
  const platform::ui::Rect list = page->tableview->convertRectToView(page->tableview->bounds(), nullptr);
  const double barTop = platform::ui::Screen::bounds().maxY() - QZTabBarViewController::kTabBarHeight;
  // Equality catches both errors: a larger value would put rows behind the bar, a smaller one
  // would leave a gap above it.
  EXPECT_DOUBLE_EQ(list.maxY(), barTop);
}

TEST_F(ProjectList, ARowOpensItsDetails) {
  auto* page = openList();
  ASSERT_NE(page, nullptr);
  // A tap while the list's header is still open does nothing.
  ASSERT_TRUE(until([&] { return !page->refreshLoadMoreView->isRefreshing(); }));
  ASSERT_TRUE(tapRow(*page->tableview, {0, 0}));
  settle();
  auto* details = dynamic_cast<SDKViewController*>(nav_->topViewController());
  ASSERT_NE(details, nullptr);
  // The ID has to belong to the project shown in section 0, so it is checked together with the
  // name.
  EXPECT_EQ(details->params().at("ID"), "p2");
  EXPECT_EQ(details->params().at("TaskName"), "机房改造");
  answered();
}

}  // namespace
