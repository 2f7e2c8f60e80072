// The member picker against the test portal: its three modes as a table,
// the chosen people of one opening across unit levels, a picker closed
// without a choice, and the grid's sizes.
#include <map>
#include <set>

#include "office/office_task_fixture.h"
#include "office/tasks/select_member_view_controller.h"
#include "office/tasks/select_user_info_cell.h"
#include "platform/ui/alert_view.h"

namespace {

// Plays the opener of the picker. It keeps the login names of each answer beside the grid type
// that came with it, and counts the openings that were cancelled, so a test can compare whole
// lists at once.
struct Recorder : SelectMemberDelegate {
  std::vector<std::vector<std::string>> answers;
  std::vector<int> gridTypes;
  int cancelled = 0;
  // The people the opener already has, per grid.
  std::map<int, std::vector<nlohmann::json>> start;
  std::vector<int> askedFor;
  void selectMenbersGridViewType(const std::vector<nlohmann::json>& members, int gridType) override {
    std::vector<std::string> names;
    // A person without a login is recorded as an empty name instead of throwing, so a wrong answer
    // shows up in the comparison.
    for (const auto& m : members) names.push_back(m.value("username", ""));
    answers.push_back(names);
    gridTypes.push_back(gridType);
  }
  std::vector<nlohmann::json> selectedMembersWithGridViewType(int gridType) override {
    askedFor.push_back(gridType);
    // For a grid type with no entry the map adds an empty list, which means the opener has nobody
    // yet.
    return start[gridType];
  }
  void selectMemberCancelled() override { ++cancelled; }
};

// The two names serve different checks: the login is what an answer carries, and the employee name
// is what the rows and the grid show.
nlohmann::json person(const std::string& login, const std::string& name) {
  return {{"username", login}, {"employeeName", name}, {"all", 1}, {"unfinish", 0}, {"over", 0}, {"overdue", 0}};
}

// Serves a unit of three people and one unit below it, so a filled page has four rows. The server
// gives the same answer whichever unit is asked for, which is why a lower level also shows four.
class MemberPicker : public officetest::TaskPagesFixture {
 protected:
  void SetUp() override {
    TaskPagesFixture::SetUp();
    account().unitId = "1";
    account().unitCode = "org-1";
    // These answers must be in place before a page opens, because opening it starts the fetch. The
    // people sit under "Data" and the lower units under "data"; the keys are case-sensitive.
    serve("m/getUser.do", {{"status", 0}, {"Data", nlohmann::json::array({person("lisi", "李四"), person("wangwu", "王五"),
                                                                           person("zhaoliu", "赵六")})}});
    serve("m/getSubOrgs.do", {{"status", 0}, {"data", nlohmann::json::array({{{"orgCode", "org-2"}, {"orgID", "2"},
                                                                               {"shortName", "研发部"}}})}});
    recorder = std::make_shared<Recorder>();
  }
  // Opens the picker as the app does, through its address, and waits until its rows are there. The
  // result is null when the address gives no such page or the rows do not come, so callers check
  // it first. The pointer does not own the page: the presented navigation controller keeps it, and
  // it must not be used after the picker closes.
  SelectMemberViewController* open(int mode, nlohmann::json query = nlohmann::json::object()) {
    auto page = std::dynamic_pointer_cast<SelectMemberViewController>(
        host_->viewControllerForURLWithQuery("vivuruza://SelectMemberViewController?SelectType=" + std::to_string(mode),
                                             query));
    if (!page) return nullptr;
    // The recorder has to be set before the page is presented, since the page asks it for the
    // people the opener already has.
    page->setSelectMemberDelegate(recorder);
    auto nav = SDKNavigationController::initWithRootViewController<QZNavigationController>(page);
    root_->presentViewController(nav, false);
    // Three people and one lower unit make the four rows.
    if (!pumpClock([&] { return page->rows.size() == 4; })) return nullptr;
    return page.get();
  }
  // Finds a row by the text the user sees. A person's row gives its name through its own cell
  // type, while a unit's row has it in the plain text label. The result is -1 when no row matches.
  static int rowOf(SelectMemberViewController& page, const std::string& text) {
    for (int r = 0; r < page.tableView->numberOfRowsInSection(0); ++r) {
      auto cell = page.tableView->cellForRowAtIndexPath({0, r});
      auto person = std::dynamic_pointer_cast<SelectUserInfoCell>(cell);
      if ((person ? person->userName() : cell->textLabel().text) == text) return r;
    }
    return -1;
  }
  // Selects the row by calling the table delegate directly, without a touch. A failed assertion
  // here ends this helper but not the calling test, which goes on to its next line.
  void tapName(SelectMemberViewController& page, const std::string& text) {
    const int r = rowOf(page, text);
    ASSERT_GE(r, 0) << text;
    page.tableViewDidSelectRowAtIndexPath(*page.tableView, {0, r});
  }
  bool closed() { return pumpClock([&] { return root_->presentedViewController() == nullptr; }); }
  std::shared_ptr<Recorder> recorder;
};

TEST_F(MemberPicker, EveryPersonShowsTheirPortraitOnceItArrives) {
  auto* page = open(1);
  ASSERT_NE(page, nullptr);
  // Looks the cell up afresh at each poll, so no cell is held while the loop runs and the table
  // may replace it. A missing row gives no image, which keeps the wait going.
  auto portraitOf = [&](const std::string& name) -> platform::ui::ImagePtr {
    const int r = rowOf(*page, name);
    auto cell = r < 0 ? nullptr : std::dynamic_pointer_cast<SelectUserInfoCell>(page->tableView->cellForRowAtIndexPath({0, r}));
    return cell ? cell->userIconImage->image : nullptr;
  };
  for (const std::string name : {"李四", "王五", "赵六"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(pumpClock([&] {
      auto image = portraitOf(name);
      // The arrived portrait is told from the placeholder by its image name.
      return image && image->name == "headPortrait.do";
    }));
    EXPECT_FALSE(portraitOf(name)->isPlaceholder);
  }
  // Each asked once, by the person's login name.
  std::multiset<std::string> people;
  for (const auto& r : asked("m/headPortrait.do")) people.insert(r.params.count("userInfo") ? r.params.find("userInfo")->second : "");
  EXPECT_EQ(people, (std::multiset<std::string>{"lisi", "wangwu", "zhaoliu"}));
  root_->dismissViewControllerAnimated(false);
  ASSERT_TRUE(closed());
}

// The modes differ in what ends the choice. Mode 1 gathers people until its confirm button is
// pressed, mode 2 asks a question after a tap, mode 3 answers on the tap itself, and mode 7 gives
// no answer. In mode 1 the second tap on 李四 adds nobody, so three taps give two people.
TEST_F(MemberPicker, EachModeReturnsWhatItShould) {
  struct Case {
    int mode;
    std::vector<std::string> taps;
    int answer;  // -1 none, else the alert button pressed
    bool pressDone;
    std::vector<std::vector<std::string>> answers;
  };
  const std::vector<Case> cases = {
      {1, {"李四", "王五", "李四"}, -1, true, {{"lisi", "wangwu"}}},
      {2, {"李四", "王五"}, 1, false, {{"wangwu"}}},  // the question after each tap; the second is confirmed
      {3, {"赵六"}, -1, false, {{"zhaoliu"}}},
      {7, {"李四"}, -1, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    recorder->answers.clear();
    auto* page = open(c.mode);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->confirmButton != nullptr, c.mode == 1);
    for (size_t i = 0; i < c.taps.size(); ++i) {
      tapName(*page, c.taps[i]);
      if (c.mode == 2) {
        auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message, "是否转办？");
        // "取消" empties the choice; the last tap is confirmed.
        alert->tapButtonAtIndex(i + 1 == c.taps.size() ? c.answer : 0);
      }
    }
    // The grid is read before the button is pressed, because the answer closes the picker.
    if (c.mode == 1) {
      EXPECT_EQ(page->gridView->names(), (std::vector<std::string>{"李四", "王五"}));
      page->confirmButton->simulateTap();
    }
    EXPECT_EQ(recorder->answers, c.answers);
    // An answer closes the picker by itself. Without one the test has to leave through the back
    // action, or the picker would still be presented when the next case opens its own.
    if (!c.answers.empty()) {
      EXPECT_TRUE(closed());
    } else {
      page->backAction();
      EXPECT_TRUE(closed());
    }
  }
}

// Follows one choice down a level and back. The pages of one opening share the list of chosen
// people, so a person picked on one is shown on the other, and a new opening begins without them.
TEST_F(MemberPicker, TheChoiceOfOneOpeningSpansItsLevelsAndEndsWithIt) {
  auto* page = open(1);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->progressHUD->isShown()) << "the people are there";
  EXPECT_EQ(page->emptyTitle(), "无数据!");
  EXPECT_TRUE(page->confirmButton->selected());  // nothing chosen: "完成" does nothing
  page->confirmButton->simulateTap();
  EXPECT_TRUE(recorder->answers.empty());
  tapName(*page, "李四");
  // A tap on a unit's row pushes a second picker page for that unit, a different object on the
  // same navigation controller.
  tapName(*page, "研发部");
  auto* nav = dynamic_cast<platform::ui::NavigationController*>(root_->presentedViewController());
  ASSERT_NE(nav, nullptr);
  auto* level = dynamic_cast<SelectMemberViewController*>(nav->topViewController());
  ASSERT_NE(level, nullptr);
  ASSERT_NE(level, page);
  EXPECT_EQ(level->title(), "研发部");
  ASSERT_TRUE(pumpClock([&] { return level->rows.size() == 4; }));
  // 李四 was chosen on the page above and already stands in this level's grid.
  EXPECT_EQ(level->gridView->names(), (std::vector<std::string>{"李四"}));
  tapName(*level, "王五");
  // The grid's delete badge takes a person out.
  level->gridView->deleteBadges()[0]->simulateTap();
  EXPECT_EQ(level->gridView->names(), (std::vector<std::string>{"王五"}));
  // Closed without a choice: the opener hears it, and the next opening
  // starts empty.
  // Each level's back is the base page's picture.
  ASSERT_EQ(level->navigationItem().leftBarButtonItem(), level->bbiBack);
  ASSERT_TRUE(level->bbiBack->press());
  ASSERT_TRUE(pumpClock([&] { return nav->topViewController() == page; }));
  ASSERT_EQ(page->navigationItem().leftBarButtonItem(), page->bbiBack);
  ASSERT_TRUE(page->bbiBack->press());
  ASSERT_TRUE(closed());
  // Going back from the lower level is not a cancellation; leaving the first page is, so the count
  // is 1 after two presses.
  EXPECT_EQ(recorder->cancelled, 1);
  EXPECT_TRUE(recorder->answers.empty());
  auto* again = open(1);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->gridView->names().empty());
  again->backAction();
  ASSERT_TRUE(closed());
}

// The grid takes one 80-point row for each started group of four people and stops growing at four
// rows. Five people need two rows, 160 points; 13 need four, 320, and 20 stay at 320. The table
// starts 20 points below the grid, but with nobody chosen it takes the whole page from y = 0.
TEST_F(MemberPicker, TheGridGrowsARowForEveryFourPeople) {
  auto* page = open(1);
  ASSERT_NE(page, nullptr);
  struct Case {
    size_t people;
    double height;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 80}, Case{4, 80}, Case{5, 160}, Case{8, 160}, Case{9, 240}, Case{12, 240},
                        Case{13, 320}, Case{20, 320}}) {
    SCOPED_TRACE(c.people);
    page->opening->chosen.clear();
    // People are put straight into the shared choice with distinct logins, so the sizes can be
    // tested beyond the three people the server offers.
    for (size_t i = 0; i < c.people; ++i) page->opening->chosen.push_back(person("p" + std::to_string(i), "人"));
    page->reloadData();
    const double h = page->view()->bounds().size.height;
    if (c.people == 0) {
      EXPECT_EQ(page->tableView->frame().origin.y, 0);
      EXPECT_EQ(page->tableView->frame().size.height, h);
    } else {
      EXPECT_EQ(page->tableView->frame().origin.y, c.height + 20);
      EXPECT_EQ(page->tableView->frame().size.height, h - 20 - c.height);
    }
  }
  page->opening->chosen.clear();
  page->backAction();
  ASSERT_TRUE(closed());
}

// Opens the picker with one person the opener already has. That person heads the list, and the
// answer holds the full list with the new pick after it, not just the pick. So zhangsan with a tap
// on 李四 gives zhangsan, lisi.
TEST_F(MemberPicker, ThePeopleTheOpenerHasComeFirstInEveryMode) {
  struct Case {
    int mode;
    std::string startLogin, startName, tap;
    int answer;  // the question's button, mode 2
    std::vector<std::vector<std::string>> answers;
  };
  const std::vector<Case> cases = {
      {1, "zhangsan", "张三", "李四", -1, {{"zhangsan", "lisi"}}},
      {1, "lisi", "李四", "李四", -1, {{"lisi"}}},  // already chosen: tapping adds nobody
      {2, "zhangsan", "张三", "王五", 1, {{"zhangsan", "wangwu"}}},
      {2, "zhangsan", "张三", "王五", 0, {}},  // "取消" empties the list, the opener's people too
      {3, "zhangsan", "张三", "赵六", -1, {{"zhangsan", "zhaoliu"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.tap);
    recorder->answers.clear();
    recorder->gridTypes.clear();
    recorder->askedFor.clear();
    recorder->start[2] = {{{"username", c.startLogin}, {"employeeName", c.startName}}};
    // The grid type in the query must match the key of the start list: the page passes it to the
    // opener when it asks, and gives it back with the answer.
    auto* page = open(c.mode, {{"grideType", 2}});
    ASSERT_NE(page, nullptr);
    // The opener is asked a single time for an opening, with the type from the query.
    EXPECT_EQ(recorder->askedFor, std::vector<int>{2});
    EXPECT_EQ(page->gridView->names(), std::vector<std::string>{c.startName});
    if (c.mode == 1) {
      // The list is not empty from the start, so the button is ready before a tap.
      EXPECT_FALSE(page->confirmButton->selected());
    }
    tapName(*page, c.tap);
    if (c.mode == 2) {
      auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
      ASSERT_NE(alert, nullptr);
      alert->tapButtonAtIndex(c.answer);
      if (c.answer == 0) {
        EXPECT_TRUE(page->gridView->names().empty());
      }
    }
    if (c.mode == 1) page->confirmButton->simulateTap();
    EXPECT_EQ(recorder->answers, c.answers);
    if (!c.answers.empty()) {
      // The type comes back with the answer, which lets an opener with several grids tell which
      // one to fill.
      EXPECT_EQ(recorder->gridTypes, std::vector<int>{2});
    } else {
      page->backAction();
    }
    EXPECT_TRUE(closed());
  }
}

// Makes the people answer depend on the name sent, so a search gives a different list from the
// unit page.
class MemberPickerSearch : public MemberPicker {
 protected:
  void SetUp() override {
    // The base set-up serves its own answer for the same request, so it has to run first and be
    // replaced below.
    MemberPicker::SetUp();
    // The unit's people, and what a search by name finds.
    const nlohmann::json unit = {{"status", 0}, {"Data", nlohmann::json::array({person("lisi", "李四"), person("wangwu", "王五"),
                                                                                person("zhaoliu", "赵六")})}};
    const nlohmann::json found = {{"status", 0}, {"Data", nlohmann::json::array({person("lisi", "李四"), person("lishi", "小李石")})}};
    // The answer is chosen by the username parameter: an empty one gives the unit's three people,
    // 李 gives the two found, and other values fall back to the unit.
    serve("m/getUser.do", {{"$pages", {{"param", "username"}, {"answers", {{"", unit}, {"李", found}}}, {"default", unit}}}});
  }
  // Null when the row holds another type of cell, so callers check the result before they use it.
  static std::shared_ptr<SelectUserInfoCell> resultAt(SearchMemberViewController& layer, int row) {
    return std::dynamic_pointer_cast<SelectUserInfoCell>(layer.tableView->cellForRowAtIndexPath({0, row}));
  }
};

// Goes through one search: typing brings up the layer, the answer fills its table, and a picked
// person joins the choice already begun on the page.
TEST_F(MemberPickerSearch, FoundPeopleAreMarkedAndPickedIntoTheSameChoice) {
  auto* page = open(1);
  ASSERT_NE(page, nullptr);
  tapName(*page, "李四");
  auto& layer = *page->searchViewController;
  EXPECT_TRUE(layer.view()->hidden);
  page->searchBar->type("李");
  EXPECT_FALSE(layer.view()->hidden);
  EXPECT_TRUE(layer.tableView->hidden) << "a veil until the answer";
  // Which controller hides its bar is left open; one of the two is enough.
  EXPECT_TRUE(host_->isNavigationBarHidden() || page->navigationController()->isNavigationBarHidden());
  EXPECT_TRUE(page->gridHeading->hidden);
  page->searchBar->pressSearch();
  ASSERT_TRUE(answered());
  // Opening the page has already asked for the people once, so the search is the last request, not
  // the first.
  const auto sent = asked("m/getUser.do").back();
  EXPECT_EQ(param(sent, "username"), "李");
  EXPECT_EQ(param(sent, "pagesize"), "200");
  EXPECT_FALSE(layer.tableView->hidden);
  ASSERT_EQ(layer.tableView->numberOfRowsInSection(0), 2);
  auto known = resultAt(layer, 0);
  auto other = resultAt(layer, 1);
  ASSERT_TRUE(known && other);
  // The match is cut out of the name and coloured: 小李石 becomes three pieces, with 李 alone in the
  // highlight colour.
  EXPECT_EQ(other->userNameRTLabel->text(),
            "<font size=17 color=black>小</font><font size=17 color='#4F70A1'>李</font><font size=17 color=black>石</font>");
  EXPECT_TRUE(known->selectedUser()) << "chosen on the unit page: the same login name";
  EXPECT_FALSE(other->selectedUser());
  // A chosen person again: nothing happens, the layer stays.
  layer.tableViewDidSelectRowAtIndexPath(*layer.tableView, {0, 0});
  EXPECT_FALSE(layer.view()->hidden);
  // A new one joins the choice, and the layer closes.
  layer.tableViewDidSelectRowAtIndexPath(*layer.tableView, {0, 1});
  EXPECT_TRUE(layer.view()->hidden);
  EXPECT_EQ(page->searchBar->text(), "");
  EXPECT_FALSE(page->gridHeading->hidden);
  EXPECT_EQ(page->gridView->names(), (std::vector<std::string>{"李四", "小李石"}));
  page->confirmButton->simulateTap();
  EXPECT_EQ(recorder->answers, (std::vector<std::vector<std::string>>{{"lisi", "lishi"}}));
  EXPECT_TRUE(closed());
}

// In modes 2 and 3 a pick from the search results ends the opening just as a pick from the page
// does, with mode 2 asking its question first.
TEST_F(MemberPickerSearch, OnePersonPicksKeepTheVeilUntilCancelled) {
  for (int mode : {2, 3}) {
    SCOPED_TRACE(mode);
    recorder->answers.clear();
    auto* page = open(mode);
    ASSERT_NE(page, nullptr);
    auto& layer = *page->searchViewController;
    page->searchBar->type("李");
    layer.veil->simulateTap();
    EXPECT_FALSE(layer.view()->hidden) << "a touch on the veil does not close it";
    // An empty search sends nothing.
    page->searchBar->setText("");
    // The opening's own request is already recorded, so the test compares counts before and after
    // instead of expecting none.
    const size_t before = asked("m/getUser.do").size();
    page->searchBar->pressSearch();
    // Waiting here gives a request sent by mistake the time to be recorded before the count is
    // compared.
    ASSERT_TRUE(answered());
    EXPECT_EQ(asked("m/getUser.do").size(), before);
    page->searchBar->setText("李");
    page->searchBar->pressSearch();
    ASSERT_TRUE(answered());
    layer.tableViewDidSelectRowAtIndexPath(*layer.tableView, {0, 1});
    if (mode == 2) {
      auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
      ASSERT_NE(alert, nullptr);
      EXPECT_EQ(alert->message, "是否转办？");
      alert->tapButtonAtIndex(1);
    }
    EXPECT_EQ(recorder->answers, (std::vector<std::vector<std::string>>{{"lishi"}}));
    EXPECT_TRUE(closed());
  }
  // The bar's cancel button closes the layer in every mode.
  auto* page = open(3);
  ASSERT_NE(page, nullptr);
  page->searchBar->type("王");
  page->searchBar->pressCancel();
  EXPECT_TRUE(page->searchViewController->view()->hidden);
  EXPECT_EQ(page->searchBar->text(), "");
  page->backAction();
  EXPECT_TRUE(closed());
}

// Requests are held at the server so that the busy panels can be looked at while they are up. The
// shared open() is no use here, because it waits for rows that cannot come before the release.
TEST_F(MemberPickerSearch, TheBusyPanelsShowOnTheScreenAndEverySearchPutsItsOwnAtTheSamePlace) {
  // The unit's people wait at the door: the page says it is fetching.
  server_.hold("/m/getUser.do");
  auto page = std::dynamic_pointer_cast<SelectMemberViewController>(
      host_->viewControllerForURLWithQuery("vivuruza://SelectMemberViewController?SelectType=1", nlohmann::json::object()));
  ASSERT_NE(page, nullptr);
  page->setSelectMemberDelegate(recorder);
  root_->presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(page), false);
  platform::RunLoop::main().runUntilIdle();
  // A panel counts as seen when neither it nor a view above it is hidden and it belongs to a
  // window. Its own shown flag would still be true under a hidden parent.
  auto onScreen = [](const shell::ProgressOverlay& panel) {
    for (const platform::ui::View* v = &panel; v; v = v->superview()) {
      if (v->hidden) return false;
    }
    return panel.window() != nullptr;
  };
  ASSERT_TRUE(page->progressHUD->isShown());
  EXPECT_EQ(page->progressHUD->superview(), page->view().get());
  EXPECT_TRUE(onScreen(*page->progressHUD)) << "正在获取";
  server_.release();
  ASSERT_TRUE(pumpClock([&] { return page->rows.size() == 4; }));
  EXPECT_FALSE(onScreen(*page->progressHUD));

  auto& layer = *page->searchViewController;
  page->searchBar->type("李");
  // Repeating the search shows whether the shift adds up: moved again on each search, the panel
  // would stand at -100, -200 and -300 instead of staying at -100.
  for (int search = 0; search < 3; ++search) {
    SCOPED_TRACE(search);
    server_.hold("/m/getUser.do");
    page->searchBar->pressSearch();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(onScreen(*layer.progressHUD)) << "正在获取 over the veil";
    EXPECT_EQ(layer.progressHUD->frame().origin.y, layer.view()->bounds().origin.y - 100) << "100 points up, once";
    server_.release();
    ASSERT_TRUE(answered());
    EXPECT_FALSE(onScreen(*layer.progressHUD));
  }
  root_->dismissViewControllerAnimated(false);
  ASSERT_TRUE(closed());
}

}  // namespace
