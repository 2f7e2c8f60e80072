// The task form against the test portal, driven through the window: its
// checks in the order the user meets them, a task made from the board with
// people, approver, day and project chosen in their pickers and then seen
// on the board, two attachments packed into the one archive the server
// opens, a refused creation that keeps the form, each mode's fields, and
// the task handed back to the new-project form, whose attachment uploads
// go before the project (and a failed one stops it).
#include <algorithm>
#include <filesystem>

#include "../projects/project_screen_fixture.h"
#include "Utils/custom_action_sheet.h"
#include "Utils/qz_utils.h"
#include "Utils/string_helpers.h"
#include "office/projects/new_project_view_controller.h"
#include "office/projects/project_pickers.h"
#include "office/projects/project_rows.h"
#include "office/tasks/file_fetch.h"
#include "office/tasks/new_task_view_controller.h"
#include "office/tasks/picker_row_name.h"
#include "office/tasks/select_member_view_controller.h"
#include "office/tasks/task_cell.h"
#include "office/tasks/task_download_progress_view.h"
#include "office/tasks/task_pages.h"
#include "office/tasks/task_tab_view_controller.h"
#include "office/tasks/task_view_controller.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/utf8.h"
#include "portal-server/task_reports.h"

namespace {

using office::TaskPerson;

// Drives the task form mostly as a user would, by taps and typing in the window, with the test
// portal recording what is sent. The helpers let the run loop settle before they return, so the
// next step finds the redrawn form. Those that use ASSERT return early on a failure without ending
// the calling test.
class TaskForm : public officetest::ProjectScreens {
 protected:
  void SetUp() override {
    ProjectScreens::SetUp();
    // The form and its pickers are opened by address, so their pages must be installed before a
    // test opens one.
    office::installTaskPages();
    // The tests that open the new-project form set their own value before they do.
    account().userPermissionType = 0;
  }
  NewTaskViewController* openForm(const std::string& url, const shell::Query& query = nlohmann::json::object()) {
    return open<NewTaskViewController>(url, query);
  }
  std::string url(const std::string& path) const { return server_.baseUrl() + path; }

  // The tap gives the text view the focus that the typing needs, and giving it up ends the editing
  // before the next step.
  void typeInto(platform::ui::TextView& tv, const std::string& text) {
    ASSERT_TRUE(tap(tv));
    ASSERT_TRUE(type(text));
    tv.resignFirstResponder();
    settle();
  }
  // Picks a day in the sheet of row 2 or 3.
  void pickDay(NewTaskViewController& form, int row, int64_t millis) {
    ASSERT_TRUE(tapRow(*form.tableView, {0, row}));
    settle();
    auto sheet = std::dynamic_pointer_cast<CustomActionSheet>(platform::ui::ModalPanel::frontPanel());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->titleLabel->text, row == 2 ? "开始时间" : "节点时间");
    platform::ui::DatePicker* picker = nullptr;
    // The date picker has no accessor on the sheet, so it is found by its type among the content's
    // subviews.
    for (const auto& v : sheet->contentView->subviews()) {
      if (auto* p = dynamic_cast<platform::ui::DatePicker*>(v.get())) picker = p;
    }
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->datePickerMode(), platform::ui::DatePickerMode::Date);
    picker->spinToDate(millis);
    sheet->doneButton->simulateTap();  // the sheet is drawn over the window, apart from it
    settle();
  }
  template <typename Page>
  Page* presentedBy(platform::ui::ViewController& opener) {
    // The page sits inside a presented navigation controller, so two steps are needed. The result
    // is null when nothing is presented or the top page has another type, which callers assert on.
    auto* shown = dynamic_cast<platform::ui::NavigationController*>(opener.presentedViewController());
    return shown ? dynamic_cast<Page*>(shown->topViewController()) : nullptr;
  }
  // A role's number is also its section in the table: 1 for the responsible people, 2 for the
  // followers, 3 for the approver. The section is scrolled to the middle first, because the search
  // goes over visible cells. The form builds its rows anew on a redraw, so a cell must be fetched
  // again after a change and not kept.
  SelectedPersonCell* roleCell(NewTaskViewController& form, int role) {
    form.tableView->scrollToRowAtIndexPath({role, 0}, platform::ui::TableViewScrollPosition::Middle, false);
    settle();
    for (const auto& cell : form.tableView->visibleCells()) {
      auto* person = dynamic_cast<SelectedPersonCell*>(cell.get());
      if (person && person->type == static_cast<unsigned>(role)) return person;
    }
    return nullptr;
  }
  // Whether a role's grid shows its add tile to the user.
  static bool offersAdd(const MyGridView& grid) { return !grid.addButton->hidden && !grid.addTile()->hidden; }
  // Chooses people of a role in the member picker, by name.
  void choosePeople(NewTaskViewController& form, int role, const std::vector<std::string>& names) {
    auto* cell = roleCell(form, role);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(offersAdd(*cell->grid));
    ASSERT_TRUE(tap(*cell->grid->addButton));
    settle();
    auto* picker = presentedBy<SelectMemberViewController>(form);
    ASSERT_NE(picker, nullptr);
    // The approver is one person, so that picker opens in mode 3 and closes on the tap. The other
    // roles use mode 1, which gathers people until it is confirmed.
    EXPECT_EQ(picker->selectType, role == 3 ? 3 : 1);
    ASSERT_TRUE(answered());
    settle();
    for (const auto& name : names) {
      // The row stays -1 for a name that is not listed, and the assertion below then names the
      // person that was missing.
      int row = -1;
      for (int r = 0; r < picker->tableView->numberOfRowsInSection(0); ++r) {
        if (pickerRowName(*picker, r) == name) row = r;
      }
      ASSERT_GE(row, 0) << name;
      ASSERT_TRUE(tapRow(*picker->tableView, {0, row}));
      settle();
    }
    if (role != 3) {
      picker->confirmButton->simulateTap();  // a bar button: the bar is drawn apart from the page
    }
    // The picker closes through the run loop, so the form is touched again after it has gone.
    ASSERT_TRUE(until([&] { return form.presentedViewController() == nullptr; }));
    settle();
  }
  // The bar's back control: the portal's back picture, tapped.
  void pressBack(NewTaskViewController& form) {
    auto item = form.navigationItem().leftBarButtonItem();
    ASSERT_TRUE(item);
    // The bar item wraps a button as its custom view, so the button is what gets pressed.
    auto* button = dynamic_cast<platform::ui::Button*>(item->customView.get());
    ASSERT_NE(button, nullptr) << "a picture, not a text item";
    ASSERT_TRUE(button->imageForState(platform::ui::kStateNormal));
    EXPECT_EQ(button->imageForState(platform::ui::kStateNormal)->name, "nav_icon_back");
    button->simulateTap();
    settle();
  }
  // The footer's "添加", scrolled into view first.
  void pressAdd(NewTaskViewController& form) {
    form.tableView->scrollRectToVisible(form.tableView->tableFooterView()->frame(), false);
    settle();
    ASSERT_TRUE(tap(*form.addButton));
  }
  // Uploads go outside the portal client: wait for what they end in.
  bool alertShown() { return until([&] { return frontAlert() != nullptr; }); }
  // Reads the text before pressing the first button, since the press takes the alert away. Without
  // an alert it returns "(none)", so a comparison fails with a readable value; the title is then
  // left untouched.
  std::string closeAlert(std::string* title = nullptr) {
    auto alert = frontAlert();
    if (!alert) return "(none)";
    if (title) *title = alert->title;
    const std::string text = alert->message;
    alert->tapButtonAtIndex(0);
    settle();
    return text;
  }
  // Matching by the end of the path lets callers leave out the portal's prefix. "taskInsert.do"
  // does not match "taskInsertAddFile.do", so the plain insert and the one with a file stay apart.
  std::vector<portalserver::RecordedRequest> sentTo(const std::string& suffix) const {
    std::vector<portalserver::RecordedRequest> out;
    for (const auto& r : server_.requests()) {
      // The length is compared first, because the subtraction is unsigned and would wrap for a
      // path shorter than the suffix.
      if (r.path.size() >= suffix.size() && r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        out.push_back(r);
      }
    }
    return out;
  }
  static std::string field(const portalserver::RecordedRequest& r, const std::string& key) {
    auto it = r.params.find(key);
    return it == r.params.end() ? "<none>" : it->second;
  }
  static int64_t now() { return platform::Clock::current().wallMillis(); }
  // The portal gets the day in this pattern, while the form's labels use yyyy年MM月dd日, so the two
  // cannot be compared as text.
  static std::string sentDay(int64_t millis) { return QZUtils::dateStringWithTimeDateFormat(millis, "yyyy-M-d"); }
  // Puts a small but real archive behind the path, with one text file named after the title and a
  // document.json beside it.
  void serveDocument(const std::string& path, const std::string& title) {
    server_.setFile(path, portalserver::makeZip({{title + ".txt", title}, {"document.json", "{}"}}));
  }
};

// A day in milliseconds: 24 x 60 x 60 x 1000 = 86,400,000.
constexpr int64_t kDay = 86400000;

// Each case leaves out one or more things, and the message shows which check spoke first. The
// fields come before the responsible person, and that person before the approver. A task that
// passes in mode 1 gives no alert and sends nothing either, because the form hands it back to its
// opener.
TEST_F(TaskForm, TheChecksRunInTheirOrderAndStopAtTheFirst) {
  struct Case {
    const char* what;
    std::string url;
    nlohmann::json query;
    std::string name, des;
    // These flags say whether the test fills the node day and the project, not what the form is
    // expected to show.
    bool endDay, project;
    std::vector<TaskPerson> responsible;
    // The approver starts as the user, so leaving it out takes an explicit step.
    bool dropApprover;
    const char* message;  // "" = no refusal
  };
  const std::vector<TaskPerson> one = {{"李四", "lisi"}};
  const std::string board = "vivuruza://NewTaskViewController?TaskShowType=0";
  const std::string withProject = "vivuruza://NewTaskViewController?TaskShowType=2";
  const std::string handBack = "vivuruza://NewTaskViewController?TaskShowType=1";
  const nlohmann::json none = nlohmann::json::object();
  // Two rows lack several things on purpose. "fields before people" has no name, no responsible
  // person and no approver, yet gets the message for the fields. "no responsible person" has no
  // approver either and gets the message for the responsible person.
  const std::vector<Case> cases = {
      {"no name", board, none, "", "说明", true, true, one, false, "请填写完毕"},
      {"no description", board, none, "名称", "", true, true, one, false, "请填写完毕"},
      {"no node day", board, none, "名称", "说明", false, true, one, false, "请填写完毕"},
      {"no project", board, none, "名称", "说明", true, false, one, false, "请填写完毕"},
      {"fields before people", board, none, "", "说明", true, true, {}, true, "请填写完毕"},
      {"no responsible person", board, none, "名称", "说明", true, true, {}, true, "责任人不能为空！"},
      {"no approver", board, none, "名称", "说明", true, true, one, true, "审批人不能为空！"},
      {"blanks are a name", handBack, none, "  ", "说明", true, false, one, false, ""},
      {"mode 1 needs no project", handBack, none, "名称", "说明", true, false, one, false, ""},
      {"mode 2 without its project", withProject, none, "名称", "说明", true, false, one, false, "请填写完毕"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The records are emptied for each case, so the check that nothing was inserted speaks of this
    // case alone.
    server_.clearRecords();
    auto* form = openForm(c.url, c.query);
    ASSERT_NE(form, nullptr);
    if (!c.name.empty()) typeInto(*form->nameTextView, c.name);
    if (!c.des.empty()) typeInto(*form->desTextView, c.des);
    if (c.endDay) pickDay(*form, 3, now() + 3 * kDay);
    // The project is set directly as an id and a name; choosing it in its picker is tested with
    // the board.
    if (c.project) form->project = std::make_pair(std::string("p1"), std::string("年度计划"));
    // The second argument is the role: 1 replaces the responsible people, and 3 with an empty list
    // below removes the approver.
    form->selectMenbersGridViewType(office::recordsFromPersons(c.responsible), 1);
    if (c.dropApprover) form->selectMenbersGridViewType({}, 3);
    form->tableView->reloadData();
    pressAdd(*form);
    settle();
    std::string title;
    // Tests the first character, so an empty message means the form is expected to accept the
    // task.
    if (*c.message) {
      EXPECT_EQ(closeAlert(&title), c.message);
      EXPECT_EQ(title, "温馨提示");
      EXPECT_EQ(nav_->topViewController(), form);
    } else {
      EXPECT_EQ(frontAlert(), nullptr);
    }
    ASSERT_TRUE(answered());
    EXPECT_TRUE(sentTo("taskInsert.do").empty());
    while (nav_->topViewController() != root_.get()) nav_->popViewControllerAnimated(false);
    settle();
  }
}

// Follows one task from the board's add action through the pickers to the request and back to the
// board. The form is opened by the board itself, so that the board is the delegate the form
// reports to; the last part depends on that.
TEST_F(TaskForm, ATaskFromTheBoardWithItsPeopleChosenInThePickerShowsOnTheBoard) {
  auto* module = open<TaskTabViewController>("vivuruza://TaskTabViewController");
  ASSERT_NE(module, nullptr);
  ASSERT_FALSE(module->childPages().empty());
  auto* board = dynamic_cast<TaskViewController*>(module->childPages()[0].get());
  ASSERT_NE(board, nullptr);
  board->addProduct();
  settle();
  auto* form = dynamic_cast<NewTaskViewController*>(nav_->topViewController());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->mode, 0u);
  // The board hands itself over in the query, and the form takes it from
  // there as the one to tell.
  EXPECT_EQ(shell::referencedPageAs<TaskViewController>(form->query(), "Delegate").get(), board);
  EXPECT_EQ(form->delegate.lock().get(), static_cast<NewTaskViewControllerDelegate*>(board));
  ASSERT_TRUE(answered());

  typeInto(*form->nameTextView, "机房巡检");
  typeInto(*form->desTextView, "每周一次");
  pickDay(*form, 3, now() + 5 * kDay);
  EXPECT_EQ(form->endLabel->text, QZUtils::dateStringWithTimeDateFormat(now() + 5 * kDay, "yyyy年MM月dd日"));

  // Row 4 is the project row, which mode 0 shows because its query names no project.
  ASSERT_TRUE(tapRow(*form->tableView, {0, 4}));
  settle();
  auto* projects = presentedBy<ProjectViewBelongToController>(*form);
  ASSERT_NE(projects, nullptr);
  ASSERT_TRUE(answered());
  settle();
  // The second project is the one chosen, so at least two must be listed.
  ASSERT_GT(projects->tableView->numberOfRowsInSection(0), 1);
  // The name and id are read before the tap, because the picker and its data go away with the
  // choice.
  const std::string projectName = office::rowText(*projects->provider->allDatas[1], "taskName");
  const std::string projectId = office::rowText(*projects->provider->allDatas[1], "projectId");
  ASSERT_TRUE(tapRow(*projects->tableView, {0, 1}));
  ASSERT_TRUE(until([&] { return form->presentedViewController() == nullptr; }));
  EXPECT_EQ(form->projectLabel->text, projectName);

  // Picked twice in one visit: kept once, in the order chosen.
  choosePeople(*form, 1, {"王五", "李四", "王五"});
  EXPECT_EQ(form->members(1), (std::vector<TaskPerson>{{"王五", "wangwu"}, {"李四", "lisi"}}));
  // The picker starts with the people already chosen.
  choosePeople(*form, 2, {"张三"});
  EXPECT_EQ(form->members(2).size(), 1u);
  // The approver starts as the user; removed, the grid offers its add button.
  auto* approver = roleCell(*form, 3);
  ASSERT_NE(approver, nullptr);
  EXPECT_EQ(form->members(3), (std::vector<TaskPerson>{{"张三", "zhangsan"}}));
  // One approver is the limit, so the add tile is withdrawn while there is one and comes back when
  // the person is removed.
  EXPECT_FALSE(offersAdd(*approver->grid));
  ASSERT_EQ(approver->grid->deleteBadges().size(), 1u);
  // The badge is on the approver's tile in the window, so this is a real tap and not a call into
  // the grid.
  ASSERT_TRUE(tap(*approver->grid->deleteBadges()[0]));
  settle();
  EXPECT_TRUE(form->members(3).empty());
  choosePeople(*form, 3, {"李四"});
  EXPECT_EQ(form->members(3), (std::vector<TaskPerson>{{"李四", "lisi"}}));
  // The cell is fetched again, since choosing the person has redrawn the form.
  EXPECT_FALSE(offersAdd(*roleCell(*form, 3)->grid));

  // Requests made by opening the pages and pickers are dropped here, so the count of inserts below
  // starts at zero.
  server_.clearRecords();
  // The insert waits at the door while the overlay it shows is looked at:
  // a quick answer would take the overlay away during the tap.
  server_.hold("/m/taskInsert.do");
  pressAdd(*form);
  EXPECT_EQ(form->overlayText(), "正在创建...");
  server_.release();
  ASSERT_TRUE(alertShown());
  const auto inserts = sentTo("/m/taskInsert.do");
  ASSERT_EQ(inserts.size(), 1u);
  // A task without attachments goes to the plain insert and carries no file part.
  EXPECT_TRUE(inserts[0].files.empty());
  EXPECT_EQ(field(inserts[0], "userid"), "zhangsan");
  // The whole task travels as one JSON text inside a form field, so it is parsed before its values
  // are compared.
  const auto info = nlohmann::json::parse(field(inserts[0], "taskinfo"));
  EXPECT_EQ(info["Bussinesstitle"], "机房巡检");
  EXPECT_EQ(info["Bz"], "每周一次");
  // The start day was left alone in this test, so it goes out as today.
  EXPECT_EQ(info["BeginTime"], sentDay(now()));
  EXPECT_EQ(info["EndTime"], sentDay(now() + 5 * kDay));
  EXPECT_EQ(info["Level"], "1");
  // The followers go out by login in their own field, not in the work flow list.
  EXPECT_EQ(info["CC"], "zhangsan");
  EXPECT_EQ(info["Project"], projectId);
  // The first entry holds the responsible people and the second the approver. Logins and names are
  // joined in the same order, so 王五 at the first place belongs to wangwu.
  EXPECT_EQ(info["WorkFlowList"], (nlohmann::json::array({{{"username", "wangwu,lisi"}, {"cnname", "王五,李四"}},
                                                          {{"username", "lisi"}, {"cnname", "李四"}}})));

  std::string title;
  EXPECT_EQ(closeAlert(&title), "任务创建成功！");
  EXPECT_EQ(title, "提示");
  ASSERT_TRUE(answered());
  settle();
  // The success alert has closed the form, and the board's module is on top again.
  EXPECT_EQ(nav_->topViewController(), module);
  bool shown = false;
  for (int s = 0; s < board->tableView->numberOfSections() && !shown; ++s) {
    for (int r = 0; r < board->tableView->numberOfRowsInSection(s); ++r) {
      // The cell is asked of the board's data source and not of the visible rows, so the task is
      // found even when it lies below the edge of the screen.
      auto cell = std::dynamic_pointer_cast<TaskCell>(board->tableViewCellForRowAtIndexPath(*board->tableView, {s, r}));
      if (cell && cell->labelTaskName->text == "机房巡检") shown = true;
    }
  }
  EXPECT_TRUE(shown) << "the new task is on the board";
}

// Checks the whole path of the attachments: they are fetched to the device, packed into one
// archive, and sent as a file part with the task.
TEST_F(TaskForm, TwoAttachmentsTravelAsOneArchiveThatTheServerOpens) {
  serveDocument("/files/plan.zip", "计划");
  serveDocument("/files/budget.zip", "预算");
  auto* form = openForm("vivuruza://NewTaskViewController?TaskShowType=2", nlohmann::json{{"projectid", "p2"}});
  ASSERT_NE(form, nullptr);
  // The slashes matter: the archive is named after the task, and its name must come out without
  // one.
  typeInto(*form->nameTextView, "../季度/汇报");
  typeInto(*form->desTextView, "附两份");
  pickDay(*form, 3, now() + kDay);
  form->selectMenbersGridViewType({{{"username", "lisi"}, {"employeeName", "李四"}}}, 1);
  // The third document has another title but the id of the first, so it is the id that decides
  // what counts as a duplicate.
  form->getDocuemntInfoWithModel({{"title", "计划"}, {"documentID", "doc-plan"}, {"downloadURL", url("/files/plan.zip")}});
  form->getDocuemntInfoWithModel({{"title", "预算"}, {"documentID", "doc-budget"}, {"downloadURL", url("/files/budget.zip")}});
  form->getDocuemntInfoWithModel({{"title", "计划(重复)"}, {"documentID", "doc-plan"}, {"downloadURL", url("/files/plan.zip")}});
  ASSERT_EQ(form->files.size(), 2u) << "a document attached twice is kept once";
  // Two attachments give three rows, one more than there are files.
  ASSERT_EQ(form->tableView->numberOfRowsInSection(4), 3);
  server_.clearRecords();
  pressAdd(*form);
  ASSERT_TRUE(alertShown());
  const auto requests = server_.requests();
  // The iterators point into this local copy of the requests, so the copy has to stay alive for
  // the comparisons below.
  const auto insert = std::find_if(requests.begin(), requests.end(),
                                   [](const auto& r) { return r.path == "/tormi3v/m/taskInsertAddFile.do"; });
  ASSERT_NE(insert, requests.end());
  // The documents came to the device before the task went out.
  for (const char* doc : {"/files/plan.zip", "/files/budget.zip"}) {
    const auto fetched = std::find_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path == doc; });
    // A document that was not fetched gives the end position, which is not before the insert, so
    // the check fails for it too.
    EXPECT_LT(fetched - requests.begin(), insert - requests.begin()) << doc;
  }
  EXPECT_TRUE(sentTo("/m/taskInsert.do").empty());
  ASSERT_EQ(insert->files.count("filename"), 1u);
  const std::string archive = insert->files.at("filename");
  EXPECT_EQ(archive.find('/'), std::string::npos) << archive;
  EXPECT_EQ(archive.rfind(".zip"), archive.size() - 4);
  // The fetched archives are packed whole under their titles, in the order they were attached,
  // followed by a document.json for the new archive.
  EXPECT_EQ(insert->zipEntries, (std::vector<std::string>{"计划.zip", "预算.zip", "document.json"}));
  const auto info = nlohmann::json::parse(field(*insert, "taskinfo"));
  EXPECT_EQ(info["Project"], "p2");
  EXPECT_FALSE(info.contains("filepath")) << "the archive travels as the file part only";
  EXPECT_EQ(closeAlert(), "任务创建成功！");
}

// The archive is named after the task: a name over 255 bytes is cut between
// characters and keeps ".zip", and the task goes out.
TEST_F(TaskForm, ALongNameWithAnAttachmentIsSentUnderAnArchiveNameCutBetweenCharacters) {
  serveDocument("/files/plan.zip", "计划");
  // Each of these characters takes three bytes in UTF-8, so 90 of them make 270 bytes.
  std::string ninety;
  for (int i = 0; i < 90; ++i) ninety += i % 2 ? "划" : "计";
  // The first name is 1 + 255 = 256 bytes and the second 270, both over the limit. With four bytes
  // kept for ".zip", 251 are left for the name. That falls inside a character in both: after 83
  // characters the first stands at 250 bytes and the second at 249, and one more would pass 251.
  // The leading A shifts the characters by one byte, so the two names test different cutting
  // points.
  const std::string names[] = {"A" + ninety.substr(0, 85 * 3), ninety};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto* form = openForm("vivuruza://NewTaskViewController?TaskShowType=2", nlohmann::json{{"projectid", "p2"}});
    ASSERT_NE(form, nullptr);
    typeInto(*form->nameTextView, name);
    typeInto(*form->desTextView, "附一份");
    pickDay(*form, 3, now() + kDay);
    form->selectMenbersGridViewType({{{"username", "lisi"}, {"employeeName", "李四"}}}, 1);
    form->getDocuemntInfoWithModel({{"title", "计划"}, {"documentID", "doc-plan"}, {"downloadURL", url("/files/plan.zip")}});
    server_.clearRecords();
    pressAdd(*form);
    ASSERT_TRUE(alertShown());
    const auto requests = server_.requests();
    const auto insert = std::find_if(requests.begin(), requests.end(),
                                     [](const auto& r) { return r.path == "/tormi3v/m/taskInsertAddFile.do"; });
    // The alert's text is read when the assertion fails, and tells why no insert was sent.
    ASSERT_NE(insert, requests.end()) << closeAlert();
    ASSERT_EQ(insert->files.count("filename"), 1u);
    const std::string archive = insert->files.at("filename");
    EXPECT_LE(archive.size(), 255u);
    EXPECT_TRUE(platform::isValidUtf8(archive)) << archive;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // archive name begins with the task's. The comparison is by bytes, so it does not matter where
    // byte 30 falls.
    EXPECT_EQ(archive.rfind(name.substr(0, 30), 0), 0u) << archive;
    EXPECT_EQ(archive.substr(archive.size() - 4), ".zip") << archive;
    const auto info = nlohmann::json::parse(field(*insert, "taskinfo"));
    EXPECT_EQ(info["Project"], "p2");
    EXPECT_EQ(closeAlert(), "任务创建成功！");
    settle();
    EXPECT_EQ(nav_->topViewController(), root_.get());
  }
}

// A failed insert shows on the overlay, not in an alert, and what was entered stays. The second
// press then has to succeed with the same form.
TEST_F(TaskForm, ARefusedTaskKeepsTheFormForAnotherTry) {
  struct Case {
    const char* what;
    portalserver::Behavior behavior;
  };
  // A reply counts as success only with a proper status: one that says "ok" but has no status
  // fails like a refusal, an unreadable answer or a lost connection.
  const std::vector<Case> cases = {
      {"refused", portalserver::Behavior::make(portalserver::Behavior::Kind::Json, {{"status", 1}, {"msg", "no"}})},
      {"no status", portalserver::Behavior::make(portalserver::Behavior::Kind::Json, {{"msg", "ok"}})},
      {"not JSON", portalserver::Behavior::make(portalserver::Behavior::Kind::NotJson)},
      {"dropped", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* form = openForm("vivuruza://NewTaskViewController?TaskShowType=2", nlohmann::json{{"projectid", "p1"}});
    ASSERT_NE(form, nullptr);
    typeInto(*form->nameTextView, "任务");
    typeInto(*form->desTextView, "说明");
    pickDay(*form, 3, now() + kDay);
    form->selectMenbersGridViewType({{{"username", "lisi"}, {"employeeName", "李四"}}}, 1);
    // The behaviour is put in place just before the insert, after the form has been opened and
    // filled.
    server_.setBehavior("taskInsert.do", c.behavior);
    form->addAction();
    ASSERT_TRUE(until([&] { return form->overlayText() == "创建失败"; }));
    EXPECT_EQ(frontAlert(), nullptr);
    // Test time is moved on so that the failure text leaves the overlay by itself.
    advance(std::chrono::seconds(2));
    settle();
    EXPECT_EQ(form->overlayText(), "");
    EXPECT_EQ(nav_->topViewController(), form);
    EXPECT_EQ(form->taskName, "任务");
    EXPECT_EQ(form->members(1).size(), 1u);
    // Back to the ordinary answers, so the second try meets a portal that accepts.
    server_.clearBehaviors();
    form->addAction();
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(closeAlert(), "任务创建成功！");
    settle();
    EXPECT_EQ(nav_->topViewController(), root_.get());
  }
}

// The 10-point section headers scroll away with the rows instead of
// floating over them.
TEST_F(TaskForm, SectionHeadersScrollAwayWithTheRows) {
  auto* form = openForm("vivuruza://NewTaskViewController?TaskShowType=0");
  ASSERT_NE(form, nullptr);
  auto& table = *form->tableView;
  EXPECT_EQ(table.contentInset.top, 0);
  // Between 0 and 10 points the top inset is the offset with its sign turned, and beyond that it
  // stays at -10, the height of a header: 9.5 gives -9.5 and 60 gives -10. The steps run on one
  // table and their order matters. The last one, at -20, expects the -3 left by the step before
  // it.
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

// Opens the form in its four modes. The first three can be edited and differ in whether the
// project has a row; mode 3 shows a finished task from its address and query and cannot be
// changed.
TEST_F(TaskForm, EachModeShowsItsFields) {
  // The texts hold blanks and Chinese characters, so they are encoded before they go into an
  // address.
  const std::string range = utils::percentEncodeUnreserved("2026-03-01 至 2026-03-20");
  // Names and logins are two comma lists matched by place. 李四 gets lisi; the empty second name
  // drops ghost; 王五 gets wangwu; extra has no name beside it and is left out. The follower has a
  // name but no login and is kept with an empty one. The first attachment has no file name, so
  // 方案.zip is the first one that can be shown.
  const nlohmann::json detail = {
      {"filler", "李四,,王五"}, {"fillrtx", "lisi,ghost,wangwu,extra"}, {"cc", "赵六"}, {"ccrtx", ""},
      {"approver", "张三"}, {"approvertx", "zhangsan"},
      {"info", nlohmann::json::array({{{"Targetname", "附件"}, {"filename", ""}, {"filepath", "x"}},
                                      {{"Targetname", "附件"}, {"filename", "方案.zip"}, {"filepath", url("/files/a.zip")}},
                                      {{"Targetname", "附件"}, {"filename", "其他.zip"}, {"filepath", url("/files/b.zip")}}})}};
  struct Case {
    std::string url;
    nlohmann::json query;
    const char* title;
    int rows;
    bool button;
  };
  const std::vector<Case> cases = {
      {"vivuruza://NewTaskViewController?TaskShowType=0", nlohmann::json::object(), "添加任务", 5, true},
      {"vivuruza://NewTaskViewController?TaskShowType=1", nlohmann::json::object(), "添加任务", 4, true},
      {"vivuruza://NewTaskViewController?TaskShowType=2", nlohmann::json{{"projectid", "p3"}}, "添加任务", 4, true},
      {"vivuruza://NewTaskViewController?Mingcheng=" + utils::percentEncodeUnreserved("月度盘点") + "&jibie=1&suoshu=" +
           utils::percentEncodeUnreserved("年度计划") + "&qizhishijian=" + range + "&renwushuoming=" +
           utils::percentEncodeUnreserved("盘点仓库") + "&TaskShowType=3",
       detail, "任务详情", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto* form = openForm(c.url, c.query);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), c.title);
    // Mode 0 has five rows because the project must be chosen. Modes 1 and 2 have four: one hands
    // the task to a project not yet made, the other got its project in the query.
    EXPECT_EQ(form->tableView->numberOfRowsInSection(0), c.rows);
    EXPECT_EQ(form->addButton != nullptr, c.button);
    const std::string text = screenText();
    // The read-only form is checked by the text on the screen, then by its people and its
    // attachment.
    if (form->mode == 3) {
      for (const char* shown : {"月度盘点", "盘点仓库", "2026年03月01日", "2026年03月20日", "年度计划"}) {
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
      }
      // The attachments are the last section and may lie below the edge, so they are scrolled into
      // view before the screen is read.
      form->tableView->scrollToRowAtIndexPath({4, 0}, platform::ui::TableViewScrollPosition::Bottom, false);
      settle();
      EXPECT_NE(screenText().find("方案.zip"), std::string::npos);
      EXPECT_EQ(screenText().find("其他.zip"), std::string::npos) << "only the first attachment";
      EXPECT_EQ(form->members(1), (std::vector<TaskPerson>{{"李四", "lisi"}, {"王五", "wangwu"}}));
      EXPECT_EQ(form->members(2), (std::vector<TaskPerson>{{"赵六", ""}}));
      EXPECT_EQ(form->members(3), (std::vector<TaskPerson>{{"张三", "zhangsan"}}));
      // Nobody can be added or removed here: the add tile is not offered and the badges are
      // hidden.
      EXPECT_FALSE(offersAdd(*roleCell(*form, 1)->grid));
      for (auto* badge : roleCell(*form, 1)->grid->deleteBadges()) EXPECT_TRUE(badge->hidden);
      EXPECT_EQ(form->tableView->numberOfRowsInSection(4), 1);
      // Leaving a read-only task asks nothing.
      pressBack(*form);
      EXPECT_EQ(frontAlert(), nullptr);
      EXPECT_EQ(nav_->topViewController(), root_.get());
      // The checks below belong to a form that is being filled in, and this one has already been
      // left.
      continue;
    }
    EXPECT_NE(text.find("点击添加名称"), std::string::npos);
    EXPECT_EQ(form->beginLabel->text, QZUtils::dateStringWithTimeDateFormat(now(), "yyyy年MM月dd日"));
    EXPECT_EQ(form->endLabel->text, "请选择");
    EXPECT_EQ(form->members(3), (std::vector<TaskPerson>{{"张三", "zhangsan"}}));
    // Before the user does anything, a project is set only where the query brought one.
    EXPECT_EQ(form->project.has_value(), form->mode == 2);
    if (form->mode == 2) {
      EXPECT_EQ(form->project->first, "p3");
    }
    // The mode is saved now, because leaving the form may destroy it before the value is needed.
    const unsigned mode = form->mode;
    pressBack(*form);
    auto alert = frontAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, "是否放弃添加任务?");
    ASSERT_TRUE(alert->tapButtonAtIndex(1));  // "放弃": the form is gone
    settle();
    // Mode 1 closes its modal presentation; pushed here, it stays.
    if (mode == 1) nav_->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(nav_->topViewController(), root_.get());
  }
}

// Makes three tasks through the form's hand-back mode and creates the project twice, first with an
// archive missing and then with it restored. The uploads must be through before the project is
// sent, since the project carries the addresses they return.
TEST_F(TaskForm, TasksOfANewProjectUploadTheirAttachmentsBeforeTheProject) {
  account().userPermissionType = 3;
  serveDocument("/files/plan.zip", "计划");
  serveDocument("/files/budget.zip", "预算");
  auto* project = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(project, nullptr);
  project->projectNameTextField->setText("机房搬迁");
  // The login comes first in this pair, while a TaskPerson has the name first.
  project->selectMenbers({{"lisi", "李四"}});
  // Two tasks from the task form in its hand-back mode, each with one
  // attachment, and one without.
  struct Made {
    std::string name, documentId, path;
  };
  for (const Made& m : {Made{"拆机", "doc-plan", "/files/plan.zip"}, Made{"装机", "doc-budget", "/files/budget.zip"},
                        Made{"验收", "", ""}}) {
    project->addTask();
    settle();
    auto* form = presentedBy<NewTaskViewController>(*project);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->mode, 1u);
    typeInto(*form->nameTextView, m.name);
    typeInto(*form->desTextView, "说明");
    pickDay(*form, 3, now() + kDay);
    form->selectMenbersGridViewType({{{"username", "wangwu"}, {"employeeName", "王五"}}}, 1);
    // The third task has no document and must pass through both tries without an upload.
    if (!m.documentId.empty()) {
      form->getDocuemntInfoWithModel({{"title", m.name}, {"documentID", m.documentId}, {"downloadURL", url(m.path)}});
    }
    pressAdd(*form);
    // Accepting the task closes the presented form, which is the sign that it has been handed
    // over.
    ASSERT_TRUE(until([&] { return project->presentedViewController() == nullptr; }));
  }
  ASSERT_EQ(project->allTaskArray.size(), 3u);
  // The project does not exist yet, so the task cannot name one.
  EXPECT_FALSE(project->allTaskArray[2].contains("Project"));
  EXPECT_EQ(project->allTaskArray[0]["filename"], "拆机.zip");
  // The archive is already packed on the device at this point, and filepath holds its local path
  // until the upload.
  EXPECT_TRUE(std::filesystem::exists(project->allTaskArray[0]["filepath"].get<std::string>()));
  EXPECT_TRUE(sentTo("taskInsert.do").empty() && sentTo("taskInsertAddFile.do").empty()) << "nothing is sent";

  // The second upload fails: nothing is created, the form says so.
  std::filesystem::remove(project->allTaskArray[1]["filepath"].get<std::string>());
  server_.clearRecords();
  project->createProject();
  ASSERT_TRUE(alertShown());
  EXPECT_EQ(closeAlert(), "创建项目失败！");
  EXPECT_EQ(sentTo("insterProject.do").size(), 0u);
  EXPECT_FALSE(project->progressHUD->isShown());

  // Uploaded once it can be: each archive before the project, which names
  // the addresses the server gave.
  ASSERT_TRUE(platform::writeFileAtomically(project->allTaskArray[1]["filepath"].get<std::string>(),
                                            portalserver::makeZip({{"a.txt", "a"}, {"document.json", "{}"}})));
  server_.clearRecords();
  project->createProject();
  ASSERT_TRUE(alertShown());
  const auto requests = server_.requests();
  ASSERT_FALSE(requests.empty());
  const auto uploads = sentTo("addTaskAccessory.do");
  // The first try had already brought up the archive of the first task, and that result is kept.
  // Of the two archives one is left to send.
  ASSERT_EQ(uploads.size(), 1u) << "the archive uploaded before is not sent again";
  EXPECT_EQ(field(uploads[0], "userInfo"), "zhangsan");
  EXPECT_EQ(uploads[0].files.count("document"), 1u);
  ASSERT_EQ(sentTo("insterProject.do").size(), 1u);
  EXPECT_NE(requests.back().path.find("insterProject.do"), std::string::npos) << "the project goes last";
  const auto sent = nlohmann::json::parse(field(sentTo("insterProject.do")[0], "project"));
  ASSERT_EQ(sent["TaskList"].size(), 3u);
  for (int i : {0, 1}) {
    // Both local paths have been replaced by addresses on the server, the one from the failed try
    // included.
    EXPECT_EQ(sent["TaskList"][i]["filepath"].get<std::string>().rfind(server_.baseUrl() + "/files/accessory-", 0), 0u);
  }
  // A task without an attachment sends both fields empty instead of leaving them out.
  EXPECT_EQ(sent["TaskList"][2]["filepath"], "");
  EXPECT_EQ(sent["TaskList"][2]["filename"], "");
  EXPECT_EQ(closeAlert(), "项目创建成功！");
}

// Tests the portal's side of the rule that archives go up first. The project is sent through the
// data provider, past createProject(), which would upload the archive.
TEST_F(TaskForm, ThePortalRefusesAProjectThatNamesAPathOfTheDevice) {
  account().userPermissionType = 4;
  auto* project = open<NewProjectViewController>("vivuruza://NewProjectViewController");
  ASSERT_NE(project, nullptr);
  project->projectNameTextField->setText("机房搬迁");
  project->selectMenbers({{"lisi", "李四"}});
  // A task whose archive was never uploaded, sent as the portal would get
  // it from a client that skips the upload.
  project->allTaskArray.push_back({{"Bussinesstitle", "拆机"}, {"filepath", "/home/x/Documents/zip/拆机.zip"}});
  // The task list is turned into the same JSON that the form sends, so the local path is what the
  // portal has to object to.
  project->dataProvider->setParamListWithUserIdProject("zhangsan", office::projectJson(project->draft()).dump());
  project->dataProvider->refresh();
  ASSERT_TRUE(answered());
  settle();
  EXPECT_EQ(closeAlert(), "任务附件未上传");
}

// What the portal answers an attachment upload with is what the user is
// told; nothing is created while an attachment is not up.
TEST_F(TaskForm, AnUploadRefusedOrUnreadableSaysSoAndCreatesNothing) {
  account().userPermissionType = 3;
  // The file is real and readable, so the upload reaches the server and the case's answer decides
  // the outcome.
  const std::string archive = (std::filesystem::path(::testing::TempDir()) / "upload-answer.zip").string();
  ASSERT_TRUE(platform::writeFileAtomically(archive, portalserver::makeZip({{"a.txt", "a"}, {"document.json", "{}"}})));
  struct Case {
    const char* name;
    portalserver::Behavior answer;
    const char* said;
  };
  using K = portalserver::Behavior::Kind;
  // The portal's own reason is shown when it gives one. A refusal without a reason, an answer that
  // is not JSON, and a success that lacks the address share one message, since none of them gives
  // a usable result.
  const Case cases[] = {
      {"refused", portalserver::Behavior::make(K::Json, {{"status", 1}, {"msg", "附件过大"}}), "附件过大"},
      {"refused without a reason", portalserver::Behavior::make(K::Json, {{"status", 1}}), "返回json不合法"},
      {"not json", portalserver::Behavior::make(K::NotJson), "返回json不合法"},
      {"no address", portalserver::Behavior::make(K::Json, {{"status", 0}}), "返回json不合法"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.setBehavior("addTaskAccessory.do", c.answer);
    // A new form for each case, so an upload state from the case before cannot play a part.
    auto* project = open<NewProjectViewController>("vivuruza://NewProjectViewController");
    ASSERT_NE(project, nullptr);
    project->projectNameTextField->setText("机房搬迁");
    project->selectMenbers({{"lisi", "李四"}});
    project->allTaskArray.push_back({{"Bussinesstitle", "拆机"}, {"filepath", archive}, {"filename", "拆机.zip"}});
    server_.clearRecords();
    project->createProject();
    ASSERT_TRUE(alertShown());
    std::string title;
    EXPECT_EQ(closeAlert(&title), c.said);
    EXPECT_EQ(title, "提示");
    settle();
    // Checked after the first alert is closed and the loop has settled, when a second one would
    // have come up.
    EXPECT_EQ(frontAlert(), nullptr) << "one alert says it";
    EXPECT_FALSE(project->progressHUD->isShown());
    EXPECT_EQ(sentTo("addTaskAccessory.do").size(), 1u);
    EXPECT_TRUE(sentTo("insterProject.do").empty());
    // The local path stays in the task, so pressing create again can send the same file.
    EXPECT_EQ(project->allTaskArray[0]["filepath"], archive) << "kept for the next try";
    nav_->popViewControllerAnimated(false);
    settle();
  }
}

// Leaving the form ends the uploads it started.
TEST_F(TaskForm, UploadsEndWithTheFormThatStartedThem) {
  account().userPermissionType = 3;
  const std::string archive = (std::filesystem::path(::testing::TempDir()) / "upload-left.zip").string();
  ASSERT_TRUE(platform::writeFileAtomically(archive, portalserver::makeZip({{"a.txt", "a"}, {"document.json", "{}"}})));
  server_.setBehavior("addTaskAccessory.do", portalserver::Behavior::make(portalserver::Behavior::Kind::Fixture, {}, 3000));
  // Holding the requests here keeps them alive after the form is gone, so their cancelled state
  // can still be read.
  std::vector<std::shared_ptr<networks::HttpRequest>> started;
  {
    auto* project = open<NewProjectViewController>("vivuruza://NewProjectViewController");
    ASSERT_NE(project, nullptr);
    project->projectNameTextField->setText("机房搬迁");
    project->selectMenbers({{"lisi", "李四"}});
    for (const char* name : {"拆机", "装机"}) {
      project->allTaskArray.push_back({{"Bussinesstitle", name}, {"filepath", archive}, {"filename", "a.zip"}});
    }
    project->createProject();
    // The queue is copied while the form exists; both tasks have started their upload by then, one
    // request each.
    started = project->networkQueue;
    ASSERT_EQ(started.size(), 2u);
    // Popping the page is what should cancel the uploads. The form's pointer is not used after
    // this, and the block ends its scope.
    nav_->popViewControllerAnimated(false);
    settle();
  }
  ASSERT_TRUE(until([&] { return std::all_of(started.begin(), started.end(), [](auto& r) { return r->isCancelled(); }); }));
  settle();
  EXPECT_EQ(frontAlert(), nullptr) << "nothing is said for a form that is gone";
  EXPECT_TRUE(sentTo("insterProject.do").empty());
}

}  // namespace

namespace {

// The row has 40 points beside the grid's 80-point rows, and the add tile takes a cell too. Four
// people fill five cells in two rows, 200 points, and after a removal four cells in one row, 120.
// Five people become four, which still needs two rows, so the height stays at 200. Eight go from
// three rows to two, 280 to 200.
TEST_F(TaskForm, ARemovedPersonLeavesTheGridAndTheRowShrinksOnlyWhenAGridRowEmpties) {
  struct Case {
    int people;
    double before, after;  // the followers' row, in points
  };
  for (const Case& c : {Case{4, 200, 120}, Case{5, 200, 200}, Case{8, 280, 200}}) {
    SCOPED_TRACE(c.people);
    auto* form = openForm("vivuruza://NewTaskViewController?TaskShowType=2", nlohmann::json{{"projectid", "p3"}});
    ASSERT_NE(form, nullptr);
    std::vector<nlohmann::json> chosen;
    std::vector<std::string> names;
    for (int i = 0; i < c.people; ++i) {
      chosen.push_back({{"username", "u" + std::to_string(i)}, {"employeeName", "人" + std::to_string(i)}});
      names.push_back("人" + std::to_string(i));
    }
    // Role 2 is used because the followers may be many; it replaces the role's whole list.
    form->selectMenbersGridViewType(chosen, 2);
    settle();
    auto* cell = roleCell(*form, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->frame().height(), c.before);
    EXPECT_EQ(cell->grid->names(), names);
    EXPECT_TRUE(offersAdd(*cell->grid)) << "followers are not limited to one";
    ASSERT_EQ(cell->grid->deleteBadges().size(), static_cast<size_t>(c.people));
    // The second badge is tapped, not the first or the last, so the test sees both that the right
    // person leaves and that the later ones move up.
    ASSERT_TRUE(tap(*cell->grid->deleteBadges()[1]));
    settle();
    names.erase(names.begin() + 1);
    ASSERT_EQ(form->members(2).size(), static_cast<size_t>(c.people - 1));
    // u1 has gone from place 1 and u2 stands there now.
    EXPECT_EQ(form->members(2)[1].username, "u2") << "the next person takes the place";
    // The removal redraws the table, so the cell from before must not be read again.
    auto* after = roleCell(*form, 2);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->frame().height(), c.after);
    EXPECT_EQ(after->grid->names(), names);
    EXPECT_TRUE(offersAdd(*after->grid));
    // What goes out is what the grid shows.
    std::string joined;
    for (const auto& n : names) joined += (joined.empty() ? "" : ",") + n;
    // The joined names come from the form's list and the expected ones from the test's, so the two
    // must have lost the same person.
    EXPECT_EQ(office::perDic(form->members(2)).cnname, joined);
    nav_->popToRootViewControllerAnimated(false);
    settle();
  }
}

// The second person has a name but no login, as a guest would, which brings out the shipped
// picture instead of an address on the portal.
TEST_F(TaskForm, APersonTileShowsTheNameAndTheHeadPictureOfTheLogin) {
  auto* form = openForm("vivuruza://NewTaskViewController?TaskShowType=0");
  ASSERT_NE(form, nullptr);
  form->selectMenbersGridViewType({{{"username", "lisi"}, {"employeeName", "李四"}}, {{"employeeName", "访客"}}}, 1);
  settle();
  auto* cell = roleCell(*form, 1);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->grid->gridItems.size(), 2u);
  std::vector<std::string> icons;
  for (const auto& tile : cell->grid->gridItems) {
    // Tag 1001 finds the inner item of a tile, which holds the picture's name.
    auto* item = dynamic_cast<BJGridItem*>(tile->viewWithTag(1001));
    ASSERT_NE(item, nullptr);
    icons.push_back(item->m_iconImageName);
  }
  // Without a login there is no head picture to ask for.
  EXPECT_EQ(icons, (std::vector<std::string>{QZUtils::getUserIconUrlWithRtxName("lisi"), "userImage.png"}));
  const std::string text = screenText();
  for (const char* shown : {"选择责任人", "李四", "访客"}) EXPECT_NE(text.find(shown), std::string::npos) << shown;
}

}  // namespace

namespace {

// The description's row grows with its text until it reaches 190 points. Below that the text view
// has to be high enough for the last line; the longest case must stop at the cap.
TEST_F(TaskForm, AnEnteredDescriptionShowsWholeInItsRowUpToTheCap) {
  struct Case {
    std::string text;
    bool capped;
  };
  const std::vector<Case> cases = {
      {"巡检", false},
      {"每周检查一次空调和电源", false},  // just under the row's width: wraps inside the text view
      {"每周检查一次空调和电源，记录温度湿度并拍照上传", false},
      {"每周检查一次空调和电源每周检查一次空调和电源每周检查一次空调和电源每周检查一次空调和电源每周检查一次空调和电源"
       "每周检查一次空调和电源每周检查一次空调和电源每周检查一次空调和电源",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto* form = openForm("vivuruza://NewTaskViewController?TaskShowType=0");
    ASSERT_NE(form, nullptr);
    typeInto(*form->desTextView, c.text);
    EXPECT_EQ(form->taskDes, c.text);
    // The form builds its rows afresh on every redraw; the table keeps none
    // of the old ones.
    EXPECT_EQ(form->tableView->reusePoolSize(), 0u);
    // Row 1 of the first section is the description.
    const double row = form->tableView->rectForRowAtIndexPath({0, 1}).height();
    if (c.capped) {
      EXPECT_EQ(row, 190);
    } else {
      // The last line's glyphs lie inside the view (its bottom inset may not).
      EXPECT_LE(form->desTextView->textHeight() - form->desTextView->textContainerInset.bottom,
                form->desTextView->bounds().height())
          << "no line is cut off";
    }
    nav_->popToRootViewControllerAnimated(false);
    settle();
  }
}

}  // namespace

namespace {

// Opens the one attachment of a read-only task. The alert with the progress is up during the
// download and goes away afterwards; what follows depends on the file's name.
TEST_F(TaskForm, AReadOnlyAttachmentDownloadsBehindItsProgressOrSaysItIsNoArchive) {
  struct Case {
    std::string name;
    bool opens;  // an archive opens; any other file is said to be malformed
  };
  for (const Case& c : {Case{"方案.zip", true}, Case{"说明.txt", false}}) {
    SCOPED_TRACE(c.name);
    // The content is plain text in both cases, so the ending of the name alone separates an
    // archive from another file.
    server_.setFile("/files/" + c.name, "bytes of " + c.name);
    const nlohmann::json detail = {
        {"filler", "李四"}, {"fillrtx", "lisi"}, {"approver", "张三"}, {"approvertx", "zhangsan"},
        {"info", nlohmann::json::array({{{"Targetname", "附件"}, {"filename", c.name}, {"filepath", url("/files/" + c.name)}}})}};
    auto* form = openForm("vivuruza://NewTaskViewController?Mingcheng=x&renwushuoming=y&suoshu=z&jibie=1&qizhishijian=" +
                              utils::percentEncodeUnreserved("2026-03-01至2026-03-20") + "&TaskShowType=3",
                          detail);
    ASSERT_NE(form, nullptr);
    form->tableView->scrollToRowAtIndexPath({4, 0}, platform::ui::TableViewScrollPosition::Bottom, false);
    settle();
    // The file waits at the server's door until the alert is seen: the tap
    // serves the loop, where a quick answer would close it first. (A held
    // request ends when the server stops.)
    server_.hold();
    ASSERT_TRUE(tapRow(*form->tableView, {4, 0}));
    // The alert is taken while the file is still held. Keeping the pointer lets the test see later
    // that this very alert has closed.
    auto alert = frontAlert();
    server_.release();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "正在下载附件,请稍后!");
    EXPECT_NE(std::dynamic_pointer_cast<TaskDownloadProgressView>(alert->contentView), nullptr);
    if (c.opens) {
      // An archive is asked for as a document page, which the router does
      // not know: the form stays.
      ASSERT_TRUE(until([&] { return !alert->isVisible(); }));
      settle();
      EXPECT_EQ(nav_->topViewController(), form);
      EXPECT_EQ(frontAlert(), nullptr);
    } else {
      ASSERT_TRUE(until([&] {
        // The progress alert may still be in front on the first polls, so the wait looks at the
        // message and not just at the presence of an alert.
        auto shown = frontAlert();
        return shown && shown->message == "文档格式不正常";
      }));
      frontAlert()->tapButtonAtIndex(0);
      settle();
      EXPECT_EQ(nav_->topViewController(), form);
    }
    // The file is stored on the device in both cases, also when it cannot be opened. A file that
    // is not there reads as an empty text and fails the comparison.
    EXPECT_EQ(platform::readWholeFile(office::attachmentPath(c.name)).value_or(""), "bytes of " + c.name);
    nav_->popToRootViewControllerAnimated(false);
    settle();
  }
}

}  // namespace
