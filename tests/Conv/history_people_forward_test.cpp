// The history screen and the people in it, against the test IM server: a
// long press on a sender's avatar in a group leaves the mention in the
// conversation's unsent input text once the screen goes; a record forwarded
// through the new-chat row of the forwarding picker and the member picker
// reaches the chosen person and is sent when the history shows again.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Conv/forwarding_recent_view_controller.h"
#include "Conv/history/chat_history_view.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/talk_session_util2.h"
#include "Conv/talk_session_view_controller.h"
#include "app/forward_openers.h"
#include "imserver/commands.h"
#include "org/directory_tree.h"
#include "org/new_choose_member_view_controller.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "support/demo_groups.h"
#include "support/history_fixture.h"
#include "util/StringUtil.h"

namespace {

using namespace platform::ui;
namespace cmd = imserver::cmd;

constexpr const char* kPeopleForwardGroup = testsupport::kDemoDevGroup;

class HistoryPeople : public testsupport::HistoryScreenFixture {
 protected:
  HistoryPeople() : HistoryScreenFixture(8300000) {}

  void SetUp() override {
    HistoryScreenFixture::SetUp();
    app::installForwardOpeners();
  }
  void TearDown() override {
    while (auto panel = ModalPanel::frontPanel()) panel->tapButtonAtIndex(0);
    MenuController::shared().setMenuVisible(false);
    if (history->presentedViewController()) history->dismissViewControllerAnimated(false);
    closeHistory();
    app::removeForwardOpeners();
    history->rollToEnd = false;
    HistoryScreenFixture::TearDown();
  }

  int32_t store(const std::string& body, const std::string& convId, int32_t sender) {
    nlohmann::json row = recordRow(body, convId, sender);
    row["file_name"] = "";
    row["file_size"] = "0";
    row["is_set_redstate"] = "0";
    return storeRow(row);
  }

  // Opens the history of the conversation on the record, as a search hit
  // does.
  void openAt(int32_t hit, const std::string& convId, int32_t talkType) {
    HistoryScreenFixture::openAt(hit, convId, talkType, talkType == 1 ? "研发讨论组" : name(convId));
  }

  void leave() {
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }

  bool pressAvatarOf(int32_t msgId) {
    auto cell = cellOf(msgId);
    View* head = cell ? cell->contentView().viewWithTag(conv::tags::kHead) : nullptr;
    if (!head) {
      ADD_FAILURE() << "no avatar on the row of " << msgId;
      return false;
    }
    return longPress(*head);
  }

  static std::string name(const std::string& empId) {
    auto emp = OrvixDAO::getDatabase()->getEmployeeById(empId);
    return emp ? emp->emp_name() : "";
  }
  static std::string draftOf(const std::string& convId) {
    return OrvixDAO::getDatabase()->getLastInputMsgByConvId(convId).value_or("");
  }

};

TEST_F(HistoryPeople, AnAvatarLongPressInAGroupLeavesTheMentionInTheDraftWhenTheScreenGoes) {
  const int32_t me = static_cast<int32_t>(userId());
  const std::string alice = "@" + name("1002") + " ";
  const std::string bob = "@" + name("1006") + " ";
  ASSERT_NE(alice, "@ ");
  struct Case {
    const char* what;
    std::string convId;
    int32_t talkType;
    std::string draftBefore;
    std::vector<int32_t> pressed;  // the senders whose avatars are pressed, in order
    std::string draftAfter;
  };
  const std::vector<Case> cases = {
      {"one member", kPeopleForwardGroup, 1, "", {1002}, alice},
      {"the same member twice", kPeopleForwardGroup, 1, "", {1002, 1002}, alice},
      {"after an unsent text, two members", kPeopleForwardGroup, 1, "今晚开会", {1002, 1006}, "今晚开会" + alice + bob},
      {"one's own avatar", kPeopleForwardGroup, 1, "", {me}, ""},
      {"a single chat", "1003", 0, "草稿", {1003}, "草稿"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto db = OrvixDAO::getDatabase();
    if (c.talkType == 0) conv::talkSessionUtil2::getTalkSessionUtil().createSingleConversationAndTitle(c.convId, "1003");
    db->updateLastInputMsgByConvIdLastInputMsg(c.convId, c.draftBefore);
    std::vector<int32_t> rows;
    for (int32_t sender : c.pressed) rows.push_back(store("第" + std::to_string(rows.size()) + "条", c.convId, sender));
    openAt(rows.front(), c.convId, c.talkType);
    if (HasFatalFailure()) return;
    for (int32_t id : rows) ASSERT_TRUE(pressAvatarOf(id));
    // A press on the avatar is no press on the message.
    EXPECT_FALSE(MenuController::shared().isMenuVisible());
    // The text is stored only when the screen goes.
    EXPECT_EQ(draftOf(c.convId), c.draftBefore);
    leave();
    EXPECT_EQ(draftOf(c.convId), c.draftAfter);
  }
}

TEST_F(HistoryPeople, TheChatUnderTheHistoryShowsTheMentionAndKeepsItWhenLeft) {
  const int32_t hit = store("周五评审", kPeopleForwardGroup, 1002);
  OrvixDAO::getDatabase()->updateLastInputMsgByConvIdLastInputMsg(kPeopleForwardGroup, "");
  auto chat = talkSessionViewController::getTalkSession();
  chat->setTalkType(1);
  chat->setTitleStr("研发讨论组");
  chat->setConvId(kPeopleForwardGroup);
  chat->setConvEmps(OrvixDAO::getDatabase()->getAllConvEmpBy(kPeopleForwardGroup));
  chat->setLast_msg_id(0);
  chat->setNeedUpdateTag(true);
  navigation().pushViewController(chat, false);
  settle();
  openAt(hit, kPeopleForwardGroup, 1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pressAvatarOf(hit));
  navigation().popViewControllerAnimated(false);
  settle();
  ASSERT_EQ(topScreen(), chat.get());
  const std::string mention = "@" + name("1002") + " ";
  EXPECT_EQ(chat->messageTextField()->text(), mention);
  leave();
  EXPECT_EQ(draftOf(kPeopleForwardGroup), mention);
}

TEST_F(HistoryPeople, LeavingWithoutAPressWritesNothingAndCreatesNoChat) {
  // A person never written to: his history shows, and leaving it does not
  // make a chat for him.
  const std::string person = "1010";
  ASSERT_FALSE(OrvixDAO::getDatabase()->searchConversationBy(person));
  openAt(store("旧消息", person, 1010), person, 0);
  leave();
  EXPECT_FALSE(OrvixDAO::getDatabase()->searchConversationBy(person));
  EXPECT_EQ(draftOf(person), "");
}

class HistoryForwardToNewChat : public HistoryPeople {
 protected:
  // Long press on the record's row, then "forward".
  ForwardingRecentViewController* forward(int32_t msgId) {
    auto cell = cellOf(msgId);
    if (!cell || !longPress(*cell)) return nullptr;
    choose("forward");
    auto* nav = dynamic_cast<NavigationController*>(history->presentedViewController());
    return nav ? dynamic_cast<ForwardingRecentViewController*>(nav->viewControllers().front().get()) : nullptr;
  }

  // On the forwarding picker: "新建聊天", then the person in the member
  // picker, then the confirmation.
  void chooseNewChatWith(ForwardingRecentViewController& picker, const std::vector<std::string>& path) {
    ASSERT_TRUE(tapRow(*picker.personTable(), IndexPath{0, 0}));
    settle();
    auto* members = dynamic_cast<NewChooseMemberViewController*>(picker.navigationController()->topViewController());
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->typeTag(), 7);
    EXPECT_TRUE(members->isComeFromChatHistory);
    for (const std::string& entry : path) {
      const auto& items = members->itemArray();
      int row = -1;
      for (size_t i = 0; i < items.size(); ++i) {
        if (org::entryName(items[i]) == entry) row = static_cast<int>(i);
      }
      ASSERT_GE(row, 0) << entry;
      members->organizationalTable().scrollToRowAtIndexPath(IndexPath{0, row}, TableViewScrollPosition::Middle, false);
      ASSERT_TRUE(tapRow(members->organizationalTable(), IndexPath{0, row}));
      settle();
    }
    members->addButtonPressed();
    settle();
  }

  // The member picker's question "send to ...?" (for a new group, once the
  // server made it), answered yes; its message.
  std::string confirmTarget() {
    std::shared_ptr<AlertView> alert;
    EXPECT_TRUE(pumpUntil([&] { return (alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel())) != nullptr; }));
    if (!alert) return "";
    const std::string message = alert->message;
    alert->tapButtonAtIndex(1);
    settle();
    return message;
  }

  nlohmann::json sentText(const std::string& text) const {
    for (const auto& r : received(cmd::kSendMsg)) {
      if (r.fields.value("text", "") == text) return r.fields;
    }
    return nlohmann::json();
  }
};

TEST_F(HistoryForwardToNewChat, AForwardThroughTheMemberPickerReachesTheChosenPerson) {
  struct Case {
    const char* what;
    std::string shownConv;
    int32_t talkType;
    int32_t sender;
    bool ownConversation;
  };
  // First to a person never written to, then from that person's own
  // history back to him.
  const std::vector<Case> cases = {
      {"a group's record to a new person", kPeopleForwardGroup, 1, 1002, false},
      {"a person's record to himself", "1010", 0, 1010, true},
  };
  const std::string person = name("1010");
  ASSERT_FALSE(person.empty());
  ASSERT_FALSE(OrvixDAO::getDatabase()->searchConversationBy("1010"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    history->rollToEnd = false;
    const std::string body = std::string("经新建聊天转发 ") + c.what;
    const int32_t hit = store(body, c.shownConv, c.sender);
    openAt(hit, c.shownConv, c.talkType);
    if (HasFatalFailure()) return;
    const size_t shown = history->convRecordArray().size();
    auto* picker = forward(hit);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isComeFromChatHistory);
    chooseNewChatWith(*picker, {"演示科技有限公司", "财务部", person});
    if (HasFatalFailure()) return;
    EXPECT_EQ(confirmTarget(), person);
    // Both pickers are gone and the copy goes out from the history.
    EXPECT_EQ(history->presentedViewController(), nullptr);
    EXPECT_EQ(topScreen(), history.get());
    ASSERT_TRUE(pumpUntil([&] { return !sentText(body).is_null(); }));
    EXPECT_EQ(sentText(body).value("receiverId", 0u), 1010u);
    EXPECT_FALSE(history->sendForwardMsgFlag);
    EXPECT_EQ(history->rollToEnd, c.ownConversation);
    // The copy is stored in his chat, which now shows in the list; the
    // history still shows what it showed.
    ASSERT_TRUE(history->forwardRecord);
    EXPECT_EQ(history->forwardRecord->conv_id.get(), "1010");
    EXPECT_NE(history->forwardRecord->msgId.get(), hit);
    EXPECT_TRUE(OrvixDAO::getDatabase()->searchConversationBy("1010"));
    EXPECT_EQ(history->convRecordArray().size(), shown);
    for (const auto& r : history->convRecordArray()) EXPECT_EQ(r->conv_id.get(), c.shownConv);
    advance(std::chrono::seconds(1));  // the "sent" notice goes
    leave();
  }
}

TEST_F(HistoryForwardToNewChat, AForwardToTwoPeopleGoesToTheGroupTheServerMadeForThem) {
  conn::getConn()->maxGroupMember = 80;
  const std::string body = "转发给新群";
  const int32_t hit = store(body, kPeopleForwardGroup, 1002);
  openAt(hit, kPeopleForwardGroup, 1);
  if (HasFatalFailure()) return;
  auto* picker = forward(hit);
  ASSERT_NE(picker, nullptr);
  chooseNewChatWith(*picker, {"演示科技有限公司", "财务部", name("1010"), name("1011")});
  if (HasFatalFailure()) return;
  EXPECT_FALSE(confirmTarget().empty());
  ASSERT_TRUE(pumpUntil([&] { return !sentText(body).is_null(); }));
  ASSERT_TRUE(history->forwardRecord);
  const std::string group = history->forwardRecord->conv_id.get();
  EXPECT_EQ(sentText(body).value("groupId", ""), group);
  auto made = im().group(group);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->members.size(), 3u);
  EXPECT_FALSE(history->rollToEnd);
  EXPECT_EQ(history->presentedViewController(), nullptr);
  advance(std::chrono::seconds(1));
}

// While the history shows, presence changes of shown senders reach their
// records (in a group and a single chat, numbers as texts or numbers); a
// change of someone with no record shown, or a mass list, changes nothing.
// The screen also marks its conversation as the one being read.
TEST_F(HistoryPeople, PresenceChangesReachTheShownSendersWhileTheScreenShows) {
  const int32_t hit = store("状态变化", kPeopleForwardGroup, 1002);
  const int32_t other = store("另一条", kPeopleForwardGroup, 1006);
  openAt(hit, kPeopleForwardGroup, 1);
  if (HasFatalFailure()) return;
  if (auto c = conn::getConn()) {
    EXPECT_EQ(c->curConvId.get(), kPeopleForwardGroup);
  }
  auto recordOf = [this](int32_t id) -> std::shared_ptr<ConvRecord> {
    for (const auto& r : history->convRecordArray())
      if (r->msgId.get() == id) return r;
    return nullptr;
  };
  ASSERT_TRUE(recordOf(hit) && recordOf(other));
  auto post = [](nlohmann::json entries) {
    platform::NotificationCenter::defaultCenter().post("EMP_STATUS_CHANGE_NOTIFICATION", {},
                                                       {{"status_change_array", std::move(entries)}});
  };
  post(nlohmann::json::array({{{"emp_id", "1002"}, {"emp_status", "1"}, {"emp_login_type", "2"}}}));
  EXPECT_EQ(recordOf(hit)->empStatus.get(), 1);
  EXPECT_EQ(recordOf(hit)->empLoginType.get(), 2);
  post(nlohmann::json::array({{{"emp_id", 1006}, {"emp_status", 3}, {"emp_login_type", 1}}}));
  EXPECT_EQ(recordOf(other)->empStatus.get(), 3);
  // Malformed entries and unknown people are passed over.
  platform::NotificationCenter::defaultCenter().post("EMP_STATUS_CHANGE_NOTIFICATION", {}, {{"status_change_array", 5}});
  post(nlohmann::json::array({"x", {{"emp_id", "1999"}, {"emp_status", "0"}}}));
  EXPECT_EQ(recordOf(hit)->empStatus.get(), 1);
  // Once the screen is gone it hears nothing more.
  leave();
  post(nlohmann::json::array({{{"emp_id", "1002"}, {"emp_status", "0"}, {"emp_login_type", "0"}}}));
  EXPECT_EQ(recordOf(hit)->empStatus.get(), 1);
}

}  // namespace
