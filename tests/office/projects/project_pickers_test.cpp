// The project pickers against the test portal: the project chosen before
// marked, a list choice and a search choice handed to the delegate, and
// the fixed projects' first page.
#include <gtest/gtest.h>

#include "office/projects/project_pickers.h"
#include "office/projects/project_rows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "project_screen_fixture.h"

namespace {

// Stands in as delegate for both pickers and appends each choice to one list, so a test can check
// how often it was called as well as with which project. The pickers get its plain address, so it
// has to outlive their use of it; as a fixture member it does.
struct Chosen : ProjectViewBelongToControllerDelegate, SelectFixationProjectDelegate {
  void selectedProjectEntit(platform::ui::ViewController&, const networks::ObjectPtr& p) override {
    // The portal's answer spells this key TaskName, while the loaded project is read under
    // taskName. The names compared in these tests have therefore passed through the page's own
    // loading.
    names.push_back(office::rowText(*p, "taskName"));
  }
  void selectedFixationProject(const networks::ObjectPtr& p) override { names.push_back(office::rowText(*p, "taskName")); }
  std::vector<std::string> names;
};

class ProjectPickers : public officetest::ProjectScreens {
 protected:
  void SetUp() override {
    ProjectScreens::SetUp();
    // Three projects whose creation times lie ten seconds apart: the loop digit lands in the
    // ten-thousands of the milliseconds, so i = 1 gives 1767225610000 and i = 3 gives
    // 1767225630000.
    nlohmann::json many = nlohmann::json::array();
    for (int i = 1; i <= 3; ++i) {
      many.push_back({{"ID", "b" + std::to_string(i)}, {"TaskName", "归属" + std::to_string(i)},
                      {"Createtime", "/Date(17672256" + std::to_string(i) + "0000)/"}, {"endtime", "1798675200000"},
                      {"systemtime", "1781000000000"}, {"progress", 0.1}});
    }
    nlohmann::json fixed = nlohmann::json::array();
    fixed.push_back({{"ID", "p1"}, {"TaskName", "年度计划"}, {"Createtime", "/Date(1767225600000)/"}});
    // One address serves both pickers, and the request's type parameter picks the answer: "0" gets
    // the three projects, "1" the single fixed one. This has to be in place before present(),
    // which already triggers the first request.
    nlohmann::json answers = nlohmann::json::object();
    answers["0"] = {{"status", 0}, {"info", many}};
    answers["1"] = {{"status", 0}, {"info", fixed}};
    nlohmann::json pages = {{"param", "type"}, {"answers", answers}};
    server_.setFixture("m/projectcount.do", {{"$pages", pages}});
  }
  // The test holds the page: a choice dismisses it, and the test still
  // reads its state after.
  template <typename Page>
  std::shared_ptr<Page> present(const std::string& url) {
    nav_->presentURLWithQueryAnimate(url, std::nullopt, false);
    settle();
    std::shared_ptr<Page> page;
    // The page is presented inside a navigation controller, so the picker is that controller's top
    // page and not the presented one. If nothing was presented, or the top page is of another
    // class, the result stays null, which is why each test asserts on it first.
    if (auto* shown = nav_->presentedViewController()) {
      if (auto* nav = dynamic_cast<platform::ui::NavigationController*>(shown)) {
        if (auto* top = nav->topViewController()) page = std::dynamic_pointer_cast<Page>(top->shared_from_this());
      }
    }
    // EXPECT and not ASSERT, because a gtest ASSERT can only return from a void function. The
    // settle after it lets the page take in the answers before a test counts rows.
    EXPECT_TRUE(answered());
    settle();
    return page;
  }
  Chosen chosen;
};

TEST_F(ProjectPickers, BelongToMarksTheProjectChosenBeforeAndHandsOverAChoice) {
  auto picker = present<ProjectViewBelongToController>("vivuruza://ProjectViewBelongToController");
  ASSERT_NE(picker, nullptr);
  picker->delegate = &chosen;
  ASSERT_EQ(picker->tableView->numberOfRowsInSection(0), 3);
  EXPECT_EQ(picker->tableView->cellForRowAtIndexPath({0, 0})->accessoryView, nullptr) << "nothing chosen before";
  // The mark is decided when a cell is built, so changing the chosen project needs the reload
  // below to show. Index 1 of the loaded projects is row 1 of the table; row 0 has to stay
  // unmarked.
  picker->currentProj = picker->provider->allDatas[1];
  picker->tableView->reloadData();
  EXPECT_NE(picker->tableView->cellForRowAtIndexPath({0, 1})->accessoryView, nullptr);
  EXPECT_EQ(picker->tableView->cellForRowAtIndexPath({0, 0})->accessoryView, nullptr);
  const auto asked = server_.requests().back();
  EXPECT_EQ(asked.params.find("type")->second, "0");
  EXPECT_EQ(asked.params.find("pagesize")->second, "15");

  // Read from the loaded list and not written out as a literal, so the test doesn't depend on the
  // order in which the picker keeps the projects.
  const std::string first = office::rowText(*picker->provider->allDatas[0], "taskName");
  ASSERT_TRUE(tapRow(*picker->tableView, {0, 0}));
  settle();
  EXPECT_EQ(chosen.names, std::vector<std::string>{first});
  EXPECT_EQ(nav_->presentedViewController(), nullptr) << "one tap chooses and closes";
}

TEST_F(ProjectPickers, ASearchChoiceLeavesTheProjectChosenBefore) {
  auto picker = present<ProjectViewBelongToController>("vivuruza://ProjectViewBelongToController");
  ASSERT_NE(picker, nullptr);
  picker->delegate = &chosen;
  // The last project is the earlier choice and the first search result is tapped later, so the two
  // differ and an overwritten choice would show.
  auto before = picker->provider->allDatas[2];
  picker->currentProj = before;
  picker->searchBar->type("归属");
  picker->searchBar->pressSearch();
  ASSERT_TRUE(answered());
  settle();
  const auto asked = server_.requests().back();
  EXPECT_EQ(asked.params.find("projectname")->second, "归属");
  EXPECT_EQ(asked.params.find("pagesize")->second, "50");
  auto& layer = *picker->searchViewController;
  ASSERT_FALSE(layer.tableView->hidden);
  // All three names contain the typed text, so three rows are right whether or not the test portal
  // filters by name.
  ASSERT_EQ(layer.tableView->numberOfRowsInSection(0), 3);
  // Calls the selection handler directly, without a touch having to land on the row.
  layer.tableViewDidSelectRowAtIndexPath(*layer.tableView, {0, 0});
  settle();
  EXPECT_EQ(chosen.names.size(), 1u);
  EXPECT_EQ(picker->currentProj, before);
  EXPECT_EQ(nav_->presentedViewController(), nullptr);
}

// The search layer: a dim overlay while the user types, closed by a touch
// on the overlay or by the bar's cancel button; an empty search asks
// nothing.
TEST_F(ProjectPickers, TheSearchLayerOpensDimAndClosesByTouchOrCancel) {
  auto picker = present<ProjectViewBelongToController>("vivuruza://ProjectViewBelongToController");
  ASSERT_NE(picker, nullptr);
  auto& layer = *picker->searchViewController;
  auto* nav = picker->navigationController();
  ASSERT_NE(nav, nullptr);
  ASSERT_TRUE(layer.view()->hidden);
  // Both ways of closing run on the same page, touch first. The second round thus also proves that
  // the first one left the page fit to open the layer again.
  for (const bool byCancel : {false, true}) {
    SCOPED_TRACE(byCancel ? "cancel button" : "touch on the overlay");
    ASSERT_TRUE(tap(picker->searchBar->textField()));
    settle();
    EXPECT_FALSE(layer.view()->hidden);
    EXPECT_EQ(layer.view()->backgroundColor, platform::ui::Color::black(0.5));
    EXPECT_TRUE(layer.tableView->hidden) << "no results before a search";
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // With the bar gone, the search bar sits below the status bar and the
    // layer below the search bar.
    auto onScreen = [](platform::ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); };
    // These views are compared in screen coordinates, since a frame only has meaning within its
    // own parent view.
    EXPECT_GE(onScreen(*picker->searchBar).minY(), platform::ui::Screen::kStatusBarHeightPoints);
    EXPECT_GE(onScreen(*layer.view()).minY(), onScreen(*picker->searchBar).maxY());
    EXPECT_GE(onScreen(*picker->tableView).minY(), onScreen(*picker->searchBar).maxY());
    ASSERT_NE(picker->searchBar->cancelButton(), nullptr);
    const size_t asked = server_.requests().size();
    picker->searchBar->pressSearch();  // nothing typed
    settle();
    EXPECT_EQ(server_.requests().size(), asked);
    // Typed without searching, so that closing has some text to clear.
    picker->searchBar->type("归属");
    if (byCancel) {
      ASSERT_TRUE(tap(*picker->searchBar->cancelButton()));
    } else {
      ASSERT_TRUE(tap(*layer.dimButton));
    }
    settle();
    EXPECT_TRUE(layer.view()->hidden);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(picker->searchBar->text(), "");
    EXPECT_EQ(picker->searchBar->frame().minY(), 0) << "back at the top of the page";
    EXPECT_EQ(picker->tableView->frame().minY(), picker->searchBar->frame().maxY());
  }
}

// On a phone the search results end where the keyboard begins, and reach
// the bottom again once it hides.
TEST_F(ProjectPickers, SearchResultsEndAtTheKeyboard) {
  auto picker = present<ProjectViewBelongToController>("vivuruza://ProjectViewBelongToController");
  ASSERT_NE(picker, nullptr);
  auto& layer = *picker->searchViewController;
  // A real tap gives the field the focus and brings up the keyboard, without which the check of
  // the results' lower edge would prove nothing.
  ASSERT_TRUE(tap(picker->searchBar->textField()));
  settle();
  ASSERT_TRUE(platform::ui::Keyboard::shared().isVisible());
  picker->searchBar->type("归属");
  picker->searchBar->pressSearch();
  ASSERT_TRUE(answered());
  settle();
  ASSERT_FALSE(layer.tableView->hidden);
  // Measured afresh at each call, in the same screen coordinates as the keyboard's frame. The half
  // point in the comparisons absorbs rounding.
  auto bottom = [&] { return layer.tableView->convertRectToView(layer.tableView->bounds(), nullptr).maxY(); };
  EXPECT_LE(bottom(), platform::ui::Keyboard::shownFrame().minY() + 0.5);
  // Giving up the focus hides the keyboard but leaves the search open. The results must then reach
  // below the line where the keyboard had begun.
  picker->searchBar->textField().resignFirstResponder();
  settle();
  EXPECT_GT(bottom(), platform::ui::Keyboard::shownFrame().minY() + 0.5);
  picker->searchBar->pressCancel();
  settle();
}

TEST_F(ProjectPickers, FixedProjectsComeFromTheFirstPageOfTypeOne) {
  auto picker = present<SelectFixationProjectViewController>("vivuruza://SelectFixationProjectViewController");
  ASSERT_NE(picker, nullptr);
  const auto asked = server_.requests().back();
  EXPECT_EQ(asked.params.find("type")->second, "1");
  EXPECT_EQ(asked.params.find("pagenum")->second, "1");
  EXPECT_EQ(asked.params.find("pagesize")->second, "10");
  ASSERT_EQ(picker->tableView->numberOfRowsInSection(0), 1);
  // Without a delegate a tap only deselects.
  ASSERT_TRUE(tapRow(*picker->tableView, {0, 0}));
  settle();
  EXPECT_NE(nav_->presentedViewController(), nullptr);
  picker->delegate = &chosen;
  ASSERT_TRUE(tapRow(*picker->tableView, {0, 0}));
  settle();
  // The same row was tapped twice, yet one name is expected: the tap made before the delegate was
  // set must not be delivered late.
  EXPECT_EQ(chosen.names, std::vector<std::string>{"年度计划"});
  EXPECT_EQ(nav_->presentedViewController(), nullptr);
}

}  // namespace
