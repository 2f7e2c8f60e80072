// The read statistics of a sent receipt message: the two counts on the
// switch, the readers with their times, the non-readers without, the blue
// bar under the chosen field, and the live refresh by read notices of that
// message only, which keeps the chosen field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "org/receipt_msg_read_stat_view_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "session/session_notifications.h"
#include "store/conv/receipt_dao.h"
#include "store/records/emp.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

constexpr int kMsgId = 424242;
// Base for the read times entered in SetUp: each reader gets this value plus the employee id, so
// 1004 has read at 1765851004, and the first test rebuilds that sum to check the time on the row.
constexpr int kReadTime = 1765850000;

// Every test starts from one message with eight receivers, three of whom have read it. The tests
// look at the screen through three ways in: the controller's item arrays, the tagged labels of a
// row, and the frame of the blue bar.
class ReceiptStat : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    ImScreenFixture::SetUp();
    auto db = ReceiptDAO::getDataBase();
    // The receivers are entered first, as the updates below mark three of them as readers. That
    // leaves 8 - 3 = 5 non-readers, the source of the (3) and (5) the tests expect.
    ASSERT_TRUE(db->addMsgReadStateAndUserList(
        kMsgId, {"1002", "1003", "1004", "1006", "1007", "1008", "1010", "1012"}));
    for (int id : {1002, 1003, 1004}) db->updateMsgReadStateAndEmpIdAndReadTime(kMsgId, id, kReadTime + id);
  }
  // The message id is set before the screen is shown, so what the screen reads while it comes up
  // is already for this message.
  std::shared_ptr<ReceiptMsgReadStatViewController> open() {
    auto screen = std::make_shared<ReceiptMsgReadStatViewController>();
    screen->setMsgId(kMsgId);
    showRoot(screen);
    return screen;
  }
  // Takes the ids from the list behind the chosen field, the readers at index 0 and the
  // non-readers otherwise. It reads the controller's data and not the cells, so it proves order
  // and membership but not what is drawn.
  static std::vector<int> shownIds(ReceiptMsgReadStatViewController& s) {
    const auto& items = s.slideSwitch()->selectedIndex() == 0 ? s.readItemArray() : s.unReadItemArray();
    std::vector<int> ids;
    for (const auto& e : items) ids.push_back(e->emp_id());
    return ids;
  }
  // Null when the row has no cell, or when the tagged view is missing or no Label; callers assert
  // on the result before they use it.
  static Label* rowLabel(ReceiptMsgReadStatViewController& s, int row, int tag) {
    auto cell = s.tableView()->cellForRowAtIndexPath(IndexPath{0, row});
    return cell ? dynamic_cast<Label*>(cell->contentView().viewWithTag(tag)) : nullptr;
  }
  // The notice carries the message id but not who has read, so a test must write the new state to
  // the store before posting it. Settling afterwards lets the screen take the notice in before the
  // caller checks.
  void readNotice(int msgId) {
    session::postImNotification("CONVERSATION_NOTIFICATION", 21, {{"MSG_ID", msgId}});
    settle();
  }
  // Where the blue bar begins under the second field: on a view 320 wide it moves from 0 to 160.
  static double halfWidth(ReceiptMsgReadStatViewController& s) { return s.view()->frame().width() / 2; }
};

TEST_F(ReceiptStat, ShowsTheCountsAndTheReadersWithTheirTimes) {
  auto screen = open();
  EXPECT_EQ(screen->title(), util::ui::localized("receipt_msg_read_stat"));
  EXPECT_EQ(screen->slideSwitch()->labelOne->text, util::ui::localized("receipt_msg_read") + "(3)");
  EXPECT_EQ(screen->slideSwitch()->labelTwo->text, util::ui::localized("receipt_msg_unread") + "(5)");
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
  // The user is online: the online and away readers first, the offline one last.
  EXPECT_EQ(shownIds(*screen).back(), 1004);
  // Row 2 is the last of the three reader rows, and the check above has just tied it to 1004, so
  // the name and time expected here are known.
  Label* name = rowLabel(*screen, 2, ReceiptMsgReadStatUtil::kNameTag);
  Label* time = rowLabel(*screen, 2, ReceiptMsgReadStatUtil::kReadTimeTag);
  ASSERT_TRUE(name && time);
  EXPECT_EQ(name->text, "李芳");
  EXPECT_FALSE(time->hidden);
  EXPECT_EQ(time->text, StringUtil::getDisplayTimeOfMsgRead(kReadTime + 1004));
  EXPECT_EQ(screen->blueLabel()->frame().origin.x, 0);
  EXPECT_NE(screenText().find("李芳"), std::string::npos);
  // The name stands beside the avatar, not over it.
  auto cell = screen->tableView()->cellForRowAtIndexPath(IndexPath{0, 2});
  View* avatar = cell ? cell->contentView().viewWithTag(ReceiptMsgReadStatUtil::kAvatarTag) : nullptr;
  ASSERT_NE(avatar, nullptr);
  EXPECT_GE(name->frame().minX(), avatar->frame().maxX());
  // Avatar, name and time must follow each other from left to right; edges that just touch still
  // pass.
  EXPECT_GE(time->frame().minX(), name->frame().maxX());
}

TEST_F(ReceiptStat, TheSecondFieldListsTheNonReadersWithoutTimes) {
  auto screen = open();
  ASSERT_TRUE(tap(*screen->slideSwitch()->labelTwo));
  EXPECT_EQ(screen->blueLabel()->frame().origin.x, halfWidth(*screen));
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 5);
  for (int row = 0; row < 5; ++row) {
    Label* time = rowLabel(*screen, row, ReceiptMsgReadStatUtil::kReadTimeTag);
    // The time label must exist in a non-reader's row too; it is hidden there, not left out.
    ASSERT_TRUE(time);
    EXPECT_TRUE(time->hidden) << row;
  }
  // Offline receivers stay in the list behind the present ones.
  const std::vector<int> ids = shownIds(*screen);
  // The non-readers are 1006, 1007, 1008, 1010 and 1012. Only the last two places are pinned, so
  // the order of the three before them stays open.
  EXPECT_EQ(std::vector<int>(ids.end() - 2, ids.end()), (std::vector<int>{1010, 1012}));
}

TEST_F(ReceiptStat, ReadNoticesOfThisMessageRefreshAndKeepTheChosenField) {
  auto screen = open();
  ASSERT_TRUE(tap(*screen->slideSwitch()->labelTwo));
  // The store now holds four readers, but no notice has gone out. The unchanged (3) after the
  // other message's notice therefore shows that the screen did not read the store again.
  ReceiptDAO::getDataBase()->updateMsgReadStateAndEmpIdAndReadTime(kMsgId, 1008, kReadTime);

  readNotice(kMsgId + 1);  // another message: nothing is read again
  EXPECT_EQ(screen->slideSwitch()->labelOne->text, util::ui::localized("receipt_msg_read") + "(3)");
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 5);

  readNotice(kMsgId);
  EXPECT_EQ(screen->slideSwitch()->labelOne->text, util::ui::localized("receipt_msg_read") + "(4)");
  EXPECT_EQ(screen->slideSwitch()->labelTwo->text, util::ui::localized("receipt_msg_unread") + "(4)");
  EXPECT_EQ(screen->slideSwitch()->selectedIndex(), 1);
  // A refresh that fell back to the first field would put the bar at 0 and list the four readers;
  // as both lists now have four rows, the row count alone could not tell them apart.
  EXPECT_EQ(screen->blueLabel()->frame().origin.x, halfWidth(*screen));
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 4);
  for (int id : shownIds(*screen)) EXPECT_NE(id, 1008);
}

TEST_F(ReceiptStat, AMessageWithoutReceiversShowsTwoEmptyLists) {
  auto screen = std::make_shared<ReceiptMsgReadStatViewController>();
  // SetUp enters no receivers for this id, and open() is bypassed because it always shows kMsgId.
  screen->setMsgId(kMsgId + 7);
  showRoot(screen);
  EXPECT_EQ(screen->slideSwitch()->labelOne->text, util::ui::localized("receipt_msg_read") + "(0)");
  EXPECT_EQ(screen->slideSwitch()->labelTwo->text, util::ui::localized("receipt_msg_unread") + "(0)");
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}

}  // namespace
