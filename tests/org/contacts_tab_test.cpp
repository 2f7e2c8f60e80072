// The contacts tab against the demo organisation: walking the tree, the
// groups section, presence on the rows and its change on a push, the
// search by name, pinyin, initials and account with its minimum lengths,
// and the permission alert.
#include <gtest/gtest.h>

#include <any>

#include <functional>

#include "Conv/chat_opener.h"
#include "imserver/commands.h"
#include "imserver/im_server.h"
#include "org/directory_tree.h"
#include "org/new_dept_cell.h"
#include "org/new_emp_cell.h"
#include "org/new_org_view_controller.h"
#include "util/LanUtil.h"
#include "platform/ui/label.h"
#include "platform/ui/button.h"
#include "org/new_choose_member_view_controller.h"
#include "org/user_display_util.h"
#include "org/user_info_view_controller.h"
#include "platform/notification_center.h"
#include "store/records/session_records.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/search_display_controller.h"
#include "session/roaming/user_data_conn.h"
#include "session/session_notifications.h"
#include "session/session_services.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "store/side/user_data_dao.h"
#include "support/screen_fixture.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

class ContactsTab : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    conv::chatOpener();  // the one chat screen outlives every test
    ImScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    tab = std::make_shared<NewOrgViewController>();
    showRoot(tab);
    settle();
  }
  void TearDown() override {
    if (ModalPanel::frontPanel()) ModalPanel::frontPanel()->tapButtonAtIndex(0);
    if (tab && tab->searchDisplay().isActive()) tab->searchDisplay().setActive(false);
    tab.reset();
    ImScreenFixture::TearDown();
  }

  // The names of the rows of section 0, as the level lists them.
  std::vector<std::string> rowNames() {
    std::vector<std::string> out;
    for (const auto& item : tab->itemArray()) out.push_back(org::entryName(item));
    return out;
  }
  int rowOf(const std::string& name) {
    auto names = rowNames();
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
  }
  void open(const std::string& name) {
    const int row = rowOf(name);
    ASSERT_GE(row, 0) << name << " is not on the level";
    ASSERT_TRUE(tapRow(tab->orgTable(), IndexPath{0, row}));
  }
  // The one badge the row's avatar shows ("" for none).
  std::string badgeOf(const std::string& name) {
    const int row = rowOf(name);
    auto cell = tab->orgTable().cellForRowAtIndexPath(IndexPath{0, row});
    if (!cell) return "?";
    View* logo = cell->contentView().viewWithTag(NewEmpCell::kLogoTag);
    for (int tag = 1000; tag <= 1003; ++tag) {
      View* badge = logo->viewWithTag(tag);
      if (badge && !badge->hidden) return badge->accessibilityLabel;
    }
    return "";
  }
  std::vector<std::string> search(const std::string& text) {
    tab->searchDisplay().setActive(true);
    tab->searchBar().type(text);
    tab->searchBar().pressSearch();
    // The search runs on its own queue; its answer lands on the main loop
    // and takes the indicator (which holds the touches) away.
    EXPECT_TRUE(pumpUntil([&] { return !Application::shared().isIgnoringInteractionEvents(); })) << text;
    settle();
    std::vector<std::string> out;
    for (const auto& e : tab->searchResults()) out.push_back(e->emp_name());
    return out;
  }
  // The row's swipe menu opened by a quick finger moving left (1,500
  // points a second); the row.
  NewDeptCell* openMenuOf(int row) {
    auto* cell = dynamic_cast<NewDeptCell*>(tab->orgTable().cellForRowAtIndexPath(IndexPath{0, row}).get());
    if (!cell) return nullptr;
    const Rect b = cell->bounds();
    const Point from = cell->convertPointToView(Point{b.width() - 40, b.height() / 2}, nullptr);
    EXPECT_TRUE(window().touchDown(from));
    for (int i = 1; i <= 10; ++i) {
      advance(std::chrono::milliseconds(10));
      window().touchMove(Point{from.x - 15 * i, from.y});
    }
    window().touchUp(Point{from.x - 150, from.y});
    settle();
    return cell;
  }
  std::shared_ptr<NewOrgViewController> tab;
};

TEST_F(ContactsTab, WalksTheTreeDownAndUpWithThePathBar) {
  // The root: the one top-level department, then the groups section.
  EXPECT_EQ(rowNames(), std::vector<std::string>{"演示科技有限公司"});
  EXPECT_EQ(tab->orgTable().numberOfSections(), 3);
  EXPECT_EQ(tab->title(), "通讯录");

  open("演示科技有限公司");
  // Employees first, then the sub-departments in their order.
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"何军", "研发部", "市场部", "人事部", "财务部"}));
  EXPECT_EQ(tab->orgTable().numberOfSections(), 1);
  open("研发部");
  auto names = rowNames();
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names.back(), "移动开发组");
  EXPECT_EQ(std::count(names.begin(), names.end(), "张丽"), 1);
  EXPECT_EQ(tab->deptArray().size(), 3u);
  EXPECT_EQ(tab->title(), "研发部");
  // The path bar: one button per level, a long name cut to four, one a line.
  EXPECT_NE(tab->pathBar().viewWithTag(org::PathBar::kFirstButtonTag + 2), nullptr);
  EXPECT_EQ(org::verticalName("演示科技有限公司"), "演\n示\n科\n技");
  EXPECT_EQ(org::verticalName("研发部"), "研\n发\n部");

  // Tapping the last button stays; the root button goes back to the root.
  ASSERT_TRUE(tap(*tab->pathBar().viewWithTag(org::PathBar::kFirstButtonTag + 2)));
  EXPECT_EQ(tab->deptArray().size(), 3u);
  ASSERT_TRUE(tap(*tab->pathBar().viewWithTag(org::PathBar::kFirstButtonTag)));
  EXPECT_EQ(tab->deptArray().size(), 1u);
  EXPECT_EQ(tab->orgTable().numberOfSections(), 3);
}

// A path taller than the bar scrolls to its newest level; a shorter path
// afterwards shows from its root again, whose button can then be tapped.
TEST_F(ContactsTab, ThePathBarShowsTheRootAgainAfterADeepPath) {
  org::PathBar& bar = tab->pathBar();
  auto pathOf = [](size_t levels) {
    std::vector<org::DirItem> path;
    for (size_t i = 0; i < levels; ++i) {
      auto d = std::make_shared<Dept>();
      d->setDept_name("部门" + std::to_string(i));
      path.emplace_back(d);
    }
    return path;
  };
  bar.refresh(pathOf(12));
  EXPECT_GT(bar.contentOffset().y, 0);
  bar.refresh(pathOf(2));
  View* root = bar.viewWithTag(org::PathBar::kFirstButtonTag);
  ASSERT_NE(root, nullptr);
  const Rect shown = bar.convertRectToView(bar.bounds(), nullptr);
  const Rect button = root->convertRectToView(root->bounds(), nullptr);
  EXPECT_GE(button.minY(), shown.minY() - 0.5) << "the root button sits above the bar";
  EXPECT_LE(button.maxY(), shown.maxY() + 0.5);
  EXPECT_EQ(bar.contentOffset().y, 0);
}

// The root's groups section: an empty header over common contacts and
// departments, the tip header over the groups; and the add button that a
// host may place itself, which opens the picker at the level on screen.
TEST_F(ContactsTab, TheGroupsHeadersAndTheStandaloneAddButton) {
  TableView& table = tab->orgTable();
  EXPECT_EQ(tab->tableViewHeightForHeaderInSection(table, 0), 0);
  EXPECT_EQ(tab->tableViewHeightForHeaderInSection(table, 1), 20);
  EXPECT_EQ(tab->tableViewHeightForHeaderInSection(table, 2), 40);
  auto header = tab->tableViewViewForHeaderInSection(table, 2);
  ASSERT_TRUE(header);
  ASSERT_EQ(header->subviews().size(), 1u);
  auto* tip = dynamic_cast<Label*>(header->subviews()[0].get());
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->frame(), (Rect{100, 0, 320, 30}));
  EXPECT_EQ(tip->text, "\n          " + util::ui::localized("select_custom_groups_tip"));
  EXPECT_EQ(tip->numberOfLines, 2);
  EXPECT_EQ(tip->textAlignment, TextAlignment::Left);
  EXPECT_EQ(tip->textColor, Color::rgb255(156, 156, 156));

  auto button = tab->rightBarButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->frame().size, (Size{46, 44}));
  ASSERT_TRUE(button->backgroundImageForState(kStateNormal));
  EXPECT_NE(button->backgroundImageForState(kStateNormal)->name.find("add_ios"), std::string::npos);
  EXPECT_NE(tab->rightBarButton(), button) << "a new button each time";
  tab->onRightBarButton();
  settle();
  auto* shown = dynamic_cast<NavigationController*>(tab->presentedViewController());
  ASSERT_TRUE(shown);
  auto* picker = dynamic_cast<NewChooseMemberViewController*>(shown->topViewController());
  ASSERT_TRUE(picker);
  shown->dismissViewControllerAnimated(false);
  settle();
}

// A language switch renames the levels on the path too: inside the common
// contacts, the path's last button and the title take the new name.
TEST_F(ContactsTab, ALanguageSwitchRenamesTheOpenGroupsLevel) {
  ASSERT_TRUE(tapRow(tab->orgTable(), IndexPath{1, 0}));
  settle();
  ASSERT_EQ(tab->deptArray().size(), 2u);
  EXPECT_EQ(tab->title(), "常用联系人");
  LanUtil::setUserlanguage("en");
  platform::NotificationCenter::defaultCenter().post("REFREASH_CONACTS_LANGUAGE");
  settle();
  const std::string english = util::ui::localized("me_common_contacts");
  const std::string root = util::ui::localized("main_contacts");
  // The search bar's hint follows the language too.
  EXPECT_EQ(tab->searchBar().placeholder, "Search name, pinyin or account");
  LanUtil::setUserlanguage("zh-Hans");
  EXPECT_NE(english, "常用联系人");
  EXPECT_EQ(tab->title(), english);
  EXPECT_EQ(org::entryName(tab->deptArray().front()), root);
  auto* last = dynamic_cast<Button*>(tab->pathBar().viewWithTag(org::PathBar::kFirstButtonTag + 1));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->accessibilityLabel, english);
  platform::NotificationCenter::defaultCenter().post("REFREASH_CONACTS_LANGUAGE");
  settle();
  EXPECT_EQ(tab->title(), "常用联系人");
  EXPECT_EQ(tab->searchBar().placeholder, "搜索姓名、拼音或账号");
}

TEST_F(ContactsTab, RowsShowPresenceAndFollowAPush) {
  open("演示科技有限公司");
  open("研发部");
  // The demo organisation has her online; 李芳 of another department is
  // offline, the user's own row shows his own presence in this tab.
  const std::string online = badgeOf("张丽");
  EXPECT_TRUE(online == "pc_login" || online == "cell_phone") << online;
  EXPECT_NE(badgeOf("演示用户"), "");
  // Grouped presence: group 2 is away, group 0 offline.
  ASSERT_TRUE(im().pushGroupedStatus({std::vector<uint32_t>{}, {}, {1002}, {}}));
  ASSERT_TRUE(pumpUntil([&] { settle(); return badgeOf("张丽") == "status_leave"; })) << badgeOf("张丽");
  ASSERT_TRUE(im().pushGroupedStatus({std::vector<uint32_t>{1002}, {}, {}, {}}));
  ASSERT_TRUE(pumpUntil([&] { settle(); return badgeOf("张丽") == "offline_icon"; })) << badgeOf("张丽");
  // At the root a presence change leaves the table alone: a row the test
  // marked keeps its mark. Below, the change shows.
  ASSERT_TRUE(tap(*tab->pathBar().viewWithTag(org::PathBar::kFirstButtonTag)));
  auto rootRow = tab->orgTable().cellForRowAtIndexPath(IndexPath{0, 0});
  ASSERT_TRUE(rootRow);
  std::function<Label*(View&)> nameOf = [&](View& v) -> Label* {
    if (auto* l = dynamic_cast<Label*>(&v); l && l->text == "演示科技有限公司") return l;
    for (const auto& sub : v.subviews()) {
      if (auto* l = nameOf(*sub)) return l;
    }
    return nullptr;
  };
  Label* name = nameOf(*rootRow);
  ASSERT_TRUE(name);
  name->text = "(marked)";
  int changes = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(&changes, "EMP_STATUS_CHANGE_NOTIFICATION", [&](const platform::Notification&) { ++changes; });
  ASSERT_TRUE(im().pushGroupedStatus({std::vector<uint32_t>{}, {1002}, {}, {}}));
  const bool heard = pumpUntil([&] { return changes > 0; });
  center.removeObserver(&changes);
  ASSERT_TRUE(heard);
  settle();
  EXPECT_EQ(tab->orgTable().numberOfSections(), 3);
  EXPECT_EQ(tab->orgTable().cellForRowAtIndexPath(IndexPath{0, 0}).get(), rootRow.get());
  EXPECT_EQ(name->text, "(marked)");
  open("演示科技有限公司");
  open("研发部");
  EXPECT_NE(badgeOf("张丽"), "offline_icon");
}

TEST_F(ContactsTab, SearchesByNamePinyinInitialsAndAccount) {
  struct Case {
    const char* text;
    const char* first;
  } cases[] = {{"张丽", "张丽"}, {"zl", "张丽"}, {"ZL", "张丽"}, {"zhangli", "张丽"}, {"alice", "张丽"},
               {"cj", "陈杰"}, {"chen", "陈杰"}, {"研发", nullptr}};
  for (const auto& c : cases) {
    auto found = search(c.text);
    if (c.first) {
      ASSERT_FALSE(found.empty()) << c.text;
      EXPECT_EQ(found.front(), c.first) << c.text;
    } else {
      EXPECT_TRUE(found.empty()) << c.text;
      EXPECT_EQ(tab->searchDisplay().searchResultsTitle(), "无搜索结果");
    }
    ASSERT_TRUE(tab->searchBar().cancelButton());
    EXPECT_EQ(tab->searchBar().cancelButton()->currentTitle(), "取消");
    tab->searchDisplay().setActive(false);
    settle();
    EXPECT_TRUE(tab->searchResults().empty()) << "closing the search empties it";
  }
}

TEST_F(ContactsTab, TooShortASearchShowsTheTipAndSearchesNothing) {
  for (const char* text : {"z", "张", " z "}) {
    tab->searchDisplay().setActive(true);
    tab->searchBar().type(text);
    tab->searchBar().pressSearch();
    settle();
    auto alert = ModalPanel::frontPanel();
    ASSERT_TRUE(alert) << text;
    EXPECT_EQ(alert->title, "请输入搜索关键字");
    alert->tapButtonAtIndex(0);
    EXPECT_TRUE(tab->searchResults().empty());
    tab->searchDisplay().setActive(false);
    settle();
  }
}

TEST_F(ContactsTab, PermissionRulesHoldInTheTreeAndTheSearch) {
  auto records = session::directoryConn()->getEmpByEmpId(1003);  // 王波
  ASSERT_FALSE(records.empty());
  struct Case {
    int permission;
    bool listed;
    bool cardOpens;
  } cases[] = {{0, true, true}, {8 /* no messages */, true, false}, {1 /* hidden */, false, false}};
  for (const auto& c : cases) {
    for (auto& r : records) {
      r->permission = std::make_shared<PermissionModel>();
      r->permission->setPermission(c.permission);
    }
    auto found = search("wb");
    EXPECT_EQ(std::count(found.begin(), found.end(), "王波") == 1, c.listed) << c.permission;
    if (c.listed) {
      ASSERT_TRUE(tapRow(tab->searchDisplay().searchResultsTableView(), IndexPath{0, 0})) << screenText();
      settle();
      if (c.cardOpens) {
        EXPECT_NE(dynamic_cast<UserInfoViewController*>(topScreen()), nullptr) << c.permission;
        navigation().popViewControllerAnimated(false);
      } else {
        auto alert = ModalPanel::frontPanel();
        ASSERT_TRUE(alert) << c.permission;
        EXPECT_EQ(alert->message, "您没有权限给此人发消息");
        alert->tapButtonAtIndex(0);
      }
    }
    tab->searchDisplay().setActive(false);
    settle();
  }
  for (auto& r : records) r->permission = std::make_shared<PermissionModel>();
}

}  // namespace

// --- the department rows' swipe menu: common departments ---

namespace {

TEST_F(ContactsTab, ASwipedDepartmentBecomesACommonDepartmentOnceTheServerTookIt) {
  const int company = rowOf("演示科技有限公司");
  ASSERT_GE(company, 0);
  EXPECT_FALSE(tab->canLeftSlideByIndexPath(IndexPath{0, company}));  // a top-level department
  open("演示科技有限公司");
  const int row = rowOf("研发部");
  ASSERT_GE(row, 0);
  ASSERT_TRUE(tab->canLeftSlideByIndexPath(IndexPath{0, row}));
  const auto* dept = org::asDept(tab->itemArray()[static_cast<size_t>(row)]);
  ASSERT_TRUE(dept);
  const int32_t deptId = (*dept)->dept_id;
  auto dao = UserDataDAO::getDatabase();
  ASSERT_FALSE(dao->isCommonDept(deptId));

  NewDeptCell* cell = openMenuOf(row);
  ASSERT_TRUE(cell);
  ASSERT_FALSE(cell->isContextMenuHidden());
  EXPECT_EQ(cell->cellView().frame().minX(), -NewDeptCell::kMenuButtonWidthPoints);
  EXPECT_EQ(tab->cellDisplayingMenuOptions(), cell);
  ASSERT_TRUE(cell->deleteButton());
  EXPECT_EQ(cell->deleteButtonTitle(), "添加为常用部门");

  const size_t requests = received(imserver::cmd::kModifyUserData).size();
  ASSERT_TRUE(tap(*cell->deleteButton()));
  ASSERT_TRUE(pumpUntil([&] { return dao->isCommonDept(deptId); }));
  auto sent = received(imserver::cmd::kModifyUserData);
  ASSERT_EQ(sent.size(), requests + 1);
  EXPECT_EQ(sent.back().fields.value("dataType", 0), 2);
  EXPECT_EQ(sent.back().fields.value("updateType", 0), 1);
  settle();
  EXPECT_FALSE(tab->customEditing());
  EXPECT_EQ(rowOf("研发部"), row);  // adding from the tree keeps the row

  // Open again: now it offers the removal; a tap outside the row closes
  // the menu and selects nothing.
  cell = openMenuOf(row);
  ASSERT_TRUE(cell && !cell->isContextMenuHidden());
  EXPECT_EQ(cell->deleteButtonTitle(), "移出常用部门");
  const size_t depth = tab->deptArray().size();
  window().tap(Point{160, 500});
  settle();
  EXPECT_TRUE(cell->isContextMenuHidden());
  EXPECT_FALSE(tab->customEditing());
  EXPECT_EQ(tab->deptArray().size(), depth);
}

// A vertical drag never opens a row's menu.
TEST_F(ContactsTab, AVerticalDragLeavesTheRowClosed) {
  open("演示科技有限公司");
  const int row = rowOf("研发部");
  ASSERT_GE(row, 0);
  auto* cell = dynamic_cast<NewDeptCell*>(tab->orgTable().cellForRowAtIndexPath(IndexPath{0, row}).get());
  ASSERT_TRUE(cell);
  const size_t depth = tab->deptArray().size();
  drag(*cell, -20, 120);
  EXPECT_TRUE(cell->isContextMenuHidden());
  EXPECT_EQ(cell->cellView().frame().minX(), 0);
  // Nor does a sideways drag open the department under the finger.
  drag(*cell, -150, 0);
  EXPECT_EQ(tab->deptArray().size(), depth);
}

}  // namespace

// --- failed and confirmed changes of the common departments ---

namespace {

const IndexPath kCommonDeptsRow{1, 1};

// A refused or unanswered add leaves the store, the row and the open menu
// as they were, with the add text (the department is not common yet).
TEST_F(ContactsTab, AFailedAddOfACommonDepartmentChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(imserver::ImServer&)> serverFault;
    const char* message;
  } cases[] = {
      {"refused", [](imserver::ImServer& s) { s.roaming().setModifyAnswer(1, 0); }, "添加常用部门失败"},
      {"no answer", [](imserver::ImServer& s) { s.silence(imserver::cmd::kModifyUserData); }, "添加常用部门超时"},
  };
  open("演示科技有限公司");
  const int row = rowOf("研发部");
  ASSERT_GE(row, 0);
  auto dao = UserDataDAO::getDatabase();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.serverFault(im());
    NewDeptCell* cell = openMenuOf(row);
    ASSERT_TRUE(cell && !cell->isContextMenuHidden());
    ASSERT_TRUE(tap(*cell->deleteButton()));
    ASSERT_TRUE(pumpUntil([] { return ModalPanel::frontPanel() != nullptr; }));
    EXPECT_EQ(ModalPanel::frontPanel()->message, c.message);
    ModalPanel::frontPanel()->tapButtonAtIndex(0);
    settle();
    EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
    EXPECT_FALSE(dao->isCommonDept(2));
    EXPECT_EQ(rowOf("研发部"), row);
    EXPECT_FALSE(cell->isContextMenuHidden()) << "the menu stays open for another try";
    window().tap(Point{160, 500});  // outside the row: the menu closes
    settle();
    ASSERT_TRUE(cell->isContextMenuHidden());
    im().roaming().setModifyAnswer(0, 0);
    im().silence(imserver::cmd::kModifyUserData, false);
    // A confirmation that comes now (another screen's request, or this one
    // past its time-out) is not this tab's: the department stays as it is.
    auto other = std::make_shared<OrvixNotification>();
    other->cmdId = 200;
    platform::NotificationCenter::defaultCenter().post("UPDATE_USER_DATA_NOTIFICATION", std::any(other));
    settle();
    EXPECT_FALSE(dao->isCommonDept(2)) << "a confirmation that is not this tab's was taken";
  }
}

// A confirmation of another change (a colleague starred as a common contact
// on a profile card) that comes while the tab's own request waits is not
// the tab's answer: the department is not taken as common.
TEST_F(ContactsTab, AConfirmationOfAnotherChangeIsNotTheTabsAnswer) {
  open("演示科技有限公司");
  const int row = rowOf("研发部");
  ASSERT_GE(row, 0);
  auto dao = UserDataDAO::getDatabase();
  const size_t requests = received(imserver::cmd::kModifyUserData).size();
  im().silence(imserver::cmd::kModifyUserData);
  NewDeptCell* cell = openMenuOf(row);
  ASSERT_TRUE(cell && !cell->isContextMenuHidden());
  ASSERT_TRUE(tap(*cell->deleteButton()));
  ASSERT_TRUE(pumpUntil([&] { return received(imserver::cmd::kModifyUserData).size() == requests + 1; }));
  im().silence(imserver::cmd::kModifyUserData, false);

  int confirmations = 0;
  const int observer = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      &observer, "UPDATE_USER_DATA_NOTIFICATION", [&](const platform::Notification& n) {
        auto notice = session::imNotificationOf(n.object);
        if (notice && notice->cmdId == 200) ++confirmations;
      });
  ASSERT_TRUE(UserDataConn::getConn()->sendModiRequestWithDataTypeAndUpdateTypeAndData(
      session::kRoamingCommonEmps, session::kRoamingUpdateAdd, nlohmann::json::array({"1002"})));
  const bool confirmed = pumpUntil([&] { return confirmations == 1; });
  platform::NotificationCenter::defaultCenter().removeObserver(&observer);
  ASSERT_TRUE(confirmed);
  settle();
  EXPECT_FALSE(dao->isCommonDept(2)) << "another change's confirmation was taken for the department";
  // The tab still waits for its own answer; the request timer ends it.
  EXPECT_TRUE(KRVLoadingView::currentIndicator().isShowing());
  auto timedOut = std::make_shared<OrvixNotification>();
  timedOut->cmdId = 202;
  platform::NotificationCenter::defaultCenter().post("UPDATE_USER_DATA_NOTIFICATION", std::any(timedOut));
  settle();
  ASSERT_NE(ModalPanel::frontPanel(), nullptr);
  EXPECT_EQ(ModalPanel::frontPanel()->message, "添加常用部门超时");
  ModalPanel::frontPanel()->tapButtonAtIndex(0);
  settle();
  EXPECT_FALSE(dao->isCommonDept(2));
}

// Inside the common-departments list every row slides; a removal takes the
// row away only once the server confirmed it.
TEST_F(ContactsTab, ACommonDepartmentLeavesItsListOnlyOnTheServersWord) {
  auto dao = UserDataDAO::getDatabase();
  dao->addCommonDept(nlohmann::json::array({"2"}));
  ASSERT_TRUE(tapRow(tab->orgTable(), kCommonDeptsRow));
  settle();
  EXPECT_EQ(tab->title(), "常用部门");
  ASSERT_EQ(rowNames(), std::vector<std::string>{"研发部"});
  ASSERT_TRUE(tab->canLeftSlideByIndexPath(IndexPath{0, 0}));

  im().silence(imserver::cmd::kModifyUserData);
  NewDeptCell* cell = openMenuOf(0);
  ASSERT_TRUE(cell && !cell->isContextMenuHidden());
  EXPECT_EQ(cell->deleteButtonTitle(), "移出常用部门");
  ASSERT_TRUE(tap(*cell->deleteButton()));
  EXPECT_EQ(rowNames(), std::vector<std::string>{"研发部"}) << "not before the answer";
  ASSERT_TRUE(pumpUntil([] { return ModalPanel::frontPanel() != nullptr; }));
  EXPECT_EQ(ModalPanel::frontPanel()->message, "移出常用部门超时");
  ModalPanel::frontPanel()->tapButtonAtIndex(0);
  settle();
  EXPECT_TRUE(dao->isCommonDept(2));
  EXPECT_EQ(rowNames(), std::vector<std::string>{"研发部"});

  im().silence(imserver::cmd::kModifyUserData, false);
  ASSERT_FALSE(cell->isContextMenuHidden());
  ASSERT_TRUE(tap(*cell->deleteButton()));
  ASSERT_TRUE(pumpUntil([&] { return !dao->isCommonDept(2); }));
  settle();
  EXPECT_TRUE(rowNames().empty());
  EXPECT_FALSE(tab->customEditing());
  EXPECT_EQ(tab->title(), "常用部门");
}

// A result's avatar opens the card even for a person the user may not
// message (the row itself shows the permission alert then).
TEST_F(ContactsTab, AResultsAvatarOpensTheCard) {
  auto records = session::directoryConn()->getEmpByEmpId(1003);  // 王波
  ASSERT_FALSE(records.empty());
  for (auto& r : records) {
    r->permission = std::make_shared<PermissionModel>();
    r->permission->setPermission(8);  // no messages
  }
  auto found = search("wb");
  ASSERT_FALSE(found.empty());
  ASSERT_EQ(found.front(), "王波");
  auto cell = tab->searchDisplay().searchResultsTableView().cellForRowAtIndexPath(IndexPath{0, 0});
  ASSERT_TRUE(cell);
  View* avatar = cell->contentView().viewWithTag(NewEmpCell::kLogoTag);
  ASSERT_TRUE(avatar);
  ASSERT_TRUE(tap(*avatar));
  settle();
  auto* card = dynamic_cast<UserInfoViewController*>(topScreen());
  ASSERT_NE(card, nullptr) << screenText();
  EXPECT_EQ(card->emp()->emp_id(), 1003);
  EXPECT_FALSE(ModalPanel::frontPanel());
  navigation().popViewControllerAnimated(false);
  settle();
  for (auto& r : records) r->permission = std::make_shared<PermissionModel>();
}

// Letting go of a drag of the results puts the keyboard away; the cancel
// button stays usable.
TEST_F(ContactsTab, ADragOfTheResultsEndsEditing) {
  ASSERT_FALSE(search("zl").empty());
  TextField& field = tab->searchBar().textField();
  ASSERT_TRUE(tap(field));
  ASSERT_TRUE(field.isEditing());
  ASSERT_TRUE(drag(tab->searchDisplay().searchResultsTableView(), 0, -80));
  settle();
  EXPECT_FALSE(field.isEditing());
  ASSERT_TRUE(tab->searchBar().cancelButton());
  EXPECT_TRUE(tab->searchBar().cancelButton()->enabled());
}

}  // namespace
