// The group rename screen against the test IM server: the length limit in
// the IM's units at its boundaries, a rename the server answers (with the
// indicator shown while it is asked), a local group renamed on the device
// and among the common groups, and answers that are not this request's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Conv/modify_group_name_view_controller.h"
#include "imserver/commands.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_field.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "support/demo_groups.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"

namespace {

using namespace platform::ui;

std::string repeat(const std::string& piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

class RenameScreen : public testsupport::ImScreenFixture {
 protected:
  std::shared_ptr<modifyGroupNameViewController> open(const std::string& convId, const std::string& name,
                                                      int32_t lastMsgId) {
    auto screen = std::make_shared<modifyGroupNameViewController>();
    screen->convId = convId;
    screen->oldGroupName = name;
    screen->last_msg_id = lastMsgId;
    screen->delegete = [this](const std::string& t) { told = t; };
    navigation().pushViewController(screen, false);
    settle();
    return screen;
  }
  std::string told;

  static bool indicatorSays(const std::string& key) {
    auto& indicator = KRVLoadingView::currentIndicator();
    return indicator.isShowing() && indicator.centerMsg() &&
           indicator.centerMsg()->text == StringUtil::getLocalizableString(key);
  }
  // The group's name as the common groups hold it.
  static std::string commonGroupTitle(const std::string& convId) {
    auto rows = OrvixDAO::getDatabase()->querySql(
        {"select conv_title from vir_group_emps where virgroup_id = '-2' and virgroup_emp_id = ?", {convId}});
    return rows.empty() ? "(none)" : rows[0]["conv_title"].get<std::string>();
  }
};

TEST_F(RenameScreen, TheLimitIs48UnitsAndNeverHalfACharacter) {
  struct Case {
    const char* what;
    std::string start, typed;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"the 16th ideograph", repeat("群", 15), "群", true},
      {"a 17th ideograph", repeat("群", 16), "群", false},
      {"the 48th letter", repeat("a", 47), "a", true},
      {"a 49th letter", repeat("a", 48), "a", false},
      {"a paste that would pass the limit", repeat("a", 40), repeat("b", 9), false},
      {"an ideograph that would make 50 units", repeat("a", 47), "群", false},
      // 1 unit each but 3 bytes: the name field holds 48 bytes.
      {"a 17th full-width comma", repeat("，", 16), "，", false},
  };
  auto screen = open(testsupport::kDemoDevGroup, "研发讨论组", 0);
  for (const auto& c : cases) {
    screen->inputField()->setText(c.start);
    ASSERT_TRUE(screen->inputField()->isFirstResponder() || tap(*screen->inputField()));
    type(c.typed);
    EXPECT_EQ(screen->inputField()->text(), c.accepted ? c.start + c.typed : c.start) << c.what;
  }
  screen->inputField()->setText(repeat("群", 16));
  screen->groupNameLenTip(screen->inputField()->text());
  EXPECT_EQ(screen->tipLabel()->text, "48/48");
  screen->groupNameLenTip(repeat("群", 17));
  EXPECT_EQ(screen->tipLabel()->text,
            StringUtil::getLocalizableString("modifyGroupName_GroupName_Length_too_long") + "51/48");
  // Full-width signs fill the field by their bytes: sixteen leave no room,
  // and the counter says so.
  screen->inputField()->setText("");
  type(repeat("，", 16));
  EXPECT_EQ(screen->tipLabel()->text, "48/48");
  navigation().popToRootViewControllerAnimated(false);
}

// The counter follows the field as the user types, deletes and clears it
// with the clear button the field shows while it is edited.
TEST_F(RenameScreen, TheCounterFollowsTypingDeletingAndTheClearButton) {
  auto screen = open(testsupport::kDemoDevGroup, "研发", 0);
  TextField& field = *screen->inputField();
  ASSERT_TRUE(field.isFirstResponder() || tap(field));
  EXPECT_EQ(screen->tipLabel()->text, "6/48");
  type("a");
  EXPECT_EQ(screen->tipLabel()->text, "7/48");
  field.deleteBackward();
  field.deleteBackward();
  settle();
  EXPECT_EQ(screen->tipLabel()->text, "3/48");
  ASSERT_TRUE(field.showsClearButton());
  ASSERT_TRUE(field.tapClearButton());
  settle();
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(screen->tipLabel()->text, "0/48");
  navigation().popToRootViewControllerAnimated(false);
}

TEST_F(RenameScreen, TheServersAnswerToThisRequestRenamesTheGroup) {
  OrvixDAO::getDatabase()->addVirGroupEmp(nlohmann::json::array(
      {{{"virgroup_id", "-2"}, {"virgroup_emp_id", testsupport::kDemoDevGroup}, {"conv_title", "研发讨论组"}}}));
  auto screen = open(testsupport::kDemoDevGroup, "研发讨论组", 0);
  screen->inputField()->setText("评审小组");
  screen->addButtonPressed();
  // The answer comes through the main loop: until then the indicator says
  // the rename is under way.
  EXPECT_TRUE(indicatorSays("modifyGroupName_modifying"));
  ASSERT_TRUE(pumpUntil([&] { return topScreen() != screen.get(); }));
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
  EXPECT_EQ(commonGroupTitle(testsupport::kDemoDevGroup), "评审小组");
  const auto requests = received(imserver::cmd::kModifyGroup);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].fields.value("groupId", ""), testsupport::kDemoDevGroup);
  EXPECT_EQ(requests[0].fields.value("value", ""), "评审小组");
  EXPECT_EQ(told, "评审小组");
  auto row = OrvixDAO::getDatabase()->searchConversationBy(testsupport::kDemoDevGroup);
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["conv_title"].get<std::string>(), "评审小组");
}

TEST_F(RenameScreen, AnAnswerForAnotherGroupIsNotThisOneAndSilenceEndsInTheTimeout) {
  im().silence(imserver::cmd::kModifyGroup);
  auto screen = open(testsupport::kDemoDevGroup, "研发讨论组", 0);
  screen->inputField()->setText("新名字");
  screen->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return received(imserver::cmd::kModifyGroup).size() == 1; }));
  ASSERT_TRUE(screen->isWaiting());
  EXPECT_TRUE(indicatorSays("modifyGroupName_modifying"));
  session::postImNotification("MODIFYGROUPNAME_NOTIFICATION", 11, {{"GRP_ID", testsupport::kDemoAllGroup}});
  settle();
  EXPECT_TRUE(screen->isWaiting());
  EXPECT_EQ(topScreen(), screen.get());
  EXPECT_TRUE(told.empty());
  advance(std::chrono::seconds(31));  // past the request's 30 s time-out
  ASSERT_TRUE(pumpUntil([&] { return ModalPanel::frontPanel() != nullptr; }));
  EXPECT_FALSE(screen->isWaiting());
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
  auto* alert = dynamic_cast<AlertView*>(ModalPanel::frontPanel().get());
  ASSERT_NE(alert, nullptr);
  ModalPanel::frontPanel()->tapButtonAtIndex(0);
  settle();
  auto row = OrvixDAO::getDatabase()->searchConversationBy(testsupport::kDemoDevGroup);
  ASSERT_TRUE(row);
  EXPECT_NE((*row)["conv_title"].get<std::string>(), "新名字");
  navigation().popToRootViewControllerAnimated(false);
}

TEST_F(RenameScreen, AScreenTakenAwayWhileTheServerIsAskedLeavesNoIndicatorBehind) {
  im().silence(imserver::cmd::kModifyGroup);
  auto screen = open(testsupport::kDemoDevGroup, "研发讨论组", 0);
  screen->inputField()->setText("另一个名字");
  screen->addButtonPressed();
  ASSERT_TRUE(screen->isWaiting());
  ASSERT_TRUE(KRVLoadingView::currentIndicator().isShowing());
  // Taken away by the app (the indicator keeps the user's own touches off
  // the back button).
  navigation().popToRootViewControllerAnimated(false);
  settle();
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
  // A late answer is no longer this screen's.
  session::postImNotification("MODIFYGROUPNAME_NOTIFICATION", 11, {{"GRP_ID", testsupport::kDemoDevGroup}});
  settle();
  EXPECT_TRUE(told.empty());
}

// Saving checks the name before anything is asked: an empty name, a name
// over the limit and the unchanged name ask the server nothing, and the
// stored name stays.
TEST_F(RenameScreen, SavingChecksTheNameBeforeTheServerIsAsked) {
  const std::string longName = repeat("群", 17);
  const std::string none;
  auto text = [](const char* key) { return StringUtil::getLocalizableString(key); };
  struct Case {
    const char* what;
    std::string old, typed;
    bool alerts;
    std::string title, message;  // the alert's
    bool leaves;
  };
  const std::vector<Case> cases = {
      {"an empty name", "研发讨论组", "", true, text("modifyGroupName_can't_be_empty"), none, false},
      {"a name over the limit", longName, longName + "a", true, StringUtil::getAppName(), text("group_name_too_long"),
       false},
      {"the unchanged name", "研发讨论组", "研发讨论组", false, none, none, true},
      // A long name given by the opener and saved as it stands is no change.
      {"an unchanged name over the limit", longName, longName, false, none, none, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto screen = open(testsupport::kDemoDevGroup, c.old, 0);
    screen->inputField()->setText(c.typed);
    screen->addButtonPressed();
    settle();
    auto* alert = dynamic_cast<AlertView*>(ModalPanel::frontPanel().get());
    ASSERT_EQ(alert != nullptr, c.alerts);
    if (alert) {
      EXPECT_EQ(alert->title, c.title);
      EXPECT_EQ(alert->message, c.message);
      alert->tapButtonAtIndex(0);
      settle();
    }
    EXPECT_EQ(topScreen() != screen.get(), c.leaves);
    EXPECT_FALSE(screen->isWaiting());
    EXPECT_TRUE(received(imserver::cmd::kModifyGroup).empty());
    EXPECT_TRUE(told.empty());
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
  auto row = OrvixDAO::getDatabase()->searchConversationBy(testsupport::kDemoDevGroup);
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["conv_title"].get<std::string>(), "研发讨论组");
}

// A group the server does not let the user rename: the refusal says so under
// "hint", and the screen stays with the text typed.
TEST_F(RenameScreen, ARefusedRenameKeepsTheScreenAndTheText) {
  OrvixDAO::getDatabase()->addConversation(nlohmann::json::array(
      {{{"conv_id", "gone-1"}, {"conv_type", "1"}, {"conv_title", "旧群"}, {"recv_flag", "0"},
        {"create_emp_id", std::to_string(userId())}, {"create_time", "0"}, {"last_msg_id", "0"}}}));
  auto screen = open("gone-1", "旧群", 0);
  screen->inputField()->setText("新群");
  screen->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return ModalPanel::frontPanel() != nullptr; }));
  EXPECT_FALSE(screen->isWaiting());
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
  auto* alert = dynamic_cast<AlertView*>(ModalPanel::frontPanel().get());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title, StringUtil::getLocalizableString("hint"));
  EXPECT_EQ(alert->message, StringUtil::getLocalizableString("modifyGroupName_modify_groupName_failed"));
  alert->tapButtonAtIndex(0);
  settle();
  EXPECT_EQ(topScreen(), screen.get());
  EXPECT_EQ(screen->inputField()->text(), "新群");
  EXPECT_TRUE(told.empty());
  auto row = OrvixDAO::getDatabase()->searchConversationBy("gone-1");
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["conv_title"].get<std::string>(), "旧群");
  navigation().popToRootViewControllerAnimated(false);
}

TEST_F(RenameScreen, ALocalGroupIsRenamedOnTheDeviceAlone) {
  OrvixDAO::getDatabase()->addConversation(nlohmann::json::array(
      {{{"conv_id", "local-1"}, {"conv_type", "1"}, {"conv_title", "会话"}, {"recv_flag", "0"},
        {"create_emp_id", std::to_string(userId())}, {"create_time", "0"}, {"last_msg_id", "-1"}}}));
  OrvixDAO::getDatabase()->addVirGroupEmp(
      nlohmann::json::array({{{"virgroup_id", "-2"}, {"virgroup_emp_id", "local-1"}, {"conv_title", "会话"}}}));
  auto screen = open("local-1", "会话", -1);
  screen->inputField()->setText("周末聚餐");
  screen->addButtonPressed();
  // Nothing is asked, so nothing is waited for.
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
  settle();
  EXPECT_NE(topScreen(), screen.get());
  EXPECT_TRUE(received(imserver::cmd::kModifyGroup).empty());
  EXPECT_EQ(told, "周末聚餐");
  auto row = OrvixDAO::getDatabase()->searchConversationBy("local-1");
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["conv_title"].get<std::string>(), "周末聚餐");
  EXPECT_EQ(commonGroupTitle("local-1"), "周末聚餐");
  // The conversation tells of the new name.
  auto notices = OrvixDAO::getDatabase()->querySql(
      {"select msg_body from conv_records where conv_id = 'local-1' and msg_type = 8", {}});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0]["msg_body"].get<std::string>(),
            StringUtil::fillFormat(StringUtil::getLocalizableString("group_notify_you_change_group_name_to_x"),
                                   {"周末聚餐"}));
}

}  // namespace
