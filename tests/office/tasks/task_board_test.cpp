// The project module and its task board against the test portal: the tabs,
// each list's first and next page and its empty answer, the segments by
// permission, and the rows with their states, overdue marks and dates
// (grouped by day in Asia/Shanghai).
#include <algorithm>
#include <functional>

#include "NetWorks/providers/disk_cache.h"
#include "office/tasks/task_board_groups.h"
#include "office/tasks/task_cell.h"
#include "office/tasks/task_pages.h"
#include "office/tasks/task_tab_view_controller.h"
#include "office/tasks/task_view_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "shell/app_delegate.h"
#include "shell/placeholder_page.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_test_support.h"
#include "support/settling_clock.h"
#include "office/office_task_fixture.h"

namespace {

using officetest::kDayMillis;
using officetest::kNowMillis;
// 00:00 of 2026-03-10 in Asia/Shanghai.
constexpr int64_t kTodayMillis = 1773072000000;

// Wraps epoch milliseconds in the text form the test portal sends for dates:
// serverDate(1773072000000) gives "/Date(1773072000000)/".
std::string serverDate(int64_t millis) { return "/Date(" + std::to_string(millis) + ")/"; }

// Builds one row under the portal's own field names; the board keeps them under others, so "ID" is
// read back as "uid" and "EndTime" as "endtime". The day count and the end time are passed
// separately and nothing derives one from the other, so a test that wants a believable row must
// pick a pair that agrees, such as 3 with kNowMillis + 3 * kDayMillis.
nlohmann::json task(const std::string& id, const std::string& state, int days, int64_t endMillis) {
  return {{"ID", id},       {"ItemName", "任务" + id}, {"TaskName", "项目" + id}, {"personliable", "张三"},
          {"state", state}, {"overDay", days},         {"EndTime", serverDate(endMillis)},
          {"BeginTime", serverDate(endMillis - 5 * kDayMillis)}};
}

// Puts the rows under "data" in a successful answer. "tomorrow" is fixed at the day after
// kTodayMillis, so tests built on this answer have to keep their due times relative to that same
// today.
nlohmann::json listAnswer(const nlohmann::json& tasks) {
  return {{"status", 0}, {"msg", "ok"}, {"tomorrow", "2026-03-11"}, {"data", tasks}};
}

// Holds what the board tests share. A test serves its answers first, then calls openModule and
// boardOf, since opening the module already starts the first load. The pointers these two return
// are borrowed from the page stack and are valid only while the module stays on it.
class TaskBoard : public officetest::TaskPortalFixture {
 protected:
  void SetUp() override {
    startTaskPages();
    // Another test's board may have left fresh rows in the cache.
    networks::PortalStore::shared();
    // Expired rows make the board go to the server again; tests that look at the requests made
    // would otherwise depend on which test ran before them.
    DataProvider::setValueToExpiredWithEntities({"TaskListEntity"});
    showRootWindow();
  }
  void TearDown() override {
    // The pages leave the window before the base fixture takes down what they were running on.
    window_->setRootViewController(nullptr);
    ShellFixture::TearDown();
  }
  // Opens the module by its URL, as the app does, and without animation, so that it is already the
  // top page when the call returns. Yields null if some other page is on top, hence the ASSERT_NE
  // after each call.
  TaskTabViewController* openModule() {
    host_->openURLWithQueryAnimate("vivuruza://TaskTabViewController", std::nullopt, false);
    return dynamic_cast<TaskTabViewController*>(host_->topViewController());
  }
  // The board is the first of the module's pages. Null covers both a module without pages and a
  // first page of another type.
  static TaskViewController* boardOf(TaskTabViewController& module) {
    return module.childPages().empty() ? nullptr : dynamic_cast<TaskViewController*>(module.childPages()[0].get());
  }
  // Every row shown, section by section, as "title:id,id".
  static std::vector<std::string> shownSections(TaskViewController& board) {
    // Reads through the board's own header, count and row methods, so the result is what the table
    // would be told. A section without rows gives just "title:", and a place with no row behind it
    // gives "?" instead of a crash.
    std::vector<std::string> out;
    auto& table = *board.tableView;
    for (int s = 0; s < table.numberOfSections(); ++s) {
      std::string line = board.tableViewTitleForHeaderInSection(table, s) + ":";
      for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
        auto row = board.rowAt({s, r});
        line += (r ? "," : "") + (row ? office::taskText(*row, "uid") : "?");
      }
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(TaskBoard, TheModuleOpensOnTheBoardAndEveryTabShowsAPage) {
  // The board loads as soon as the module opens, so the answer has to be in place beforehand.
  serve("m/getTodoListForTaskAll.do", listAnswer(nlohmann::json::array()));
  auto* module = openModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->title(), "任务板");
  ASSERT_EQ(module->childPages().size(), 4u);
  EXPECT_NE(boardOf(*module), nullptr);
  EXPECT_EQ(module->selectedIndex(), 0);
  ASSERT_TRUE(answered());
  // The documents tab tapped as a person taps it.
  platform::ui::View* documents =
      module->tabBar->tabButtonsContainerView->viewWithTag(ZRTabBarController::kButtonTagBase + 2);
  // Tag base + 2 is the third button, which matches childPages()[2] in the check after the tap.
  ASSERT_NE(documents, nullptr);
  const auto& b = documents->bounds();
  ASSERT_TRUE(window_->tap(documents->convertPointToView({b.midX(), b.midY()}, nullptr)));
  // The new tab's page slides in; the title follows when it is there.
  clock_.clock().advance(std::chrono::seconds(1));
  // Advancing the clock only makes the slide's work due; the run loop has to run before the
  // selected page and the title can have changed.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(module->tabBar->selectedViewController(), module->childPages()[2].get());
  EXPECT_EQ(module->title(), "文档");
  for (size_t i = 0; i < module->childPages().size(); ++i) EXPECT_NE(module->childPages()[i], nullptr) << i;
  // The way back goes through the index instead of a tap, so both ways of changing tabs are
  // covered.
  module->tabBar->setSelectedIndex(0);
  EXPECT_EQ(module->tabBar->selectedViewController(), boardOf(*module));
}

TEST_F(TaskBoard, EachTabShowsItsPictureAndTheSelectedTabItsSelectedPicture) {
  serve("m/getTodoListForTaskAll.do", listAnswer(nlohmann::json::array()));
  auto* module = openModule();
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(answered());
  // In tab order, as the position in this array is added to the tag base to find the icon.
  const char* names[] = {"tabbar_icon_task", "tabbar_icon_product", "tabbar_icon_share", "tabbar_icon_member"};
  // Collects the picture names the four tabs show at this moment.
  auto shown = [&]() {
    std::vector<std::string> out;
    for (int i = 0; i < 4; ++i) {
      auto* icon = dynamic_cast<platform::ui::ImageView*>(module->tabBar->tabIconsContainerView->viewWithTag(
          ZRTabBarController::kButtonTagBase + i + ZRTabBarController::kIconTagOffset));
      // A missing icon still takes its place in the list, so a mismatch shows which tab is wrong
      // and the later names do not shift.
      if (!icon || !icon->image) {
        out.push_back("?");
        continue;
      }
      // Drawn artwork, not a stand-in of the name.
      EXPECT_FALSE(icon->image->isPlaceholder) << icon->image->name;
      out.push_back(icon->image->name);
    }
    return out;
  };
  // The selected tab's name gets "_h" added: expected(2) is tabbar_icon_task, tabbar_icon_product,
  // tabbar_icon_share_h, tabbar_icon_member.
  auto expected = [&](int selected) {
    std::vector<std::string> out;
    for (int i = 0; i < 4; ++i) out.push_back(std::string(names[i]) + (i == selected ? "_h" : ""));
    return out;
  };
  EXPECT_EQ(shown(), expected(0));
  // The bar lies along the bottom of the module's page, inside it.
  const platform::ui::Rect page = module->view()->bounds();
  // Buttons and icons live in two separate containers that must cover the same strip. Both frames
  // are converted to the module's view, since frames in different parents cannot be compared with
  // the page directly.
  for (auto* bar : {module->tabBar->tabButtonsContainerView.get(), module->tabBar->tabIconsContainerView.get()}) {
    const platform::ui::Rect f = bar->convertRectToView(bar->bounds(), module->view().get());
    EXPECT_DOUBLE_EQ(f.maxY(), page.maxY());
    EXPECT_DOUBLE_EQ(f.size.height, 48);
    EXPECT_DOUBLE_EQ(f.size.width, page.size.width);
  }
  // Ending on 0 checks that the first tab gets its selected picture back after losing it, and that
  // the tab left behind returns to its plain one.
  for (const int tab : {2, 3, 0}) {
    module->tabBar->setSelectedIndex(static_cast<uint32_t>(tab));
    EXPECT_EQ(shown(), expected(tab)) << tab;
  }
  // The tabs name no title on the bar: the pictures alone.
  for (const auto& v : module->tabBar->tabButtonsContainerView->subviews()) {
    if (auto* b = dynamic_cast<platform::ui::Button*>(v.get())) {
      EXPECT_EQ(b->titleForState(platform::ui::kStateNormal), "");
    }
  }
}

TEST_F(TaskBoard, EachListAsksItsPathForTheFirstPageThenTheNext) {
  struct Case {
    int segment;
    const char* keyword;
  };
  // Ten rows fill a whole page, as the board asks with a pagesize of 10.
  nlohmann::json ten = nlohmann::json::array();
  for (int i = 0; i < 10; ++i) ten.push_back(task("p1-" + std::to_string(i), "待填报", 3, kNowMillis + 3 * kDayMillis));
  for (const Case& c : {Case{0, "m/getTodoListForTaskAll.do"}, Case{1, "m/getTaskForMy.do"},
                        Case{2, "m/taskForMyAttention.do"}}) {
    SCOPED_TRACE(c.keyword);
    // The portal picks the answer by the request's "pagenum", so a wrong page number would bring
    // the wrong rows as well as fail the parameter check. The second page holds a single row.
    serve(c.keyword, {{"$pages",
                       {{"param", "pagenum"},
                        {"answers",
                         {{"1", listAnswer(ten)},
                          {"2", listAnswer(nlohmann::json::array({task("p2", "待审批", 4, kNowMillis + 4 * kDayMillis)}))}}}}}});
  }
  auto* module = openModule();
  ASSERT_NE(module, nullptr);
  auto* board = boardOf(*module);
  ASSERT_NE(board, nullptr);
  // The answers for all three lists were set before the module opened; this second pass taps
  // through the segments and checks what each of them asked.
  for (const Case& c : {Case{0, "m/getTodoListForTaskAll.do"}, Case{1, "m/getTaskForMy.do"},
                        Case{2, "m/taskForMyAttention.do"}}) {
    SCOPED_TRACE(c.keyword);
    board->segmentBtn->touchUpInsideWithIndex(c.segment);
    ASSERT_TRUE(answered());
    ASSERT_FALSE(asked(c.keyword).empty());
    // The last request is taken, not the first, because opening the module has already asked for
    // segment 0's list.
    const auto first = asked(c.keyword).back();
    EXPECT_EQ(param(first, "userid"), "zhangsan");
    EXPECT_EQ(param(first, "pagenum"), "1");
    EXPECT_EQ(param(first, "pagesize"), "10");
    EXPECT_EQ(param(first, "whereresult"), "");
    EXPECT_EQ(board->taskListDataProvider->allDatas.size(), 10u);
    board->loadMoreViewStartLoad();
    ASSERT_TRUE(answered());
    EXPECT_EQ(param(asked(c.keyword).back(), "pagenum"), "2");
    // The next page is added to the first: 10 + 1 = 11.
    ASSERT_EQ(board->taskListDataProvider->allDatas.size(), 11u);
    int shown = 0;
    // Rows due in three and in four days fall into different sections, so the count has to run
    // over the whole table.
    for (int s = 0; s < board->tableView->numberOfSections(); ++s) shown += board->tableView->numberOfRowsInSection(s);
    EXPECT_EQ(shown, 11);
  }
}

TEST_F(TaskBoard, PullingTheTableDownAsksForTheFirstPageAgain) {
  auto* module = openModule();
  ASSERT_NE(module, nullptr);
  auto* board = boardOf(*module);
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(answered());
  EXPECT_EQ(board->tableView->frame().size.height,
            platform::ui::Screen::height() - TaskViewController::kTableHeightInsetPoints);
  ASSERT_NE(board->pullView, nullptr);
  auto* pull = board->pullView->view();
  ASSERT_NE(pull, nullptr);
  EXPECT_TRUE(pull->isDescendantOfView(board->tableView.get())) << "the pull header rides on the table";
  // The first load's header must have closed before the drag, or isRefreshing() would hold
  // afterwards even if the drag did nothing.
  ASSERT_TRUE(pumpClock([&] { return !pull->isRefreshing(); }));
  // Taken after the first load has been answered, so that the difference later is the pull's own
  // request.
  const size_t before = asked("m/getTodoListForTaskAll.do").size();
  auto& table = *board->tableView;
  table.beginDragging();
  table.dragBy(0, 200);
  // The refresh is checked once the finger has lifted, which is why the drag is ended before
  // isRefreshing() is read.
  table.endDragging();
  EXPECT_TRUE(board->refreshLoadMoreView->isRefreshing());
  ASSERT_TRUE(answered());
  // Exactly one more request: a pull that also triggered a second load would fail here.
  ASSERT_EQ(asked("m/getTodoListForTaskAll.do").size(), before + 1);
  EXPECT_EQ(param(asked("m/getTodoListForTaskAll.do").back(), "pagenum"), "1");
  EXPECT_TRUE(pumpClock([&] { return !pull->isRefreshing(); })) << "the header closes once the rows are in";
}

TEST_F(TaskBoard, AnEmptyAnswerShowsTheSegmentsEmptyViewAndNoRows) {
  for (const char* k : {"m/getTodoListForTaskAll.do", "m/getTaskForMy.do", "m/taskForMyAttention.do"}) {
    serve(k, listAnswer(nlohmann::json::array()));
  }
  auto* module = openModule();
  ASSERT_NE(module, nullptr);
  auto* board = boardOf(*module);
  ASSERT_NE(board, nullptr);
  // Indexed by segment, in the same order as the paths served above.
  const char* titles[] = {"暂无任务!", "暂无分配的任务!", "暂无关注的任务!"};
  for (int segment = 0; segment < 3; ++segment) {
    SCOPED_TRACE(segment);
    board->segmentBtn->touchUpInsideWithIndex(segment);
    ASSERT_TRUE(answered());
    EXPECT_EQ(board->emptyTitle(), titles[segment]);
    int rows = 0;
    for (int s = 0; s < board->tableView->numberOfSections(); ++s) rows += board->tableView->numberOfRowsInSection(s);
    EXPECT_EQ(rows, 0);
    auto empty = board->emptyView();
    // The view counts as shown when it is both in the tree and not hidden; either condition alone
    // would let an invisible view pass.
    EXPECT_TRUE(empty->superview() && !empty->hidden);
    // The line goes with the rows: hidden here, shown in the grouping test below where the list
    // has some.
    EXPECT_TRUE(board->lineView->hidden);
  }
}

TEST_F(TaskBoard, SegmentsFollowThePermissionType) {
  struct Case {
    int permission;
    std::vector<std::string> titles;
    bool addButton;
    // The path expected when index 1 is tapped. It differs by permission because without "已分配" the
    // second segment is "已关注", which asks another list.
    const char* secondKeyword;
  };
  serve("m/getTodoListForTaskAll.do", listAnswer(nlohmann::json::array()));
  for (const Case& c : {Case{0, {"我的任务", "已分配", "已关注"}, true, "m/getTaskForMy.do"},
                        Case{1, {"我的任务", "已关注"}, false, "m/taskForMyAttention.do"},
                        Case{2, {"我的任务", "已关注"}, false, "m/taskForMyAttention.do"},
                        Case{4, {"我的任务", "已分配", "已关注"}, true, "m/getTaskForMy.do"}}) {
    SCOPED_TRACE(c.permission);
    // Set before the module opens, as the titles and the add button are checked right after
    // opening.
    account().userPermissionType = c.permission;
    auto* module = openModule();
    ASSERT_NE(module, nullptr);
    auto* board = boardOf(*module);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->segmentTitles, c.titles);
    EXPECT_EQ(module->navigationItem().rightBarButtonItem() != nullptr, c.addButton);
    ASSERT_TRUE(answered());
    // Drops the requests made while opening, so the count below is that of the tap alone.
    server_.clearRecords();
    board->segmentBtn->touchUpInsideWithIndex(1);
    ASSERT_TRUE(answered());
    EXPECT_EQ(asked(c.secondKeyword).size(), 1u);
    // Back to the root so that the next round opens a new module with its own permission; module
    // and board must not be used past this point. Types 1 and 2 ask the same second list, and so
    // do 0 and 4, so rows still fresh from an earlier round could leave the later one with no
    // request to count.
    host_->popToViewController(root_.get(), false);
    // The next board's lists are older than the board's minute of cache.
    clock_.clock().advance(std::chrono::seconds(61));
  }
}

TEST_F(TaskBoard, MyTasksAreGroupedByDueDayInShanghaiWithOverdueFirstAndCompletedLast) {
  // Due times near midnight: 23:30 on the 11th in Shanghai is 15:30 UTC,
  // still the 11th; 00:10 on the 12th is the 11th 16:10 UTC.
  const int64_t tomorrowLate = kTodayMillis + kDayMillis + (23 * 60 + 30) * 60000LL;
  // This is the case that tells the time zones apart: grouped by UTC, "later" would share the 11th
  // with "tomorrow" and the 2026年03月12日 section would not exist.
  const int64_t dayAfterEarly = kTodayMillis + 2 * kDayMillis + 10 * 60000LL;
  // The rows arrive out of order on purpose. "done" has a count of -5 but its state puts it in the
  // completed group, while "o4" is withdrawn and still counts as overdue. "today" is due at 18:00
  // and "today2" at 00:01, yet "today" comes first: within a day the list's order stands, not the
  // hour.
  serve("m/getTodoListForTaskAll.do",
        listAnswer({task("done", "已完成", -5, kNowMillis - 5 * kDayMillis), task("o1", "待审批", -1, kNowMillis - kDayMillis),
                    task("later", "归档", 2, dayAfterEarly), task("o10", "待填报", -10, kNowMillis - 10 * kDayMillis),
                    task("today", "待填报", 0, kTodayMillis + 18 * 3600000LL), task("tomorrow", "已关闭", 1, tomorrowLate),
                    task("o4", "已撤销", -4, kNowMillis - 4 * kDayMillis),
                    task("today2", "待审批", 0, kTodayMillis + 60000)}));
  auto* module = openModule();
  ASSERT_NE(module, nullptr);
  auto* board = boardOf(*module);
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(pumpClock([&] { return board->taskListDataProvider->allDatas.size() == 8; }));
  // Overdue rows sort by their counts, -10, -4, -1. Today and tomorrow have headers with their own
  // words, and a later day has its full date.
  EXPECT_EQ(shownSections(*board), (std::vector<std::string>{"逾期:o10,o4,o1", "今天:today,today2", "明天  3月11日:tomorrow",
                                                             "2026年03月12日:later", "已完成:done"}));
  EXPECT_FALSE(board->lineView->hidden);
}

TEST_F(TaskBoard, WithoutOverdueTasksTheFirstGroupHasNoRowsAndNoHeader) {
  // json::array is spelled out because braces around a single object may be taken as a copy of
  // that object instead of a list holding it.
  serve("m/getTodoListForTaskAll.do", listAnswer(nlohmann::json::array({task("a", "待填报", 3, kNowMillis + 3 * kDayMillis)})));
  auto* module = openModule();
  ASSERT_NE(module, nullptr);
  auto* board = boardOf(*module);
  // The null check comes first in the condition, as the wait reads through board on each turn.
  ASSERT_TRUE(board && pumpClock([&] { return board->taskListDataProvider->allDatas.size() == 1; }));
  // The overdue section keeps its place even when empty, so section 1 is the first due day. The
  // zero height is what keeps its header out of sight.
  ASSERT_EQ(board->tableView->numberOfSections(), 2);  // no completed task: no completed section
  EXPECT_EQ(board->tableView->numberOfRowsInSection(0), 0);
  EXPECT_EQ(board->tableViewHeightForHeaderInSection(*board->tableView, 0), 0);
  EXPECT_EQ(board->tableViewHeightForHeaderInSection(*board->tableView, 1), 30);
}

TEST_F(TaskBoard, RowsShowTheirStateMarkBulletDaysAndDate) {
  struct Case {
    const char* state;
    int days;
    uint32_t type;
    const char* bullet;
    const char* mark;  // "" for a hidden mark
    const char* daysText;
    const char* word;
    bool timeShown;
    bool finishedShown;
    std::optional<platform::ui::Color> daysColour;  // none: a completed row keeps what it had
  };
  using platform::ui::Color;
  const Color red = Color::rgb255(223, 5, 32), yellow = Color::rgb255(245, 176, 12),
              green = Color::rgb255(48, 132, 16);
  // The count drives most of a row that is not completed: negative is red, 0 and 1 yellow, 2 and 7
  // green. The number shown drops its sign, so -3 reads "3", and 0 reads "今". The time view is
  // hidden in just the two yellow cases. Completion overrides the count: -2 gives the gray bullet
  // and "到期", not "逾期". The order matters too, as the row after the completed one shows whether
  // the cell is restored.
  const Case cases[] = {
      {"待审批", -3, 0, "bullet-red.png", "task_daishenpi.png", "3", "逾期", true, false, red},
      {"待填报", 0, 0, "bullet-yellow.png", "", "今", "到期", false, false, yellow},
      {"归档", 1, 0, "bullet-yellow.png", "task_yiguidang.png", "1", "到期", false, false, yellow},
      {"已关闭", 2, 1, "bullet-green.png", "task_yichexiao.png", "2", "到期", true, false, green},
      {"已撤销", 7, 2, "bullet-green.png", "task_yichexiao.png", "7", "到期", true, false, green},
      {"已完成", -2, 0, "bullet-gray.png", "task_yiwancheng", "2", "到期", true, true, std::nullopt},
      // After a completed row the texts are dark again.
      {"待审批", -1, 0, "bullet-red.png", "task_daishenpi.png", "1", "逾期", true, false, red},
  };
  // One cell reused for every row, as the table reuses it.
  auto cell = TaskCell::loadFromXib();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.days));
    networks::ManagedObject row;
    // Filled by hand with the names the board stores, not the portal's, because fillCell is called
    // directly on a row that has not been through the server.
    row.values = {{"uid", "t"}, {"itemname", "标题"}, {"personliable", "李四"}, {"taskname", "项目"},
                  {"state", c.state}, {"days", c.days}, {"endtime", serverDate(kTodayMillis + 9 * 3600000LL)}};
    TaskViewController::fillCell(*cell, row, c.type);
    EXPECT_EQ(cell->leftImage->accessibilityLabel, c.bullet);
    ASSERT_NE(cell->leftImage->image, nullptr);
    EXPECT_FALSE(cell->leftImage->image->isPlaceholder) << "the bullet is drawn";
    // An empty name stands for a hidden mark, so the label is compared only where a mark is
    // expected.
    if (*c.mark) {
      EXPECT_FALSE(cell->markImgView->hidden);
      EXPECT_EQ(cell->markImgView->accessibilityLabel, c.mark);
    } else {
      EXPECT_TRUE(cell->markImgView->hidden);
    }
    EXPECT_EQ(cell->labelDays->text, c.daysText);
    EXPECT_EQ(cell->labelYuqi->text, c.word);
    EXPECT_EQ(!cell->timeViewBack->hidden, c.timeShown);
    EXPECT_EQ(!cell->viewFinished->hidden, c.finishedShown);
    // 09:00 on 10 March in Shanghai; month and day are written without leading zeros.
    EXPECT_EQ(cell->labelEndTime->text, "2026.3.10");
    EXPECT_EQ(cell->labelTaskName->text, "标题");
    if (c.daysColour) {
      EXPECT_EQ(cell->labelDays->textColor, *c.daysColour);
    }
    // Gray for a completed row, dark for the others. Since the cell is reused, a colour set for
    // one kind of row has to be set back for the next.
    const Color text = c.finishedShown ? Color::rgb255(170, 170, 170) : Color::rgb255(0x54, 0x5c, 0x69);
    for (auto* l : {cell->labelTaskName.get(), cell->labelTaskPeople.get(), cell->labelSuoshu.get(),
                    cell->labelEndTime.get()}) {
      EXPECT_EQ(l->textColor, text);
    }
  }
  // A state the board does not know leaves no mark of the row before.
  networks::ManagedObject odd;
  // The last case left the task_daishenpi.png mark in the cell, so a picture that was not cleared
  // would show up here. The row also lacks its title, people and due time, which fillCell has to
  // cope with.
  odd.values = {{"state", "其他"}, {"days", 3}};
  TaskViewController::fillCell(*cell, odd, 0);
  EXPECT_EQ(cell->markImgView->image, nullptr);
}

TEST_F(TaskBoard, ARowOpensTheTaskDetailsWithTheRow) {
  // A count of -1 puts the row in the overdue section, which is why it is selected at {0, 0}
  // below.
  serve("m/getTodoListForTaskAll.do", listAnswer(nlohmann::json::array({task("t1", "待审批", -1, kNowMillis - kDayMillis)})));
  auto* module = openModule();
  ASSERT_NE(module, nullptr);
  auto* board = boardOf(*module);
  ASSERT_TRUE(board && pumpClock([&] { return board->taskListDataProvider->allDatas.size() == 1; }));
  board->tableViewDidSelectRowAtIndexPath(*board->tableView, {0, 0});
  auto* details = dynamic_cast<SDKViewController*>(host_->topViewController());
  ASSERT_NE(details, nullptr);
  // Without this check the module itself, had nothing been pushed, would pass as the details page.
  ASSERT_NE(details, module);
  ASSERT_TRUE(details->query().has_value());
  // The row travels in the page's query under the key "TaskListEntity", with the stored field
  // names.
  EXPECT_EQ((*details->query())["TaskListEntity"]["uid"], "t1");
}

}  // namespace

namespace {

// The grouping asks the calendar once per day; every row must still land
// in the day the calendar gives it, midnights included.
TEST(TaskBoardGroups, EveryRowLandsInTheDayTheCalendarGivesIt) {
  std::vector<networks::ObjectPtr> rows;
  // A fixed seed gives the same 600 rows on each run, so a failure can be repeated.
  uint64_t seed = 12345;
  const int64_t start = officetest::kNowMillis - 200 * officetest::kDayMillis;
  for (int i = 0; i < 600; ++i) {
    // A linear congruential step; the product wraps around modulo 2^64, which is well defined for
    // unsigned integers.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of such a generator repeat quickly, so 20 of them are shifted away. The
    // remainder spreads the due times over 400 days, starting 200 days before now.
    int64_t millis = start + static_cast<int64_t>((seed >> 20) % (400ULL * officetest::kDayMillis));
    if (i % 50 == 0) millis = millis - millis % 60000;  // some on the minute
    // For i = 97 this adds 97 % 5 = 2 days and takes off 97 % 2 = 1 millisecond: the last
    // millisecond of 11 March, which must not slip into the 12th.
    if (i % 97 == 0) millis = 1773072000000 + (i % 5) * officetest::kDayMillis - (i % 2);  // a Shanghai midnight and a millisecond before
    auto row = std::make_shared<networks::ManagedObject>();
    // With a count of 1 and an open state no row can go to the overdue or completed group, even
    // those whose due time is past, so the due day alone decides its place.
    row->values = {{"uid", std::to_string(i)}, {"state", "待填报"}, {"days", 1},
                   {"endtime", "/Date(" + std::to_string(millis) + ")/"}};
    rows.push_back(row);
  }
  const office::TaskGroups groups = office::groupTasks(rows);
  size_t placed = 0;
  for (const auto& [key, members] : groups.data) {
    for (const auto& row : members) {
      EXPECT_EQ(key, office::dueDayKey(office::taskText(*row, "endtime"))) << office::taskText(*row, "endtime");
      ++placed;
    }
  }
  // Together with the key check in the loop, the equal count shows that no row was dropped or
  // placed twice.
  EXPECT_EQ(placed, rows.size());
  // Keys ascend after the overdue group.
  for (size_t i = 2; i + 1 < groups.taskAllKeys.size(); ++i) {
    // Compared as numbers, not as text. The first key is the overdue group's and the last the
    // completed group's; the loop bounds leave both out of the comparison.
    EXPECT_LT(std::stoull(groups.taskAllKeys[i - 1]), std::stoull(groups.taskAllKeys[i]));
  }
}

}  // namespace

namespace {

// The board's list as a person uses it: pulling it down past its header
// asks for the first page again, scrolling past its end asks for the next,
// a page without new rows bars load-more with "没有更多数据" until the next
// pull, and a failed pull ends with "加载超时".
class TaskBoardPull : public TaskBoard {
 protected:
  // Moves in ten steps, so the list sees a drag under way instead of one jump. A positive dy pulls
  // the content down, a negative one scrolls towards the end.
  static void finger(platform::ui::ScrollView& list, double dy) {
    list.beginDragging();
    for (int i = 0; i < 10; ++i) list.dragBy(0, dy / 10);
    list.endDragging();
  }
  static void pull(platform::ui::ScrollView& list) {
    // Starts from the very top, so that the full 300 points go into the pull wherever the list
    // stood before.
    list.setContentOffset(list.minimumContentOffset());
    finger(list, 300);
  }
  static void toTheEnd(platform::ui::ScrollView& list) {
    // Starts from the very end, so that the drag goes past the last row.
    list.setContentOffset(list.maximumContentOffset());
    finger(list, -160);
  }
  std::string lastPage() {
    // The marker for an empty record keeps back() from being called on an empty list, and shows up
    // readably in a failed comparison.
    auto all = asked(kKeyword);
    return all.empty() ? "<none>" : param(all.back(), "pagenum");
  }
  static constexpr const char* kKeyword = "m/getTodoListForTaskAll.do";
};

TEST_F(TaskBoardPull, PullAsksForTheFirstPageAgainAndTheEndForTheNext) {
  nlohmann::json ten = nlohmann::json::array();
  for (int i = 0; i < 10; ++i) ten.push_back(task("a" + std::to_string(i), "待填报", 3, kNowMillis + 3 * kDayMillis));
  // Three answers lead the list through its states: a full page, a page with one row, and a page
  // with none, which is the one that bars loading more.
  serve(kKeyword, {{"$pages",
                    {{"param", "pagenum"},
                     {"answers",
                      {{"1", listAnswer(ten)},
                       {"2", listAnswer(nlohmann::json::array({task("b", "待审批", 4, kNowMillis + 4 * kDayMillis)}))},
                       {"3", listAnswer(nlohmann::json::array())}}}}}});
  auto* module = openModule();
  ASSERT_NE(module, nullptr);
  auto* board = boardOf(*module);
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(answered());
  ASSERT_NE(board->refreshLoadMoreView, nullptr);
  auto& control = *board->refreshLoadMoreView;
  // The drawn control sits on the board's list.
  EXPECT_EQ(control.superview(), board->tableView.get());
  // The first load's header closes and its words go.
  ASSERT_TRUE(pumpClock([&] { return !control.isRefreshing() && control.refreshRemind().text.empty(); }));
  // Counted once the first load is over, so that it is not taken for the pull's request.
  const size_t before = asked(kKeyword).size();

  pull(*board->tableView);
  EXPECT_TRUE(control.isRefreshing());
  // The words are looked for before the header has closed, as they go away again afterwards.
  ASSERT_TRUE(pumpClock([&] { return control.refreshRemind().text == "已经加载最新数据！"; }));
  ASSERT_TRUE(answered());
  EXPECT_EQ(asked(kKeyword).size(), before + 1);
  EXPECT_EQ(lastPage(), "1");
  ASSERT_TRUE(pumpClock([&] { return !control.isRefreshing(); }));

  toTheEnd(*board->tableView);
  ASSERT_TRUE(answered());
  EXPECT_EQ(lastPage(), "2");
  // The pull replaced the first page instead of adding to it: 10 + 1 = 11, not 21.
  EXPECT_EQ(board->taskListDataProvider->allDatas.size(), 11u);
  // The load has to be finished before the next drag, or that drag would meet a control still busy
  // with the last one.
  ASSERT_TRUE(pumpClock([&] { return !control.isLoadingMore(); }));

  toTheEnd(*board->tableView);
  ASSERT_TRUE(answered());
  EXPECT_EQ(lastPage(), "3");
  ASSERT_TRUE(pumpClock([&] { return control.loadMoreRemind().text == "没有更多数据"; }));
  // Barring load-more is a state of the control, apart from the words it shows; the drag that
  // follows checks that it has an effect.
  EXPECT_FALSE(control.isHasMoreContent());
  // Barred: the end of the list asks for nothing more.
  const size_t barred = asked(kKeyword).size();
  toTheEnd(*board->tableView);
  ASSERT_TRUE(answered());
  EXPECT_EQ(asked(kKeyword).size(), barred);

  // The next pull lifts the bar.
  pull(*board->tableView);
  ASSERT_TRUE(answered());
  EXPECT_EQ(lastPage(), "1");
  // Lifted by the pull's own answer, without any drag at the end of the list.
  EXPECT_TRUE(control.isHasMoreContent());
  ASSERT_TRUE(pumpClock([&] { return !control.isRefreshing(); }));

  // A pull the server fails ends with "加载超时".
  ASSERT_TRUE(pumpClock([&] { return control.refreshRemind().text.empty(); }));
  // The answer no longer parses as JSON. It is set only after the earlier words have gone, so the
  // text waited for next belongs to this pull.
  server_.setBehavior(kKeyword, portalserver::Behavior::make(portalserver::Behavior::Kind::NotJson));
  pull(*board->tableView);
  ASSERT_TRUE(pumpClock([&] { return control.refreshRemind().text == "加载超时"; }));
}

}  // namespace

// Values of every kind the server may send: day counts as text or fractions,
// due times as numbers or without digits, a state that is a number.
TEST(TaskBoardGroups, RowsOfEveryValueKindLandInTheirGroups) {
  // Sets the uid after taking over the values, so that it is there whatever fields a case leaves
  // out.
  auto row = [](const std::string& uid, nlohmann::json values) {
    auto r = std::make_shared<networks::ManagedObject>();
    r->values = std::move(values);
    r->values["uid"] = uid;
    return r;
  };
  const std::string due = "/Date(" + std::to_string(officetest::kNowMillis + 2 * officetest::kDayMillis) + ")/";
  // Rows a to d are due in two days yet do not land on that day: a negative count makes a row
  // overdue whatever its date, and the completed state outranks both. Row f has a due time without
  // digits, g has none, h has a number for its state and a count as text, and i has no count and
  // more digits than 64 bits can hold. The null entry must simply be passed over.
  const std::vector<networks::ObjectPtr> rows = {
      row("a", {{"state", "待填报"}, {"days", -2}, {"endtime", due}}),
      row("b", {{"state", "待填报"}, {"days", "-2"}, {"endtime", due}}),
      row("c", {{"state", "待审批"}, {"days", -3.4}, {"endtime", due}}),
      row("d", {{"state", "已完成"}, {"days", -9}, {"endtime", due}}),
      row("e", {{"state", "待填报"}, {"days", 1}, {"endtime", 1773072000000}}),
      row("f", {{"state", "待填报"}, {"days", 1}, {"endtime", "无"}}),
      row("g", {{"state", "待填报"}, {"days", 1}}),
      row("h", {{"state", 5}, {"days", "2"}, {"endtime", due}}),
      row("i", {{"state", "待填报"}, {"endtime", "/Date(99999999999999999999999)/"}}),
      nullptr,
  };
  // Joins the uids of one group into a string, so that members and order are compared in one go.
  // "-" tells a missing group from an empty one.
  auto uidsIn = [](const office::TaskGroups& groups, const std::string& key) {
    std::string out;
    auto it = groups.data.find(key);
    if (it == groups.data.end()) return std::string("-");
    for (const auto& r : it->second) out += office::taskText(*r, "uid");
    return out;
  };
  const office::TaskGroups groups = office::groupTasks(rows);
  auto uids = [&](const std::string& key) { return uidsIn(groups, key); };
  // c has -3.4 and leads; a has -2 and b "-2", so text and number count as equal and keep the
  // order of the list.
  EXPECT_EQ(uids(office::kOverdueGroupKey), "cab");  // most overdue first, equal counts in order
  EXPECT_EQ(uids(office::kCompletedGroupKey), "d");
  EXPECT_EQ(uids(office::dueDayKey("1773072000000")), "e");
  // A time past every calendar shares the day of no time.
  EXPECT_EQ(uids(office::dueDayKey("")).substr(0, 2), "fg");
  // Five rows carry this due time, but a to d went to the overdue and completed groups.
  EXPECT_EQ(uids(office::dueDayKey(due)), "h");
  EXPECT_EQ(uids(office::dueDayKey("/Date(99999999999999999999999)/")).back(), 'i');
  // The shared group keeps the list's order when that day comes first.
  const office::TaskGroups dayFirst = office::groupTasks({rows[8], rows[5], rows[0], rows[6]});
  // The list passed is i, f, a, g; a leaves for the overdue group and the others stay in the order
  // they came.
  EXPECT_EQ(uidsIn(dayFirst, office::dueDayKey("")), "ifg");
  EXPECT_EQ(uidsIn(dayFirst, office::kOverdueGroupKey), "a");
  // Overdue, the shared day and completed: the completed key is listed although no row here is
  // completed, so a key in taskAllKeys need not have rows in data.
  EXPECT_EQ(dayFirst.taskAllKeys.size(), 3u);
  ASSERT_GE(groups.taskAllKeys.size(), 2u);
  EXPECT_EQ(groups.taskAllKeys.front(), office::kOverdueGroupKey);
  EXPECT_EQ(groups.taskAllKeys.back(), office::kCompletedGroupKey);
  size_t placed = 0;
  for (const auto& [key, members] : groups.data) placed += members.size();
  // One fewer than the list, for the null entry.
  EXPECT_EQ(placed, rows.size() - 1);
}

// The board keeps each row's place with the row; every way of writing a
// row's values moves it on the next grouping, and a row that took another's
// values takes their place too.
TEST(TaskBoardGroups, ARowWhoseValuesChangeMovesOnTheNextGrouping) {
  const std::string due = "/Date(" + std::to_string(officetest::kNowMillis + 2 * officetest::kDayMillis) + ")/";
  auto task = [&](const std::string& uid, const char* state, int days) {
    auto r = std::make_shared<networks::ManagedObject>();
    r->values = {{"uid", uid}, {"state", state}, {"days", days}, {"endtime", due}};
    return r;
  };
  // Groups the rows afresh on each call and gives the key of the first group found to hold the
  // uid, so each call is the "next grouping" for whatever was written before it.
  auto groupOf = [](const std::vector<networks::ObjectPtr>& rows, const std::string& uid) {
    const office::TaskGroups groups = office::groupTasks(rows);
    for (const auto& [key, members] : groups.data) {
      for (const auto& r : members) {
        if (office::taskText(*r, "uid") == uid) return key;
      }
    }
    // Written as a std::string so that both returns of the lambda deduce the same type.
    return std::string("-");
  };
  const auto a = task("a", "待填报", 2);
  const auto other = task("o", "待填报", -4);
  const std::vector<networks::ObjectPtr> rows = {a, other};
  const std::string day = office::dueDayKey(due);
  ASSERT_EQ(groupOf(rows, "a"), day);
  ASSERT_EQ(groupOf(rows, "a"), day);  // from what the row keeps

  // The writes build on each other and must run in this order: "edit" changes the count of -1 left
  // by "whole values", and the last one removes the due time from that same row. Each expected
  // group differs from the one before, so a row left in its old place fails at the very step that
  // missed the change.
  const struct {
    const char* what;
    std::function<void()> write;
    std::string group;
  } writes[] = {
      {"subscript", [&] { a->values["state"] = "已完成"; }, office::kCompletedGroupKey},
      {"whole values", [&] { a->values = {{"uid", "a"}, {"state", "待填报"}, {"days", -1}, {"endtime", due}}; }, office::kOverdueGroupKey},
      {"edit", [&] { a->values.edit()["days"] = 3; }, day},
      {"erased due time", [&] { a->values.edit().erase("endtime"); }, office::dueDayKey("")},
  };
  for (const auto& w : writes) {
    w.write();
    EXPECT_EQ(groupOf(rows, "a"), w.group) << w.what;
  }
  // Another row's values, places kept with them included: the copy is placed
  // by what it now holds.
  ASSERT_EQ(groupOf(rows, "o"), office::kOverdueGroupKey);
  *a = *task("a", "已完成", 5);
  // The row had been placed on the day of no due time; the assigned values are completed, and the
  // new place has to follow them.
  EXPECT_EQ(groupOf(rows, "a"), office::kCompletedGroupKey);
  *a = *other;
  // The copy took the uid as well, so both rows now answer to "o" and groupOf could not tell them
  // apart. The size of the overdue group shows that both are there.
  EXPECT_EQ(office::taskText(*a, "uid"), "o");
  const office::TaskGroups both = office::groupTasks(rows);
  EXPECT_EQ(both.data.at(office::kOverdueGroupKey).size(), 2u);
}

// A list of more overdue day counts and due days than the grouping's small
// tables hold: the overdue rows still come most overdue first, rows of one
// count in the list's order, and each day keeps its rows in order.
TEST(TaskBoardGroups, ManyDayCountsAndDueDaysKeepTheirOrder) {
  std::vector<networks::ObjectPtr> rows;
  for (int i = 0; i < 1200; ++i) {
    auto r = std::make_shared<networks::ManagedObject>();
    // Even rows are overdue and odd ones are not, which gives 600 of each.
    const bool late = i % 2 == 0;
    // Halving i before the remainder gives the 600 rows that are not overdue 300 different days,
    // with two rows on each.
    const int64_t due = officetest::kNowMillis + (i / 2 % 300) * officetest::kDayMillis;
    // The multiplier scatters the counts so that they do not arrive sorted: i = 2 gives 15838 %
    // 400 = 238, a count of -239. As i is even for these rows, 200 different counts come up with
    // three rows each, which is what puts the order among equal counts to the test.
    r->values = {{"uid", i},
                 {"state", "待填报"},
                 {"days", late ? -1 - (i * 7919) % 400 : 1},
                 {"endtime", "/Date(" + std::to_string(due) + ")/"}};
    rows.push_back(r);
  }
  const office::TaskGroups groups = office::groupTasks(rows);
  const auto& overdue = groups.data.at(office::kOverdueGroupKey);
  ASSERT_EQ(overdue.size(), 600u);
  for (size_t k = 1; k < overdue.size(); ++k) {
    const int64_t before = office::taskDays(*overdue[k - 1]), now = office::taskDays(*overdue[k]);
    ASSERT_LE(before, now) << k;
    if (before == now) {
      // index is the row's place in the list the groups were made from, so it has to rise among
      // rows with equal counts.
      ASSERT_LT(overdue[k - 1].index, overdue[k].index) << k;
    }
  }
  size_t placed = overdue.size();
  for (const auto& key : groups.taskAllKeys) {
    // The overdue rows are counted already, and a listed key may have no entry in data; at() would
    // throw for it.
    if (key == office::kOverdueGroupKey || !groups.data.count(key)) continue;
    const auto& members = groups.data.at(key);
    for (size_t k = 0; k < members.size(); ++k) {
      EXPECT_EQ(office::dueDayKey(office::taskText(*members[k], "endtime")), key);
      if (k > 0) {
        EXPECT_LT(members[k - 1].index, members[k].index);
      }
    }
    placed += members.size();
  }
  EXPECT_EQ(placed, rows.size());
  // 300 due days plus the overdue and completed keys, the latter listed without any rows.
  EXPECT_EQ(groups.taskAllKeys.size(), 300u + 2);
}

// The groups name the rows of the list they were made from: a row is found
// at its place, or where it went if the list changed, and not once gone.
TEST(TaskBoardGroups, AGroupedRowIsFoundInTheListUntilItLeavesIt) {
  std::vector<networks::ObjectPtr> rows;
  for (int i = 0; i < 4; ++i) {
    auto r = std::make_shared<networks::ManagedObject>();
    // Completed rows need no count or due time to be placed, and they keep the order of the list,
    // so done[2] stands for rows[2].
    r->values = {{"uid", i}, {"state", "已完成"}};
    rows.push_back(r);
  }
  const office::TaskGroups groups = office::groupTasks(rows);
  const auto& done = groups.data.at(office::kCompletedGroupKey);
  ASSERT_EQ(done.size(), 4u);
  EXPECT_EQ(office::rowIn(rows, done[2]), rows[2]);
  const networks::ObjectPtr third = rows[2];
  // Row 2 now sits at index 1 and row 0 at index 2, so a lookup that trusted the remembered place
  // would return the wrong row. Row 1 is left out.
  std::vector<networks::ObjectPtr> changed = {rows[3], third, rows[0]};
  EXPECT_EQ(office::rowIn(changed, done[2]), third);  // moved
  EXPECT_EQ(office::rowIn(changed, done[1]), nullptr);  // gone
  changed[1] = std::make_shared<networks::ManagedObject>(*third);  // its values, another row
  // A row is recognised by being the same object; equal values are not enough.
  EXPECT_EQ(office::rowIn(changed, done[2]), nullptr);
  // A default reference names no row and gives null, even though the list has rows.
  EXPECT_EQ(office::rowIn(changed, office::TaskRowRef{}), nullptr);
}
