// The older member picker: the types section above the tree, the limit on
// every road (a person, a department's check mark, the recent contacts), the
// strip of chosen people, confirming one person (a single chat) or several
// (a group chat screen without an id), and a fresh choice on return.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Conv/chat_opener.h"
#include "imserver/commands.h"
#include "org/choose_member_view_controller.h"
#include "org/directory_tree.h"
#include "org/emp_select_cell.h"
#include "org/picker_steps.h"
#include "org/user_info_view_controller.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "session/conn.h"
#include "session/session_notifications.h"
#include "session/session_services.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"

using namespace platform::ui;

namespace {

class OlderPicker : public testsupport::ImScreenFixture {
 protected:
  void TearDown() override {
    while (auto panel = ModalPanel::frontPanel()) panel->tapButtonAtIndex(0);
    if (picker) picker->searchBar().endEditing();
    if (navigation().viewControllers().size() > 1) navigation().popToRootViewControllerAnimated(false);
    settle();
    picker.reset();
    ImScreenFixture::TearDown();
  }
  void openPicker(int maxMembers) {
    conn::getConn()->maxGroupMember = maxMembers;
    showRoot(std::make_shared<ViewController>());
    picker = std::make_shared<ChooseMemberViewController>();
    picker->setTypeTag(0);
    navigation().pushViewController(picker, false);
    settle();
  }
  int rowOf(const std::string& name) {
    const auto& items = picker->itemArray();
    for (size_t i = 0; i < items.size(); ++i) {
      if (org::entryName(items[i]) == name) return static_cast<int>(i);
    }
    return -1;
  }
  void tapName(const std::string& name) {
    const int row = rowOf(name);
    ASSERT_GE(row, 0) << name;
    const IndexPath ip{picker->isSearch() ? 0 : 1, row};
    picker->organizationalTable().scrollToRowAtIndexPath(ip, TableViewScrollPosition::Top, false);
    ASSERT_TRUE(tapRow(picker->organizationalTable(), ip));
    settle();
  }
  std::vector<std::string> chosen() { return orgtest::namesOf(picker->nowSelectedEmpArray()); }
  std::string alertMessage() { return orgtest::answerFrontAlert(); }
  // Type row 2 (the recent single-chat contacts) opened in place; its row.
  void openRecentContacts(size_t& recent) {
    for (size_t i = 0; i < picker->typeArray().size(); ++i) {
      if (const auto* t = std::get_if<std::shared_ptr<RecentMember>>(&picker->typeArray()[i]); t && (*t)->type_id == 2) recent = i;
    }
    ASSERT_TRUE(tapRow(picker->organizationalTable(), IndexPath{0, static_cast<int>(recent)}));
    settle();
  }
  void openCompanyAndDevelopment() {
    tapName("演示科技有限公司");
    tapName("研发部");
  }
  std::shared_ptr<ChooseMemberViewController> picker;
};

TEST_F(OlderPicker, OpensWithTheTypeRowsAboveTheRootAndAnEmptyStrip) {
  openPicker(80);
  ASSERT_EQ(picker->typeArray().size(), 2u);
  EXPECT_EQ(picker->itemArray().size(), 1u);
  EXPECT_EQ(picker->oldEmpIdArray().size(), 1u);
  EXPECT_TRUE(chosen().empty());
  EXPECT_FALSE(picker->addButton().enabled());
  EXPECT_EQ(picker->addButton().currentTitle(), "确定");
  // The user is an existing member: his row is no choice.
  openCompanyAndDevelopment();
  tapName("演示用户");
  EXPECT_TRUE(chosen().empty());
}

TEST_F(OlderPicker, TheLimitHoldsForPeopleAndDepartmentChecks) {
  openPicker(3);  // the user and two more
  openCompanyAndDevelopment();
  tapName("张丽");
  tapName("回声机器人");
  EXPECT_EQ(chosen(), (std::vector<std::string>{"张丽", "回声机器人"}));
  EXPECT_EQ(picker->addButton().currentTitle(), "确定(2)");
  tapName("何军");
  EXPECT_EQ(alertMessage(), "群组成员不能超过3人");
  EXPECT_EQ(chosen().size(), 2u);
  // The department's check would add its other members: refused as a whole.
  picker->selectAction(static_cast<size_t>(rowOf("移动开发组")));
  settle();
  EXPECT_EQ(alertMessage(), "群组成员不能超过3人");
  EXPECT_EQ(chosen().size(), 2u);
  // With room, the check chooses the department's people, each once.
  tapName("回声机器人");
  tapName("张丽");
  picker->selectAction(static_cast<size_t>(rowOf("移动开发组")));
  settle();
  EXPECT_EQ(alertMessage(), "");
  auto names = chosen();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"刘洋", "陈杰"}));
  // A strip picture takes the person out again.
  const std::string second = chosen().at(1);
  picker->iconbuttonAction(0);
  settle();
  EXPECT_EQ(chosen(), std::vector<std::string>{second});
}

TEST_F(OlderPicker, TheStripSitsAtTheRightAndOnlyATimeOutIsSaid) {
  openPicker(80);
  openCompanyAndDevelopment();
  for (const char* name : {"张丽", "回声机器人", "何军"}) tapName(name);
  ASSERT_EQ(chosen().size(), 3u);
  // Three pictures at a pitch of 35 in a container 115 wide, shifted so
  // that the last one stands next to the confirm button.
  ScrollView& strip = picker->bottomScrollview();
  ASSERT_EQ(strip.subviews().size(), 1u);
  const View& container = *strip.subviews()[0];
  EXPECT_DOUBLE_EQ(container.frame().width(), 115);
  std::vector<double> xs;
  for (const auto& icon : container.subviews()) xs.push_back(icon->frame().minX());
  EXPECT_EQ(xs, (std::vector<double>{5, 40, 75}));
  EXPECT_DOUBLE_EQ(strip.contentOffset().x, 115 - 260);
  EXPECT_EQ(picker->addButton().currentTitle(), "确定(3)");

  // Another command's notice passes by; a timed-out request is said.
  session::postImNotification("TIMEOUT_NOTIFICATION", 7);
  settle();
  EXPECT_FALSE(ModalPanel::frontPanel());
  session::postImNotification("TIMEOUT_NOTIFICATION", 0);
  settle();
  EXPECT_EQ(alertMessage(), "通讯超时");
  EXPECT_EQ(chosen().size(), 3u);
}

TEST_F(OlderPicker, TheRecentContactsCheckNeverChoosesTheUser) {
  openPicker(80);
  // Type row 2 opens the recent single-chat contacts in place.
  size_t recent = 0;
  ASSERT_NO_FATAL_FAILURE(openRecentContacts(recent));
  EXPECT_GT(picker->typeArray().size(), 2u);
  picker->selectTypeAction(recent);
  settle();
  EXPECT_FALSE(chosen().empty());
  for (const auto& e : picker->nowSelectedEmpArray()) EXPECT_NE(e->emp_id(), static_cast<int32_t>(userId()));
  // Unchecking takes them all out.
  picker->selectTypeAction(recent);
  settle();
  EXPECT_TRUE(chosen().empty());
}

// Clearing the search text brings the tree back and leaves an open type
// row as it was.
TEST_F(OlderPicker, ClearingTheSearchKeepsAnOpenTypeRowOpen) {
  openPicker(80);
  size_t recent = 0;
  ASSERT_NO_FATAL_FAILURE(openRecentContacts(recent));
  const size_t open = picker->typeArray().size();
  ASSERT_GT(open, 2u);
  ASSERT_TRUE(tap(picker->searchBar().textField()));
  ASSERT_TRUE(type("张"));
  ASSERT_TRUE(picker->searchBar().textField().clearText());
  settle();
  EXPECT_FALSE(picker->isSearch());
  EXPECT_EQ(picker->typeArray().size(), open);
  EXPECT_GE(rowOf("演示科技有限公司"), 0);
  picker->searchBar().textField().resignFirstResponder();
  settle();
}

TEST_F(OlderPicker, OpeningASiblingClosesTheOpenDepartmentAndKeepsTheTappedOneInSight) {
  openPicker(80);
  openCompanyAndDevelopment();
  tapName("移动开发组");
  ASSERT_GE(rowOf("陈杰"), 0);
  tapName("市场部");
  // The open sibling above closed with its whole subtree.
  EXPECT_EQ(rowOf("移动开发组"), -1);
  EXPECT_EQ(rowOf("陈杰"), -1);
  EXPECT_EQ(rowOf("演示用户"), -1);
  const int market = rowOf("市场部");
  ASSERT_GE(market, 0);
  ASSERT_LT(static_cast<size_t>(market + 1), picker->itemArray().size());
  EXPECT_EQ(org::entryName(picker->itemArray()[static_cast<size_t>(market + 1)]), "王波");
  // The tapped department stays near the top of what is shown, its
  // people below it, although the rows above it went.
  TableView& table = picker->organizationalTable();
  const double top = table.rectForRowAtIndexPath(IndexPath{1, market}).minY() - table.contentOffset().y;
  EXPECT_GE(top, 0);
  EXPECT_LT(top, table.bounds().height() / 2);
}

TEST_F(OlderPicker, TheRecentContactsCheckLeavesOutHiddenPeopleAndThoseWhoMayNotBeMessaged) {
  openPicker(80);
  size_t recent = 0;
  for (size_t i = 0; i < picker->typeArray().size(); ++i) {
    if (const auto* t = std::get_if<std::shared_ptr<RecentMember>>(&picker->typeArray()[i]); t && (*t)->type_id == 2) recent = i;
  }
  // The contacts as the list shows them with no marks.
  ASSERT_TRUE(tapRow(picker->organizationalTable(), IndexPath{0, static_cast<int>(recent)}));
  settle();
  std::vector<int32_t> listed;
  for (const auto& item : picker->typeArray()) {
    if (const auto* e = std::get_if<std::shared_ptr<Emp>>(&item); e && (*e)->emp_id() != static_cast<int32_t>(userId())) {
      listed.push_back((*e)->emp_id());
    }
  }
  ASSERT_GE(listed.size(), 3u) << "the demo needs three recent contacts besides the user";
  ASSERT_TRUE(tapRow(picker->organizationalTable(), IndexPath{0, static_cast<int>(recent)}));  // closed again
  settle();
  // The permission store marks the in-memory records only.
  auto mark = [](int32_t id, int permission) {
    for (auto& r : session::directoryConn()->getEmpByEmpId(id)) {
      r->permission = std::make_shared<PermissionModel>();
      r->permission->setPermission(permission);
    }
  };
  const int32_t hidden = listed[0];
  const int32_t silent = listed[1];
  mark(hidden, 1);
  mark(silent, 8);
  ASSERT_TRUE(tapRow(picker->organizationalTable(), IndexPath{0, static_cast<int>(recent)}));
  settle();
  bool hiddenShown = false;
  int silentRow = -1;
  for (size_t i = 0; i < picker->typeArray().size(); ++i) {
    if (const auto* e = std::get_if<std::shared_ptr<Emp>>(&picker->typeArray()[i])) {
      hiddenShown = hiddenShown || (*e)->emp_id() == hidden;
      if ((*e)->emp_id() == silent) silentRow = static_cast<int>(i);
    }
  }
  EXPECT_FALSE(hiddenShown);
  ASSERT_GE(silentRow, 0);
  picker->selectTypeAction(recent);
  settle();
  std::vector<int32_t> ids;
  for (const auto& e : picker->nowSelectedEmpArray()) ids.push_back(e->emp_id());
  EXPECT_EQ(ids.size(), listed.size() - 2);
  for (int32_t id : {hidden, silent, static_cast<int32_t>(userId())}) {
    EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << id;
  }
  // Nor does the row's own tap choose the one who may not be messaged.
  picker->selectTypeAction(recent);
  settle();
  picker->organizationalTable().scrollToRowAtIndexPath(IndexPath{0, silentRow}, TableViewScrollPosition::Middle, false);
  ASSERT_TRUE(tapRow(picker->organizationalTable(), IndexPath{0, silentRow}));
  settle();
  EXPECT_EQ(alertMessage(), "您没有权限给此人发消息");
  EXPECT_TRUE(chosen().empty());
  mark(hidden, 0);
  mark(silent, 0);
}

TEST_F(OlderPicker, ConfirmingOpensASingleOrAGroupChatAndTheReturnStartsAfresh) {
  openPicker(80);
  openCompanyAndDevelopment();
  tapName("张丽");
  picker->addButtonPressed();
  settle();
  ASSERT_TRUE(picker->talkSession());
  auto page = picker->talkSession()->page();
  auto* chat = conv::asChat(page.get());
  ASSERT_TRUE(chat);
  EXPECT_EQ(topScreen(), page.get());
  EXPECT_EQ(chat->convId(), "1002");
  EXPECT_EQ(chat->talkType(), 0);
  ASSERT_EQ(chat->convEmps().size(), 2u);
  EXPECT_EQ(chat->convEmps()[0]->emp_id(), 1002);
  EXPECT_EQ(chat->convEmps()[1]->emp_id(), static_cast<int32_t>(userId()));

  navigation().popViewControllerAnimated(false);
  settle();
  // Back from the chat: nothing chosen, the tree closed, no marks left.
  EXPECT_TRUE(chosen().empty());
  EXPECT_EQ(picker->itemArray().size(), 1u);
  for (auto& r : session::directoryConn()->getEmpByEmpId(1002)) EXPECT_FALSE(r->isSelected);

  openCompanyAndDevelopment();
  tapName("张丽");
  tapName("回声机器人");
  picker->addButtonPressed();
  settle();
  EXPECT_EQ(picker->talkSession()->page(), page);  // the picker's own chat screen again
  EXPECT_EQ(topScreen(), page.get());
  EXPECT_EQ(chat->talkType(), 1);
  // The chat screen finds or makes the conversation of the three on the
  // device; the picker sent nothing.
  ASSERT_EQ(chat->convEmps().size(), 3u);
  EXPECT_EQ(chat->convEmps()[2]->emp_id(), static_cast<int32_t>(userId()));
  EXPECT_TRUE(received(imserver::cmd::kCreateGroup).empty());
  navigation().popViewControllerAnimated(false);
  settle();
}

TEST_F(OlderPicker, AProfileOpenedFromAnAvatarKeepsTheChoiceOnReturn) {
  openPicker(80);
  openCompanyAndDevelopment();
  tapName("张丽");
  const int row = rowOf("回声机器人");
  ASSERT_GE(row, 0);
  auto cell = picker->organizationalTable().cellForRowAtIndexPath(IndexPath{1, row});
  ASSERT_TRUE(cell);
  View* avatar = cell->contentView().viewWithTag(EmpSelectCell::kLogoTag);
  ASSERT_TRUE(avatar);
  ASSERT_TRUE(tap(*avatar));
  settle();
  ASSERT_TRUE(dynamic_cast<UserInfoViewController*>(topScreen()));
  navigation().popViewControllerAnimated(false);
  settle();
  EXPECT_EQ(topScreen(), picker.get());
  EXPECT_EQ(chosen(), std::vector<std::string>{"张丽"});
  EXPECT_GE(rowOf("回声机器人"), 0);  // the tree stays open
}

TEST_F(OlderPicker, TheSearchWaitsForTheLastKeystroke) {
  openPicker(80);
  ASSERT_TRUE(tap(picker->searchBar().textField()));
  ASSERT_TRUE(type("a"));
  advance(std::chrono::milliseconds(200));
  ASSERT_TRUE(type("l"));
  advance(std::chrono::milliseconds(200));
  settle();
  EXPECT_FALSE(picker->isSearch());
  ASSERT_TRUE(pumpUntil([&] { return picker->isSearch(); }));
  ASSERT_GE(rowOf("张丽"), 0);
  tapName("张丽");
  EXPECT_EQ(chosen(), std::vector<std::string>{"张丽"});
}

TEST_F(OlderPicker, ASearchWhoseTextMovedOnAnswersNothingAndSkipsTheDepartments) {
  openPicker(80);
  const std::string text = "研发";
  const int type = StringUtil::getStringType(text);
  ASSERT_NE(type, 3);
  auto movedOn = std::make_shared<org::SearchText>();
  movedOn->set("研发部门");
  auto current = std::make_shared<org::SearchText>();
  current->set(text);
  int staleAnswers = 0;
  bool answered = false;
  std::vector<std::string> names;
  org::searchStoreInBackground(text, type, movedOn, [&](const std::string&, std::vector<org::DirItem>) { ++staleAnswers; });
  // One serial queue: once the later search answers, the earlier one is done.
  org::searchStoreInBackground(text, type, current, [&](const std::string&, std::vector<org::DirItem> rows) {
    for (const auto& r : rows) names.push_back(org::entryName(r));
    answered = true;
  });
  ASSERT_TRUE(pumpUntil([&] { return answered; }));
  settle();
  EXPECT_EQ(staleAnswers, 0);
  EXPECT_NE(std::find(names.begin(), names.end(), "研发部"), names.end());
}

TEST_F(OlderPicker, ATouchOnTheBarBesideItsButtonsTakesTheKeyboardAway) {
  openPicker(80);
  ASSERT_TRUE(tap(picker->searchBar().textField()));
  ASSERT_TRUE(picker->searchBar().textField().isFirstResponder());
  // Right of the confirm button, in the bottom bar: nothing there takes it.
  const Rect b = picker->view()->bounds();
  const Rect spot = picker->view()->convertRectToView(Rect(b.width() - 5, b.height() - 8, 2, 2), nullptr);
  ASSERT_TRUE(window().tap(Point{spot.midX(), spot.midY()}));
  settle();
  EXPECT_FALSE(picker->searchBar().textField().isFirstResponder());
}

TEST_F(OlderPicker, ARowSwipedLeftOffersNoDeleteAndADragTakesTheKeyboardAway) {
  openPicker(80);
  auto& table = picker->organizationalTable();
  auto row = table.cellForRowAtIndexPath(IndexPath{1, 0});
  ASSERT_TRUE(row);
  ASSERT_TRUE(drag(*row, -150, 0));
  settle();
  EXPECT_FALSE(table.deleteConfirmationIndexPath().has_value());
  ASSERT_TRUE(tap(picker->searchBar().textField()));
  ASSERT_TRUE(picker->searchBar().textField().isFirstResponder());
  ASSERT_TRUE(drag(table, 0, -120));
  settle();
  EXPECT_FALSE(picker->searchBar().textField().isFirstResponder());
}

}  // namespace
