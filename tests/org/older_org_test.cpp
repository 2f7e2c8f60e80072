// The older organisation screen (the portal page "OrgViewController"): the
// expandable tree with one open department per level, the delayed search
// with employees before departments and the department's call button, the
// profile card from a row, and the older picker from its add button; the
// router makes the page by its class name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "app/im_pages.h"
#include "org/choose_member_view_controller.h"
#include "org/directory_tree.h"
#include "org/org_view_controller.h"
#include "org/search_dept_cell.h"
#include "org/user_info_view_controller.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/navigation_controller.h"
#include "session/session_notifications.h"
#include "session/session_services.h"
#include "shell/page_registry.h"
#include "shell/sdk_view_controller.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "store/records/permission_model.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

class OlderOrg : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    ImScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    screen = std::make_shared<OrgViewController>();
    showRoot(screen);
    settle();
  }
  void TearDown() override {
    while (auto panel = ModalPanel::frontPanel()) panel->tapButtonAtIndex(0);
    screen->searchBar().endEditing();
    if (navigation().viewControllers().size() > 1) navigation().popToRootViewControllerAnimated(false);
    settle();
    screen.reset();
    ImScreenFixture::TearDown();
  }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const auto& item : screen->itemArray()) out.push_back(org::entryName(item));
    return out;
  }
  int rowOf(const std::string& name) {
    const auto all = rows();
    auto it = std::find(all.begin(), all.end(), name);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
  }
  void tapName(const std::string& name) {
    const int row = rowOf(name);
    ASSERT_GE(row, 0) << name;
    // As a person does: scrolled only as far as brings the row into view.
    screen->orgTable().scrollToRowAtIndexPath(IndexPath{0, row}, TableViewScrollPosition::None, false);
    ASSERT_TRUE(tapRow(screen->orgTable(), IndexPath{0, row}));
    settle();
  }
  void typeSearch(const std::string& text) {
    ASSERT_TRUE(tap(screen->searchBar().textField()));
    ASSERT_TRUE(type(text));
    settle();
  }
  bool waitForResults() {
    return pumpUntil([&] { return screen->searchDeptAndEmpTag() == 1; });
  }
  std::shared_ptr<OrgViewController> screen;
};

TEST_F(OlderOrg, OneOpenDepartmentPerLevelAndTheTappedOneAtTheTop) {
  EXPECT_EQ(rows(), std::vector<std::string>{"演示科技有限公司"});
  tapName("演示科技有限公司");
  // Its employees first, then its departments, one level deeper.
  EXPECT_EQ(rows(), (std::vector<std::string>{"演示科技有限公司", "何军", "研发部", "市场部", "人事部", "财务部"}));
  // The department is in view but not at the top when it is tapped: the
  // screen itself moves it there.
  ASSERT_GT(screen->orgTable().rectForRowAtIndexPath(IndexPath{0, rowOf("研发部")}).minY(),
            screen->orgTable().contentOffset().y);
  tapName("研发部");
  EXPECT_GT(screen->orgTable().contentOffset().y, 0);
  // The opened department at the top of the view, or the table scrolled
  // as far as its rows let it.
  auto atTop = [&](const std::string& name) {
    const int row = rowOf(name);
    if (row < 0) return false;
    TableView& t = screen->orgTable();
    const double furthest = std::max(0.0, t.contentSize().height - t.bounds().height());
    return t.contentOffset().y == std::min(t.rectForRowAtIndexPath(IndexPath{0, row}).minY(), furthest);
  };
  EXPECT_TRUE(atTop("研发部"));
  // Its people, then its sub-department.
  const int dev = rowOf("研发部");
  const int mobile = rowOf("移动开发组");
  ASSERT_GT(mobile, dev);
  const auto all = rows();
  const std::vector<std::string> people(all.begin() + dev + 1, all.begin() + mobile);
  EXPECT_NE(std::find(people.begin(), people.end(), "演示用户"), people.end());
  EXPECT_NE(std::find(people.begin(), people.end(), "张丽"), people.end());
  // Deeper rows start further right: one indentation width per level.
  auto devCell = screen->orgTable().cellForRowAtIndexPath(IndexPath{0, dev});
  auto personCell = screen->orgTable().cellForRowAtIndexPath(IndexPath{0, dev + 1});
  ASSERT_TRUE(devCell && personCell);
  EXPECT_EQ(personCell->contentView().frame().minX() - devCell->contentView().frame().minX(),
            devCell->indentationWidth);
  tapName("移动开发组");
  EXPECT_NE(rowOf("陈杰"), -1);
  // A sibling at the same level closes the open one with its whole subtree.
  tapName("市场部");
  // The sibling above closed with its rows: the tapped one still at the top.
  EXPECT_TRUE(atTop("市场部"));
  EXPECT_EQ(rowOf("移动开发组"), -1);
  EXPECT_EQ(rowOf("陈杰"), -1);
  EXPECT_EQ(rowOf("演示用户"), -1);
  const int market = rowOf("市场部");
  ASSERT_GE(market, 0);
  EXPECT_EQ(rows()[market + 1], "王波");
  // Closing the company removes everything below it.
  tapName("演示科技有限公司");
  EXPECT_EQ(rows(), std::vector<std::string>{"演示科技有限公司"});
}

TEST_F(OlderOrg, TheSearchRunsOnceAfterTheLastKeystrokeAndClearingShowsTheTree) {
  tapName("演示科技有限公司");
  typeSearch("a");
  advance(std::chrono::milliseconds(200));
  settle();
  typeSearch("l");
  advance(std::chrono::milliseconds(200));
  settle();
  // 0.3 s have not passed since the second letter.
  EXPECT_EQ(screen->searchDeptAndEmpTag(), 0);
  ASSERT_TRUE(waitForResults());
  EXPECT_EQ(screen->searchStr(), "al");
  ASSERT_FALSE(rows().empty());
  EXPECT_EQ(rows()[0], "张丽");
  // A cleared text shows the closed root at once.
  screen->searchBar().setText("");
  screen->searchBarTextDidChange(screen->searchBar(), "");
  EXPECT_EQ(screen->searchDeptAndEmpTag(), 0);
  EXPECT_EQ(rows(), std::vector<std::string>{"演示科技有限公司"});
}

// An organisation refresh empties the bar and shows the closed root; a
// search still waiting for its delay then finds nothing to search for.
TEST_F(OlderOrg, AnOrganisationRefreshDropsTheWaitingSearch) {
  typeSearch("市场");
  advance(std::chrono::milliseconds(100));
  settle();
  session::postImNotification("ORG_NOTIFICATION", 28);
  settle();
  EXPECT_EQ(screen->searchBar().text(), "");
  advance(std::chrono::seconds(1));
  settle();
  // The searches run one after another on one queue: once a later one has
  // answered, an earlier one would have too.
  bool barrier = false;
  org::searchStoreInBackground("x", 0, [&](const std::string&, std::vector<org::DirItem>) { barrier = true; });
  ASSERT_TRUE(pumpUntil([&] { return barrier; }));
  settle();
  EXPECT_EQ(screen->searchDeptAndEmpTag(), 0);
  EXPECT_EQ(rows(), std::vector<std::string>{"演示科技有限公司"});
}

// Editing lays the background button over the list; letting go of a drag
// of the list, like a tap on that button, puts the keyboard away.
TEST_F(OlderOrg, ADragOfTheListEndsEditing) {
  tapName("演示科技有限公司");
  for (bool byDrag : {true, false}) {
    ASSERT_TRUE(tap(screen->searchBar().textField()));
    ASSERT_TRUE(screen->searchBar().textField().isEditing());
    ASSERT_FALSE(screen->backgroudButton().hidden);
    if (byDrag) {
      screen->backgroudButton().hidden = true;  // lets the finger reach the list
      ASSERT_TRUE(drag(screen->orgTable(), 0, -80));
    } else {
      ASSERT_TRUE(tap(screen->backgroudButton()));
    }
    settle();
    EXPECT_FALSE(screen->searchBar().textField().isEditing()) << byDrag;
    if (!byDrag) {
      EXPECT_TRUE(screen->backgroudButton().hidden);
    }
  }
}

TEST_F(OlderOrg, DepartmentResultsFollowEmployeesAndTheirCallButtonDials) {
  typeSearch("市场");
  ASSERT_TRUE(waitForResults());
  const auto all = rows();
  const int market = rowOf("市场部");
  ASSERT_GE(market, 0);
  for (int i = 0; i < market; ++i) EXPECT_TRUE(org::asEmp(screen->itemArray()[static_cast<size_t>(i)])) << all[i];
  screen->searchBar().endEditing();
  screen->backgroudButton().hidden = true;
  auto cell = screen->orgTable().cellForRowAtIndexPath(IndexPath{0, market});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->backgroundColor, Color::white()) << "departments are drawn on white";
  auto* call = cell->contentView().viewWithTag(SearchDeptCell::kCallTag);
  ASSERT_TRUE(call);
  EXPECT_FALSE(call->hidden);
  ASSERT_TRUE(tap(*call));
  ASSERT_TRUE(UserInfoViewController::dialingWebView());
  EXPECT_EQ(UserInfoViewController::dialingWebView()->url(), "tel:010-1002");
}

TEST_F(OlderOrg, RowsOpenTheCardByPermissionAndTheAddButtonThePicker) {
  tapName("演示科技有限公司");
  tapName("研发部");
  // The own row opens nothing here.
  tapName("演示用户");
  EXPECT_EQ(topScreen(), screen.get());
  tapName("张丽");
  auto* card = dynamic_cast<UserInfoViewController*>(topScreen());
  ASSERT_TRUE(card);
  navigation().popViewControllerAnimated(false);
  settle();
  // Someone the user may not message: the alert, no card.
  for (auto& r : session::directoryConn()->getEmpByEmpId(1005)) {
    r->permission = std::make_shared<PermissionModel>();
    r->permission->setPermission(8);
  }
  tapName("回声机器人");
  auto alert = ModalPanel::frontPanel();
  ASSERT_TRUE(alert);
  alert->tapButtonAtIndex(0);
  EXPECT_EQ(topScreen(), screen.get());

  screen->addButtonPressed();
  settle();
  auto* picker = dynamic_cast<ChooseMemberViewController*>(topScreen());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->typeTag(), 0);
  picker->backButtonPressed();
  settle();
}

TEST_F(OlderOrg, TheRouterMakesThePageByItsClassName) {
  app::registerImPageClasses();
  const shell::PageClass* cls = shell::pageClassNamed("OrgViewController");
  ASSERT_TRUE(cls && cls->make);
  auto page = cls->make("vivuruza://OrgViewController", std::nullopt);
  ASSERT_TRUE(page);
  navigation().pushViewController(page, false);
  settle();
  ASSERT_EQ(page->childViewControllers().size(), 1u);
  EXPECT_TRUE(dynamic_cast<OrgViewController*>(page->childViewControllers()[0].get()));
  EXPECT_TRUE(cls->isKind(*page));
  EXPECT_EQ(page->title(), "通讯录");
  EXPECT_FALSE(page->navigationItem().rightBarButtonItems.empty());
  // The page turns as the directory screen does: not at all.
  EXPECT_FALSE(page->shouldAutorotate());
  EXPECT_EQ(page->supportedInterfaceOrientations(), platform::ui::kOrientationMaskPortrait);
  navigation().popViewControllerAnimated(false);
  settle();
}

}  // namespace
