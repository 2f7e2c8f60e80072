// The new and edit project forms against the test portal: the form's own
// refusals, a created project reported to the list, the server's refusal
// kept in the form, and the edit form saving only when the server saved.
#include <gtest/gtest.h>

#include <map>

#include "Utils/custom_action_sheet.h"
#include "Utils/qz_utils.h"
#include "office/projects/edit_project_view_controller.h"
#include "office/projects/new_project_view_controller.h"
#include "office/projects/project_pickers.h"
#include "office/projects/project_view_controller.h"
#include "office/tasks/new_task_view_controller.h"
#include "office/tasks/picker_row_name.h"
#include "office/tasks/select_member_view_controller.h"
#include "office/tasks/task_pages.h"
#include "platform/ui/pickers.h"
#include "platform/ui/screen.h"
#include "project_screen_fixture.h"

namespace {

class ProjectForms : public officetest::ProjectScreens {
 protected:
  void SetUp() override {
    ProjectScreens::SetUp();
    office::installTaskPages();
  }
  std::shared_ptr<platform::ui::ActionSheet> frontSheet() {
    return std::dynamic_pointer_cast<platform::ui::ActionSheet>(platform::ui::ModalPanel::frontPanel());
  }
  // Picks a person in the member picker by name; the picker starts with
  // the members already chosen.
  void choose(NewProjectViewController& form, const std::string& name) {
    ASSERT_TRUE(form.bjGridView->addButton);
    form.tableView->scrollToRowAtIndexPath({2, 1}, platform::ui::TableViewScrollPosition::Top, false);
    ASSERT_TRUE(tap(*form.bjGridView->addButton));
    settle();
    auto* shown = dynamic_cast<platform::ui::NavigationController*>(form.presentedViewController());
    ASSERT_NE(shown, nullptr);
    auto* picker = dynamic_cast<SelectMemberViewController*>(shown->topViewController());
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(answered());
    settle();
    EXPECT_EQ(picker->opening->chosen.size(), form.memagerArray.size());
    int row = -1;
    for (int r = 0; r < picker->tableView->numberOfRowsInSection(0); ++r) {
      if (pickerRowName(*picker, r) == name) row = r;
    }
    ASSERT_GE(row, 0) << "no " << name << " to choose";
    ASSERT_TRUE(tapRow(*picker->tableView, {0, row}));
    settle();
    picker->confirmButton->simulateTap();  // a bar button: the bar is drawn apart from the page
    ASSERT_TRUE(until([&] { return form.presentedViewController() == nullptr; }));
    settle();
  }
  // Opens the type sheet from its row, checks the row it opens on, spins
  // the picker to a row and closes the sheet with "完成" (or "取消").
  void chooseType(NewProjectViewController& form, int opensOn, int row, bool done = true) {
    ASSERT_TRUE(tapRow(*form.tableView, {0, 0}));
    settle();
    auto sheet = std::dynamic_pointer_cast<CustomActionSheet>(platform::ui::ModalPanel::frontPanel());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->actionSheetType, 1);
    EXPECT_EQ(sheet->titleLabel->text, "项目类型");
    platform::ui::PickerView* picker = nullptr;
    for (const auto& v : sheet->contentView->subviews()) {
      if (auto* p = dynamic_cast<platform::ui::PickerView*>(v.get())) picker = p;
    }
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->showsSelectionIndicator);
    ASSERT_EQ(picker->numberOfRowsInComponent(0), 2);
    EXPECT_EQ(picker->titleForRowForComponent(0, 0), "固定项目");
    EXPECT_EQ(picker->titleForRowForComponent(1, 0), "新增项目");
    EXPECT_EQ(picker->selectedRowInComponent(0), opensOn);
    picker->spinToRowInComponent(row, 0);
    (done ? sheet->doneButton : sheet->cancelButton)->simulateTap();  // the sheet is drawn apart from the window
    settle();
    EXPECT_EQ(platform::ui::ModalPanel::frontPanel(), nullptr);
  }
  std::string closeAlert() {
    auto alert = frontAlert();
    if (!alert) return "(none)";
    const std::string text = alert->message;
    alert->tapButtonAtIndex(0);
    settle();
    return text;
  }
  // Taps "编辑", the member grid's add tile and "保存项目" on an edit form
  // that has not read its project: each only says why, nothing changes and
  // nothing is sent.
  void refusesEverything(EditProjectViewController& form, const std::string& why) {
    ASSERT_TRUE(form.editBtn->press());
    EXPECT_EQ(closeAlert(), why);
    EXPECT_FALSE(form.isEdit);
    EXPECT_FALSE(form.projectDescTextField->enabled());
    form.tableView->scrollToRowAtIndexPath({2, 1}, platform::ui::TableViewScrollPosition::Top, false);
    settle();
    ASSERT_NE(form.bjGridView->addTile(), nullptr);
    ASSERT_TRUE(tap(*form.bjGridView->addTile()));
    settle();
    EXPECT_EQ(form.presentedViewController(), nullptr) << "no member picker";
    EXPECT_EQ(closeAlert(), why);
    form.tableView->scrollToRowAtIndexPath({3, 0}, platform::ui::TableViewScrollPosition::Bottom, false);
    settle();
    ASSERT_TRUE(tap(*form.createButton));
    settle();
    EXPECT_EQ(closeAlert(), why);
    EXPECT_EQ(lastInsert(), nullptr) << "nothing was saved over the project";
  }
  const portalserver::RecordedRequest* lastInsert() {
    static portalserver::RecordedRequest kept;
    kept = {};
    for (const auto& r : server_.requests()) {
      if (r.path.find("insterProject.do") != std::string::npos) kept = r;
    }
    return kept.path.empty() ? nullptr : &kept;
  }
};

TEST_F(ProjectForms, TheFormRefusesWhatItCannotSend) {
  auto* form = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(form, nullptr);
  form->createProject();
  EXPECT_EQ(closeAlert(), "项目名称不能为空！");
  form->projectNameTextField->setText("机房搬迁");
  form->createProject();
  EXPECT_EQ(closeAlert(), "责任人不能为空！");
  EXPECT_EQ(lastInsert(), nullptr) << "nothing was sent";
}

TEST_F(ProjectForms, ACreatedProjectReachesTheListThatOpenedTheForm) {
  auto* list = open<ProjectViewController>("vivuruza://ProjectViewController");
  ASSERT_NE(list, nullptr);
  list->addProduct();
  settle();
  auto* form = dynamic_cast<NewProjectViewController*>(nav_->topViewController());
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(answered());
  EXPECT_EQ(form->delegate, list);

  // The type sheet: "取消" changes nothing; "新增项目" clears a typed name,
  // and the sheet opens on it again.
  form->projectNameTextField->setText("旧名字");
  chooseType(*form, 0, 1, false);
  EXPECT_EQ(form->projectType, 1);
  EXPECT_EQ(form->projectTypeLabel->text, "固定项目");
  EXPECT_EQ(form->projectNameTextField->text(), "旧名字");
  chooseType(*form, 0, 1);
  EXPECT_EQ(form->projectType, 3);
  EXPECT_EQ(form->projectTypeLabel->text, "新增项目");
  EXPECT_EQ(form->projectNameTextField->text(), "");
  chooseType(*form, 1, 1);
  EXPECT_EQ(form->projectType, 3);

  form->projectNameTextField->setText("机房搬迁");
  choose(*form, "王五");
  choose(*form, "李四");
  choose(*form, "王五");  // chosen twice: kept once, in its first place
  ASSERT_EQ(form->memagerArray.size(), 2u);
  form->createProject();
  ASSERT_TRUE(answered());
  const auto* sent = lastInsert();
  ASSERT_NE(sent, nullptr);
  // The action's "m" segment, then its keyword "m/insterProject.do".
  EXPECT_EQ(sent->path, "/tormi3v/m/m/insterProject.do");
  EXPECT_EQ(sent->params.find("userid")->second, "zhangsan");
  const auto project = nlohmann::json::parse(sent->params.find("project")->second);
  EXPECT_EQ(project["TaskName"], "机房搬迁");
  EXPECT_EQ(project["type"], 3);
  EXPECT_EQ(project["personliable"], "wangwu,lisi");
  EXPECT_EQ(project["tasklevel"], 3);
  EXPECT_EQ(project["TaskList"], nlohmann::json::array());

  EXPECT_EQ(closeAlert(), "项目创建成功！");
  ASSERT_TRUE(answered());
  settle();
  EXPECT_EQ(nav_->topViewController(), list);
  EXPECT_EQ(list->projectType, 3);
  ASSERT_EQ(list->tableview->numberOfSections(), 2);
  auto first = std::dynamic_pointer_cast<ProjectListCell>(list->tableview->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->projectNameLabel->text, "机房搬迁");
}

TEST_F(ProjectForms, TheMemberGridShowsTheChosenAndItsBadgesRemoveThem) {
  auto* form = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(form, nullptr);
  form->projectNameTextField->setText("年度计划");
  choose(*form, "王五");
  choose(*form, "李四");
  auto& grid = *form->bjGridView;
  EXPECT_TRUE(grid.isDescendantOfView(form->tableView.get())) << "the grid is the row under 选择责任人";
  EXPECT_EQ(grid.names(), (std::vector<std::string>{"王五", "李四"}));
  EXPECT_GT(form->tableView->rectForRowAtIndexPath({2, 1}).height(), 0);
  ASSERT_TRUE(tap(*grid.deleteBadges()[0]));
  settle();
  EXPECT_EQ(grid.names(), (std::vector<std::string>{"李四"}));
  ASSERT_EQ(form->memagerArray.size(), 1u);

  // The add tile opens the member picker.
  ASSERT_NE(grid.addTile(), nullptr);
  ASSERT_TRUE(tap(*grid.addTile()));
  settle();
  EXPECT_NE(dynamic_cast<platform::ui::NavigationController*>(form->presentedViewController()), nullptr);
  answered();
  form->dismissViewControllerAnimated(false);
  settle();

  form->createProject();
  ASSERT_TRUE(answered());
  ASSERT_NE(lastInsert(), nullptr);
  EXPECT_EQ(nlohmann::json::parse(lastInsert()->params.find("project")->second)["personliable"], "lisi");
  EXPECT_EQ(closeAlert(), "项目创建成功！");
}

// A fixed project's name can be taken from the fixed projects; a new
// project's name row has no such choice.
TEST_F(ProjectForms, AFixedProjectsNameComesFromItsPicker) {
  auto* form = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->fixationButton->isDescendantOfView(form->tableView.get()));
  ASSERT_TRUE(tap(*form->fixationButton));
  settle();
  auto* shown = dynamic_cast<platform::ui::NavigationController*>(form->presentedViewController());
  ASSERT_NE(shown, nullptr);
  auto* picker = dynamic_cast<SelectFixationProjectViewController*>(shown->topViewController());
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(answered());
  settle();
  EXPECT_EQ(server_.requests().back().params.find("type")->second, "1");
  ASSERT_GE(picker->tableView->numberOfRowsInSection(0), 2);
  ASSERT_TRUE(tapRow(*picker->tableView, {0, 1}));
  ASSERT_TRUE(until([&] { return form->presentedViewController() == nullptr; }));
  settle();
  EXPECT_EQ(form->projectNameTextField->text(), "年度计划");

  // "新增项目" takes the choice away.
  chooseType(*form, 0, 1);
  EXPECT_FALSE(form->fixationButton->isDescendantOfView(form->tableView.get()));
}

TEST_F(ProjectForms, AServerRefusalKeepsTheFormAndSaysWhy) {
  server_.setBehavior("insterProject.do",
                      portalserver::Behavior::make(portalserver::Behavior::Kind::Json, {{"status", 1}, {"msg", "项目名称重复"}}));
  auto* form = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(form, nullptr);
  form->projectNameTextField->setText("年度计划");
  choose(*form, "李四");
  form->createProject();
  ASSERT_TRUE(answered());
  EXPECT_EQ(closeAlert(), "项目名称重复");
  EXPECT_EQ(nav_->topViewController(), form);
  EXPECT_EQ(form->projectNameTextField->text(), "年度计划");
  EXPECT_FALSE(form->progressHUD->isShown());
}

// The priority switch shows the level the form sends: high until the user
// taps another, in the new form and in the edit form.
TEST_F(ProjectForms, ThePrioritySwitchShowsTheLevelThatIsSent) {
  auto chosen = [](NewProjectViewController& form) {
    int shown = -1;
    for (size_t i = 0; i < form.prioritySegment->buttons.size(); ++i) {
      const auto& b = *form.prioritySegment->buttons[i];
      if (b.selected() && !b.hidden) shown = static_cast<int>(i) + 1;
    }
    return shown;
  };
  auto sentLevel = [&](NewProjectViewController& form) {
    form.createProject();
    EXPECT_TRUE(answered());
    const auto* sent = lastInsert();
    closeAlert();
    if (!sent) return -1;
    const auto project = nlohmann::json::parse(sent->params.find("project")->second);
    return project.contains("tasklevel") ? project["tasklevel"].get<int>() : 0;  // 0: none sent
  };
  server_.setBehavior("insterProject.do",
                      portalserver::Behavior::make(portalserver::Behavior::Kind::Json, {{"status", 1}, {"msg", "稍后再试"}}));
  auto* form = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(form, nullptr);
  form->projectNameTextField->setText("年度计划");
  choose(*form, "李四");
  EXPECT_EQ(chosen(*form), 3);
  EXPECT_EQ(sentLevel(*form), 3);
  struct Tap {
    size_t button;
    int level;
  };
  for (const Tap& t : {Tap{0, 1}, Tap{1, 2}, Tap{2, 3}}) {
    SCOPED_TRACE(t.level);
    ASSERT_TRUE(tap(*form->prioritySegment->buttons[t.button]));
    EXPECT_EQ(chosen(*form), t.level);
    EXPECT_EQ(sentLevel(*form), t.level);
  }
  nav_->popViewControllerAnimated(false);
  settle();

  // The edit form shows and sends back the level the project's details
  // hold; details without one leave the server's level alone.
  struct Held {
    nlohmann::json level;  // null: the details carry none
    int shown;
    int sent;
  };
  for (const Held& h : {Held{nullptr, 3, 0}, Held{1, 1, 1}, Held{2, 2, 2}, Held{3, 3, 3}}) {
    SCOPED_TRACE(h.level.dump());
    nlohmann::json details = server_.fixture("m/projectDetails.do");
    if (h.level.is_null()) {
      details["$pages"]["answers"]["p1"]["info"].erase("tasklevel");
    } else {
      details["$pages"]["answers"]["p1"]["info"]["tasklevel"] = h.level;
    }
    server_.setFixture("m/projectDetails.do", details);
    auto* edit = open<EditProjectViewController>("vivuruza://EditProjectViewController?ID=p1&TaskName=年度计划");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(chosen(*edit), h.shown) << "read-only: only one level shows";
    EXPECT_EQ(sentLevel(*edit), h.sent) << "an untouched save";
    edit->editAction();
    EXPECT_EQ(chosen(*edit), h.sent > 0 ? h.sent : -1) << "edit mode marks only a known level";
    choose(*edit, "李四");
    EXPECT_EQ(sentLevel(*edit), h.sent);
    ASSERT_TRUE(tap(*edit->prioritySegment->buttons[1]));
    EXPECT_EQ(chosen(*edit), 2);
    EXPECT_EQ(sentLevel(*edit), 2);
    nav_->popViewControllerAnimated(false);
    settle();
  }
}

// A day chosen in the "开始时间" sheet changes only the start day, and both
// days go with the project, written without leading zeros.
TEST_F(ProjectForms, TheStartSheetSetsOnlyTheStartDayAndBothDaysAreSent) {
  auto* form = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(form, nullptr);
  const std::string node = form->projectTimeLabel->text;
  ASSERT_TRUE(tapRow(*form->tableView, {1, 2}));
  settle();
  auto sheet = std::dynamic_pointer_cast<CustomActionSheet>(platform::ui::ModalPanel::frontPanel());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->titleLabel->text, "开始时间");
  platform::ui::DatePicker* picker = nullptr;
  for (const auto& v : sheet->contentView->subviews()) {
    if (auto* p = dynamic_cast<platform::ui::DatePicker*>(v.get())) picker = p;
  }
  ASSERT_NE(picker, nullptr);
  picker->setDate(QZUtils::timeFromTimeStringDateFormat("2026-09-05", "yyyy-MM-dd"));
  sheet->done();
  settle();
  EXPECT_EQ(form->projectStartTimeLable->text, "2026年9月5日");
  EXPECT_EQ(form->projectTimeLabel->text, node);
  // Opened again, the sheet starts at today, not at the day chosen.
  ASSERT_TRUE(tapRow(*form->tableView, {1, 2}));
  settle();
  sheet = std::dynamic_pointer_cast<CustomActionSheet>(platform::ui::ModalPanel::frontPanel());
  ASSERT_NE(sheet, nullptr);
  picker = nullptr;
  for (const auto& v : sheet->contentView->subviews()) {
    if (auto* p = dynamic_cast<platform::ui::DatePicker*>(v.get())) picker = p;
  }
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(QZUtils::dateStringWithTimeDateFormat(picker->date(), "yyyy年M月d日"), node);
  sheet->cancelButton->simulateTap();
  settle();
  EXPECT_EQ(form->projectStartTimeLable->text, "2026年9月5日");

  form->projectNameTextField->setText("年度计划");
  choose(*form, "李四");
  form->createProject();
  ASSERT_TRUE(answered());
  ASSERT_NE(lastInsert(), nullptr);
  const auto project = nlohmann::json::parse(lastInsert()->params.find("project")->second);
  EXPECT_EQ(project["begintime"], "2026-9-5");
  EXPECT_EQ(project["endtime"],
            QZUtils::dateStringWithTimeDateFormat(QZUtils::timeFromTimeStringDateFormat(node, "yyyy年M月d日"), "yyyy-M-d"));
  EXPECT_EQ(closeAlert(), "项目创建成功！");
}

// The section headers scroll away with the rows: the top inset follows the
// offset down to the header's 10 points.
TEST_F(ProjectForms, HeadersScrollAwayWithTheRows) {
  auto* form = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(form, nullptr);
  auto& table = *form->tableView;
  EXPECT_EQ(table.contentInset.top, 0);
  struct Step {
    double offset;
    double inset;
  };
  // Down the list, back up, and pulled past the top (which keeps the inset).
  for (const Step& st : {Step{4, -4}, Step{9.5, -9.5}, Step{10, -10}, Step{60, -10}, Step{3, -3}, Step{-20, -3}}) {
    SCOPED_TRACE(st.offset);
    table.setContentOffset({0, st.offset});
    EXPECT_EQ(table.contentInset.top, st.inset);
  }
}

TEST_F(ProjectForms, TheTextRowsEndInAHalfPointLineAndTheFieldsReturnWithDone) {
  auto* form = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->projectNameTextField->returnKeyType, platform::ui::ReturnKeyType::Done);
  EXPECT_EQ(form->projectDescTextField->returnKeyType, platform::ui::ReturnKeyType::Done);
  auto& table = *form->tableView;
  std::map<std::string, bool> lined;
  for (int s = 0; s < table.numberOfSections(); ++s) {
    for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
      table.scrollToRowAtIndexPath({s, r}, platform::ui::TableViewScrollPosition::Top, false);
      auto cell = table.cellForRowAtIndexPath({s, r});
      if (!cell || cell->textLabel().text.empty()) continue;
      bool line = false;
      for (const auto& v : cell->contentView().subviews()) {
        line |= v->frame() == platform::ui::Rect(15, 43.5, platform::ui::Screen::width(), 0.5) &&
                v->backgroundColor == platform::ui::Color::rgb255(206, 214, 223);
      }
      lined[cell->textLabel().text] = line;
    }
  }
  EXPECT_EQ(lined, (std::map<std::string, bool>{{"项目类型", false}, {"项目名称", true}, {"项目描述", true},
                                                 {"开始时间", true}, {"节点时间", true}, {"优先级", false},
                                                 {"选择责任人", true}}));
}

// Only the type and the two date rows answer a tap; the people are chosen
// from the grid's add tile, the tasks and the project from their buttons.
TEST_F(ProjectForms, OnlyTheTypeAndDateRowsAnswerATap) {
  account().userPermissionType = 3;  // the form takes tasks too
  auto* form = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(form, nullptr);
  auto& table = *form->tableView;
  ASSERT_EQ(table.numberOfSections(), 4);
  std::map<std::pair<int, int>, bool> opens;
  for (int s = 0; s < table.numberOfSections(); ++s) {
    for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
      if (table.rectForRowAtIndexPath({s, r}).height() <= 0) continue;
      ASSERT_TRUE(form->projectNameTextField->becomeFirstResponder());
      table.scrollToRowAtIndexPath({s, r}, platform::ui::TableViewScrollPosition::Top, false);
      server_.clearRecords();
      form->tableViewDidSelectRowAtIndexPath(table, {s, r});
      settle();
      EXPECT_FALSE(form->projectNameTextField->isFirstResponder()) << s << "," << r << ": every tap ends the typing";
      const bool opened = platform::ui::ModalPanel::frontPanel() != nullptr || form->presentedViewController() != nullptr ||
                          nav_->topViewController() != form;
      opens[{s, r}] = opened;
      EXPECT_TRUE(server_.requests().empty()) << s << "," << r;
      platform::ui::ModalPanel::dismissAllWithoutCalls();
      settle();
    }
  }
  const std::map<std::pair<int, int>, bool> expected = {
      {{0, 0}, true},  {{1, 0}, false}, {{1, 1}, false}, {{1, 2}, true}, {{1, 3}, true},
      {{1, 4}, false}, {{2, 0}, false}, {{2, 1}, false}, {{3, 0}, false}, {{3, 1}, false}};
  EXPECT_EQ(opens, expected);
  // The people come from the grid's add tile.
  form->tableView->scrollToRowAtIndexPath({2, 1}, platform::ui::TableViewScrollPosition::Top, false);
  ASSERT_TRUE(form->bjGridView->addButton);
  ASSERT_TRUE(tap(*form->bjGridView->addButton));
  settle();
  auto* shown = dynamic_cast<platform::ui::NavigationController*>(form->presentedViewController());
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(dynamic_cast<SelectMemberViewController*>(shown->topViewController()), nullptr);
  ASSERT_TRUE(answered());
}

// The edit form lines its status and type rows too, and none of its rows
// shows a disclosure indicator, in either mode.
TEST_F(ProjectForms, TheEditFormsRowsAreLinedAndShowNoIndicator) {
  auto* form = open<EditProjectViewController>("vivuruza://EditProjectViewController?ID=p1&TaskName=年度计划");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(answered());
  settle();
  for (bool editing : {false, true}) {
    SCOPED_TRACE(editing ? "editing" : "reading");
    if (editing) form->editAction();
    auto& table = *form->tableView;
    std::map<std::string, bool> lined;
    for (int s = 0; s < table.numberOfSections(); ++s) {
      for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
        table.scrollToRowAtIndexPath({s, r}, platform::ui::TableViewScrollPosition::Top, false);
        auto cell = table.cellForRowAtIndexPath({s, r});
        if (!cell) continue;
        EXPECT_EQ(cell->accessoryType, platform::ui::TableViewCellAccessoryType::None) << s << "," << r;
        if (cell->textLabel().text.empty()) continue;
        bool line = false;
        for (const auto& v : cell->contentView().subviews()) {
          line |= v->frame() == platform::ui::Rect(15, 43.5, platform::ui::Screen::width(), 0.5);
        }
        lined[cell->textLabel().text] = line;
      }
    }
    EXPECT_EQ(lined, (std::map<std::string, bool>{{"风险等级", true}, {"时间进度", true}, {"项目类型", true},
                                                   {"项目名称", true}, {"项目描述", true}, {"开始时间", true},
                                                   {"节点时间", true}, {"优先级", false}, {"选择责任人", true}}));
  }
}

TEST_F(ProjectForms, ATaskRowsDeleteButtonRemovesTheTaskItShows) {
  account().userPermissionType = 3;  // an account that adds tasks
  auto* form = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(form, nullptr);
  auto task = [](const std::string& name) {
    return nlohmann::json{{"Bussinesstitle", name},
                          {"BeginTime", "2026-3-1"},
                          {"EndTime", "2026-3-9"},
                          {"WorkFlowList", nlohmann::json::array({{{"username", "lisi"}, {"cnname", "李四"}},
                                                                  {{"username", "zhangsan"}, {"cnname", "张三"}}})}}
        .dump();
  };
  // Each task as the task form hands it back in its add-to-project mode.
  auto taskForm = std::make_shared<NewTaskViewController>("vivuruza://NewTaskViewController?TaskShowType=1",
                                                          nlohmann::json::object());
  for (const char* name : {"甲", "乙", "丙"}) ASSERT_TRUE(form->addNewTaskSucceedTaskInfo(*taskForm, task(name)));
  settle();
  auto& table = *form->tableView;
  ASSERT_EQ(table.numberOfRowsInSection(3), 5);
  // The delete button of the row that shows a task's name.
  auto removeShown = [&](const std::string& name) {
    for (int r = 1; r < table.numberOfRowsInSection(3); ++r) {
      table.scrollToRowAtIndexPath({3, r}, platform::ui::TableViewScrollPosition::Top, false);
      settle();
      auto cell = table.cellForRowAtIndexPath({3, r});
      if (!cell) continue;
      for (const auto& v : cell->contentView().subviews()) {
        auto* b = dynamic_cast<platform::ui::Button*>(v.get());
        if (b && b->accessibilityLabel == "删除 " + name) {
          b->simulateTap();
          settle();
          return true;
        }
      }
    }
    return false;
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& t : form->allTaskArray) out.push_back(t.value("Bussinesstitle", ""));
    return out;
  };
  table.scrollToRowAtIndexPath({3, 2}, platform::ui::TableViewScrollPosition::Top, false);
  settle();
  const auto second = table.cellForRowAtIndexPath({3, 2});
  ASSERT_TRUE(second);
  ASSERT_TRUE(removeShown("甲"));
  EXPECT_EQ(names(), (std::vector<std::string>{"乙", "丙"}));
  EXPECT_EQ(table.numberOfRowsInSection(3), 4);
  // Only the deleted row goes: the next one moves up with its cell.
  EXPECT_EQ(table.cellForRowAtIndexPath({3, 1}), second);
  // The rows that moved up remove their own task, not the one once there.
  ASSERT_TRUE(removeShown("丙"));
  EXPECT_EQ(names(), (std::vector<std::string>{"乙"}));
  ASSERT_TRUE(removeShown("乙"));
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(table.numberOfRowsInSection(3), 2);
  EXPECT_FALSE(table.lastUpdateWasInconsistent());
}

TEST_F(ProjectForms, LeavingAsksFirst) {
  auto* form = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(form, nullptr);
  form->askToLeave();
  auto alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message, "是否放弃创建项目");
  ASSERT_TRUE(alert->tapButtonAtIndex(0));  // "继续编辑"
  settle();
  EXPECT_EQ(nav_->topViewController(), form);
  form->askToLeave();
  ASSERT_TRUE(frontAlert()->tapButtonAtIndex(1));  // "放弃"
  settle();
  EXPECT_EQ(nav_->topViewController(), root_.get());
}

TEST_F(ProjectForms, TheEditFormSavesOnlyWhatTheServerSaved) {
  // A project the server knows, created first through it.
  auto* created = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(created, nullptr);
  created->projectNameTextField->setText("机房搬迁");
  choose(*created, "李四");
  created->createProject();
  ASSERT_TRUE(answered());
  EXPECT_EQ(closeAlert(), "项目创建成功！");

  struct Case {
    const char* id;
    const char* said;
  };
  for (const Case& c : {Case{"p2", "项目已保存！"}, Case{"new-1", "项目已保存！"}}) {
    SCOPED_TRACE(c.id);
    auto* form = open<EditProjectViewController>(std::string("vivuruza://EditProjectViewController?ID=") + c.id +
                                                 "&TaskName=机房搬迁");
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->projectNameTextField->enabled()) << "the form opens read-only";
    form->tableViewDidSelectRowAtIndexPath(*form->tableView, {1, 0});
    EXPECT_EQ(frontSheet(), nullptr) << "no type sheet outside edit mode";
    EXPECT_EQ(form->modeButton->currentTitle(), "编辑");
    ASSERT_TRUE(form->editBtn->press());
    EXPECT_TRUE(form->projectNameTextField->enabled());
    EXPECT_EQ(form->modeButton->currentTitle(), "保存");
    for (const auto& b : form->prioritySegment->buttons) EXPECT_FALSE(b->hidden);
    // "保存" only leaves edit mode: nothing goes out, the switch keeps its
    // three buttons and the fields close again, until "编辑" once more.
    ASSERT_TRUE(answered());
    const size_t sent = pageRequests();
    ASSERT_TRUE(form->editBtn->press());
    EXPECT_EQ(form->modeButton->currentTitle(), "编辑");
    EXPECT_FALSE(form->projectNameTextField->enabled());
    EXPECT_FALSE(form->projectDescTextField->enabled());
    for (const auto& b : form->prioritySegment->buttons) EXPECT_FALSE(b->hidden);
    EXPECT_EQ(pageRequests(), sent);
    ASSERT_TRUE(form->editBtn->press());
    choose(*form, "王五");
    form->createProject();
    ASSERT_TRUE(answered());
    const auto project = nlohmann::json::parse(lastInsert()->params.find("project")->second);
    EXPECT_EQ(project["ID"], c.id);
    EXPECT_EQ(closeAlert(), c.said);
    if (nav_->topViewController() == form) nav_->popViewControllerAnimated(false);
    settle();
  }
}

// The edit form loads what the project holds and a save without changes
// sends it back as it came: the start day, the marks and the people in
// charge, whose grid takes taps in either mode.
TEST_F(ProjectForms, AnEditFormSavedUntouchedKeepsTheProject) {
  nlohmann::json details = server_.fixture("m/projectDetails.do");
  // Created on 1 March 2026, starting on 10 March (both midnight in Shanghai).
  details["$pages"]["answers"]["p2"]["info"] = {{"Bz", "旧机房"},
                                                {"Flag", 1},
                                                {"ShowFlag", 2},
                                                {"endtime", "1782835200000"},
                                                {"begintime", "1773072000000"},
                                                {"type", 1},
                                                {"personliable", "李四,王五"},
                                                {"Createtime", "/Date(1772294400000)/"}};
  server_.setFixture("m/projectDetails.do", details);
  auto* form = open<EditProjectViewController>("vivuruza://EditProjectViewController?ID=p2&TaskName=机房改造");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(until([&] { return form->bjGridView->names().size() == 2; }));
  EXPECT_EQ(form->projectStartTimeLable->text, "2026年3月10日");
  EXPECT_EQ(form->projectDescTextField->text(), "旧机房");
  EXPECT_EQ(form->bjGridView->names(), (std::vector<std::string>{"李四", "王五"}));
  EXPECT_FALSE(form->isEdit);

  // Read-only still: the grid's add tile opens the picker.
  form->tableView->scrollToRowAtIndexPath({2, 1}, platform::ui::TableViewScrollPosition::Top, false);
  ASSERT_NE(form->bjGridView->addTile(), nullptr);
  ASSERT_TRUE(tap(*form->bjGridView->addTile()));
  settle();
  EXPECT_NE(dynamic_cast<platform::ui::NavigationController*>(form->presentedViewController()), nullptr);
  answered();
  form->dismissViewControllerAnimated(false);
  settle();

  form->tableView->scrollToRowAtIndexPath({3, 0}, platform::ui::TableViewScrollPosition::Bottom, false);
  settle();
  ASSERT_TRUE(tap(*form->createButton));
  ASSERT_TRUE(answered());
  ASSERT_NE(lastInsert(), nullptr);
  const auto project = nlohmann::json::parse(lastInsert()->params.find("project")->second);
  EXPECT_EQ(project["begintime"], "2026-3-10");
  EXPECT_EQ(project["Flag"], 1);
  EXPECT_EQ(project["ShowFlag"], 2);
  EXPECT_EQ(project["personliable"], "李四,王五");
  EXPECT_EQ(project["Bz"], "旧机房");
  EXPECT_EQ(closeAlert(), "项目已保存！");

  // The server keeps the saved version, and a second look shows it.
  auto* again = open<EditProjectViewController>("vivuruza://EditProjectViewController?ID=p2&TaskName=机房改造");
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(until([&] { return again->bjGridView->names().size() == 2; }));
  EXPECT_EQ(again->projectStartTimeLable->text, "2026年3月10日");
}

// How a portal may answer a save, and what the form makes of it. The
// project's id decides: an answer naming this project (at its top or in its
// "info"), or naming none, is a save in place, and later edits go on, even
// though this portal keeps the description tidied; one naming another
// project made a new one, which the form says instead of "项目已保存！", also
// for an untouched save, and no further edit goes to that portal (each case
// has a portal of its own).
struct SaveAnswer {
  const char* what;
  nlohmann::json answer;
  bool asNew;
};
void PrintTo(const SaveAnswer& c, std::ostream* os) { *os << c.what; }

class EditSaveAnswers : public ProjectForms, public ::testing::WithParamInterface<SaveAnswer> {};

TEST_P(EditSaveAnswers, TheAnsweredProjectIdDecidesWhereTheEditWent) {
  const SaveAnswer& c = GetParam();
  server_.setBehavior("insterProject.do", portalserver::Behavior::make(portalserver::Behavior::Kind::Json, c.answer));
  const char* const url = "vivuruza://EditProjectViewController?ID=p2&TaskName=机房改造";
  auto* form = open<EditProjectViewController>(url);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(until([&] { return !form->bjGridView->names().empty(); }));
  ASSERT_TRUE(answered());
  if (!c.asNew) {
    ASSERT_TRUE(form->editBtn->press());
    form->projectDescTextField->setText("  新机房 ");
    nlohmann::json details = server_.fixture("m/projectDetails.do");
    details["$pages"]["answers"]["p2"]["info"]["Bz"] = "新机房";
    server_.setFixture("m/projectDetails.do", details);
  }
  form->createProject();  // a project made anew: saved untouched
  ASSERT_TRUE(until([&] { return frontAlert() != nullptr; }));
  EXPECT_FALSE(form->progressHUD->isShown());
  EXPECT_EQ(closeAlert(), c.asNew ? EditProjectViewController::kSavedAsNewText : "项目已保存！");
  EXPECT_NE(nav_->topViewController(), form);

  auto* again = open<EditProjectViewController>(url);
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(until([&] { return !again->bjGridView->names().empty(); }));
  ASSERT_TRUE(answered());
  const size_t inserts = requestsTo("insterProject.do");
  again->createProject();
  ASSERT_TRUE(until([&] { return frontAlert() != nullptr; }));
  EXPECT_EQ(closeAlert(), c.asNew ? EditProjectViewController::kSavedAsNewText : "项目已保存！");
  EXPECT_EQ(requestsTo("insterProject.do"), inserts + (c.asNew ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EditSaveAnswers,
    ::testing::Values(SaveAnswer{"ThisIdAtTheTop", {{"status", 0}, {"msg", "ok"}, {"ID", "p2"}}, false},
                      SaveAnswer{"ThisIdInItsInfo", {{"status", 0}, {"msg", "ok"}, {"info", {{"ID", "p2"}}}}, false},
                      SaveAnswer{"NoId", {{"status", 0}, {"msg", "ok"}}, false},
                      SaveAnswer{"AnotherIdAtTheTop", {{"status", 0}, {"msg", "ok"}, {"ID", "new-7"}}, true},
                      SaveAnswer{"AnotherIdInItsInfo", {{"status", 0}, {"msg", "ok"}, {"info", {{"ID", "new-7"}}}}, true}),
    [](const ::testing::TestParamInfo<SaveAnswer>& info) { return std::string(info.param.what); });

// A save the portal accepted without naming the project ends there: the
// form asks for no details again, so their source failing by then keeps it
// neither under its indicator nor from saying the project was saved and
// returning to the list.
TEST_F(ProjectForms, AnAcceptedSaveEndsWithoutAskingForTheDetailsAgain) {
  using portalserver::Behavior;
  struct Case {
    const char* what;
    Behavior details;
  };
  const Case cases[] = {
      {"dropped", Behavior::make(Behavior::Kind::Drop)},
      {"refused", Behavior::make(Behavior::Kind::Json, {{"status", 1}, {"msg", "查询失败"}})},
      {"not json", Behavior::make(Behavior::Kind::NotJson)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.setBehavior("insterProject.do", Behavior::make(Behavior::Kind::Json, {{"status", 0}, {"msg", "ok"}}));
    server_.setBehavior("projectDetails.do", Behavior::make(Behavior::Kind::Fixture));
    auto* form = open<EditProjectViewController>("vivuruza://EditProjectViewController?ID=p2&TaskName=机房改造");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(until([&] { return !form->bjGridView->names().empty(); }));
    ASSERT_TRUE(answered());
    server_.setBehavior("projectDetails.do", c.details);
    ASSERT_TRUE(form->editBtn->press());
    form->projectDescTextField->setText("新机房");
    const size_t detailsAsked = requestsTo("projectDetails.do");
    form->createProject();
    ASSERT_TRUE(until([&] { return frontAlert() != nullptr; }));
    EXPECT_FALSE(form->progressHUD->isShown());
    EXPECT_EQ(closeAlert(), "项目已保存！");
    EXPECT_NE(nav_->topViewController(), form);
    ASSERT_TRUE(answered());
    EXPECT_EQ(requestsTo("projectDetails.do"), detailsAsked);
    if (nav_->topViewController() == form) nav_->popViewControllerAnimated(false);
    settle();
  }
}

// Until the project's details are read the edit form changes and saves
// nothing: a save then would send the new form's defaults for them ("Bz"
// "", the marks 0, today's dates) with the project's "ID". Each way the
// details can fail says so, and so does every later tap that would edit.
TEST_F(ProjectForms, AnEditFormWhoseDetailsAreNotReadNeitherChangesNorSaves) {
  using portalserver::Behavior;
  const std::string failed = EditProjectViewController::kDetailsFailedText;
  struct Case {
    const char* what;
    const char* id;
    Behavior details;
    std::string said;
  };
  const Case cases[] = {
      {"dropped", "p2", Behavior::make(Behavior::Kind::Drop), ""},
      {"refused", "p2", Behavior::make(Behavior::Kind::Json, {{"status", 1}, {"msg", "查询失败"}}), failed + "（查询失败）"},
      {"not json", "p2", Behavior::make(Behavior::Kind::NotJson), ""},
      {"without its info", "p2", Behavior::make(Behavior::Kind::Json, {{"status", 0}, {"msg", "ok"}}), failed},
      {"an unknown project", "p9", Behavior::make(Behavior::Kind::Fixture), failed + "（项目不存在）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.setBehavior("projectDetails.do", c.details);
    auto* form = open<EditProjectViewController>(std::string("vivuruza://EditProjectViewController?ID=") + c.id +
                                                 "&TaskName=机房改造");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(answered());
    const std::string said = closeAlert();
    if (c.said.empty()) {
      EXPECT_TRUE(said.starts_with(failed)) << said;
    } else {
      EXPECT_EQ(said, c.said);
    }
    refusesEverything(*form, failed);
    nav_->popViewControllerAnimated(false);
    settle();
  }
}

// Details that are slow: the form waits for them, saying so, and once they
// are in it edits and saves the project they describe.
TEST_F(ProjectForms, AnEditFormWaitsForItsDetailsBeforeItChangesOrSaves) {
  const std::string loading = EditProjectViewController::kDetailsLoadingText;
  server_.hold("projectDetails.do");
  nav_->openStringWithQueryAnimate("vivuruza://EditProjectViewController?ID=p2&TaskName=机房改造", std::nullopt, false);
  settle();
  auto* form = dynamic_cast<EditProjectViewController*>(nav_->topViewController());
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(until([&] { return requestsTo("projectDetails.do") == 1; }));
  refusesEverything(*form, loading);

  server_.release();
  ASSERT_TRUE(until([&] { return form->bjGridView->names().size() == 2; }));
  ASSERT_TRUE(answered());
  EXPECT_EQ(frontAlert(), nullptr);
  ASSERT_TRUE(form->editBtn->press());
  EXPECT_TRUE(form->isEdit);
  form->projectDescTextField->setText("新机房");
  form->createProject();
  ASSERT_TRUE(answered());
  ASSERT_NE(lastInsert(), nullptr);
  const auto project = nlohmann::json::parse(lastInsert()->params.find("project")->second);
  EXPECT_EQ(project["Bz"], "新机房");
  EXPECT_EQ(project["personliable"], "李四,王五");
  EXPECT_EQ(project["begintime"], "2026-3-1");
  EXPECT_EQ(closeAlert(), "项目已保存！");
}

}  // namespace
