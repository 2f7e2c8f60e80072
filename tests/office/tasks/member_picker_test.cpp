// The member picker against the test portal: its three modes as a table,
// the chosen people of one opening across unit levels, a picker closed
// without a choice, and the grid's sizes.
#include "office/office_task_fixture.h"
#include "office/tasks/select_member_view_controller.h"
#include "platform/ui/alert_view.h"

namespace {

struct Recorder : SelectMemberDelegate {
  std::vector<std::vector<std::string>> answers;
  int cancelled = 0;
  void selectMenbersGridViewType(const std::vector<nlohmann::json>& members, int) override {
    std::vector<std::string> names;
    for (const auto& m : members) names.push_back(m.value("username", ""));
    answers.push_back(names);
  }
  void selectMemberCancelled() override { ++cancelled; }
};

nlohmann::json person(const std::string& login, const std::string& name) {
  return {{"username", login}, {"employeeName", name}, {"all", 1}, {"unfinish", 0}, {"over", 0}, {"overdue", 0}};
}

class MemberPicker : public officetest::TaskPagesFixture {
 protected:
  void SetUp() override {
    TaskPagesFixture::SetUp();
    account().unitId = "1";
    account().unitCode = "org-1";
    serve("m/getUser.do", {{"status", 0}, {"Data", nlohmann::json::array({person("lisi", "李四"), person("wangwu", "王五"),
                                                                           person("zhaoliu", "赵六")})}});
    serve("m/getSubOrgs.do", {{"status", 0}, {"data", nlohmann::json::array({{{"orgCode", "org-2"}, {"orgID", "2"},
                                                                               {"shortName", "研发部"}}})}});
    recorder = std::make_shared<Recorder>();
  }
  SelectMemberViewController* open(int mode) {
    auto page = std::dynamic_pointer_cast<SelectMemberViewController>(
        host_->viewControllerForURLWithQuery("vivuruza://SelectMemberViewController?SelectType=" + std::to_string(mode),
                                             nlohmann::json::object()));
    if (!page) return nullptr;
    page->setSelectMemberDelegate(recorder);
    auto nav = SDKNavigationController::initWithRootViewController<QZNavigationController>(page);
    root_->presentViewController(nav, false);
    if (!pumpClock([&] { return page->rows.size() == 4; })) return nullptr;
    return page.get();
  }
  static int rowOf(SelectMemberViewController& page, const std::string& text) {
    for (int r = 0; r < page.tableView->numberOfRowsInSection(0); ++r) {
      if (page.tableView->cellForRowAtIndexPath({0, r})->textLabel().text == text) return r;
    }
    return -1;
  }
  void tapName(SelectMemberViewController& page, const std::string& text) {
    const int r = rowOf(page, text);
    ASSERT_GE(r, 0) << text;
    page.tableViewDidSelectRowAtIndexPath(*page.tableView, {0, r});
  }
  bool closed() { return pumpClock([&] { return root_->presentedViewController() == nullptr; }); }
  std::shared_ptr<Recorder> recorder;
};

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
    if (c.mode == 1) {
      EXPECT_EQ(page->gridView->names(), (std::vector<std::string>{"李四", "王五"}));
      page->confirmButton->simulateTap();
    }
    EXPECT_EQ(recorder->answers, c.answers);
    if (!c.answers.empty()) {
      EXPECT_TRUE(closed());
    } else {
      page->backAction();
      EXPECT_TRUE(closed());
    }
  }
}

TEST_F(MemberPicker, TheChoiceOfOneOpeningSpansItsLevelsAndEndsWithIt) {
  auto* page = open(1);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->confirmButton->selected());  // nothing chosen: "完成" does nothing
  page->confirmButton->simulateTap();
  EXPECT_TRUE(recorder->answers.empty());
  tapName(*page, "李四");
  tapName(*page, "研发部");
  auto* nav = dynamic_cast<platform::ui::NavigationController*>(root_->presentedViewController());
  ASSERT_NE(nav, nullptr);
  auto* level = dynamic_cast<SelectMemberViewController*>(nav->topViewController());
  ASSERT_NE(level, nullptr);
  ASSERT_NE(level, page);
  EXPECT_EQ(level->title(), "研发部");
  ASSERT_TRUE(pumpClock([&] { return level->rows.size() == 4; }));
  EXPECT_EQ(level->gridView->names(), (std::vector<std::string>{"李四"}));
  tapName(*level, "王五");
  // The grid's delete badge takes a person out.
  level->gridView->deleteBadges[0]->simulateTap();
  EXPECT_EQ(level->gridView->names(), (std::vector<std::string>{"王五"}));
  // Closed without a choice: the opener hears it, and the next opening
  // starts empty.
  level->backAction();
  ASSERT_TRUE(pumpClock([&] { return nav->topViewController() == page; }));
  page->backAction();
  ASSERT_TRUE(closed());
  EXPECT_EQ(recorder->cancelled, 1);
  EXPECT_TRUE(recorder->answers.empty());
  auto* again = open(1);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->gridView->names().empty());
  again->backAction();
  ASSERT_TRUE(closed());
}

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

}  // namespace
