// The chat screen's gestures on people (the avatar's profile and mention,
// the receipt tips' read notice), the chats the portal launches with the
// messages it hands in, the conversation helper, the group-name bar and the
// background, against the test IM server with the demo organisation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Conv/chat/chat_row.h"
#include "Conv/chat/chat_text.h"
#include "Conv/lauch_chat_util.h"
#include "Conv/modify_group_name_view_controller.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/talk_session_util2.h"
#include "Conv/talk_session_view_controller.h"
#include "app/im_portal_screens.h"
#include "imserver/commands.h"
#include "imserver/message_codec.h"
#include "imserver/read_state_codec.h"
#include "org/current_user_info_view_controller.h"
#include "org/new_choose_member_view_controller.h"
#include "org/receipt_msg_read_stat_view_controller.h"
#include "org/user_info_view_controller.h"
#include "platform/atomic_file.h"
#include "platform/bundle.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "session/conn.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "support/chat_fixture.h"
#include "support/demo_groups.h"
#include "util/ui/KRVLoadingView.h"
#include "util/LanUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/PSBackButtonUtil.h"
#include "util/ui/UIAdapterUtil.h"

namespace {

using namespace platform::ui;
namespace cmd = imserver::cmd;

// Adds to the chat fixture the ways these tests reach a row, an avatar or a portal launch. The
// chat screen is one shared object that tests open, leave and open again, so state set on it for
// one opening is still there at the next unless it is reset.
class ChatExtras : public testsupport::ChatScreenFixture {
 protected:

  void openGroup(const std::string& convId, const std::string& title) {
    // A group with last_msg_id -1 is treated as existing on this device only, so a value left from
    // an earlier opening is replaced before the server's group is shown.
    chat->setLast_msg_id(0);
    openChat(1, convId, title, OrvixDAO::getDatabase()->getAllConvEmpBy(convId));
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(topScreen(), chat.get());
  }

  // The shown row of the record with the body (newest first), or nothing.
  TableViewCellPtr rowOf(const std::string& body) {
    // Searching from the end finds the newest record when two share a body. Table row 0 is not a
    // record, so record i stands at row i + 1. The scroll comes before the lookup because the cell
    // is wanted for a row that is on screen.
    const auto& records = chat->convRecordArray();
    for (int i = static_cast<int>(records.size()) - 1; i >= 0; --i) {
      if (records[i]->msg_body.get() != body) continue;
      chat->chatTableView()->scrollToRowAtIndexPath(IndexPath{0, i + 1}, TableViewScrollPosition::Bottom, false);
      settle();
      return chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, i + 1});
    }
    return nullptr;
  }

  // The pointer belongs to the cell, not to the caller. Tests fetch it again after anything that
  // may redraw the table instead of keeping it across steps.
  View* avatarOf(const std::string& body) {
    auto cell = rowOf(body);
    return cell ? cell->contentView().viewWithTag(conv::tags::kHead) : nullptr;
  }

  // The menu is a singleton and the keyboard belongs to the focused field, so either would
  // otherwise still be up for the next step or test.
  void dismissLeftovers() {
    if (MenuController::shared().isMenuVisible()) MenuController::shared().setMenuVisible(false, false);
    chat->messageTextField()->resignFirstResponder();
    settle();
  }

  // As the cases below use openType, 0 sends without showing a chat, while 1 and 2 open it. The
  // value true for select brings up the member picker, and from is the screen the chat is pushed
  // from; null makes the launch fail.
  bool launch(const std::vector<std::string>& accounts, const std::string& msg, int openType, bool select,
              ViewController* from) {
    app::ImPortalScreens screens;
    return screens.lauchChatWithUserAccountsAndMsgAndOpenTypeAndIsSelectAndVC(accounts, msg, openType, select, from);
  }

  ViewController* root() { return navigation().viewControllers().front().get(); }

  // A group "本地群" of the user and 1008 made on this device only.
  void makeLocalGroup(const std::string& convId) {
    auto db = OrvixDAO::getDatabase();
    conv::talkSessionUtil2::createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
        1, convId, "本地群", "1700000000",
        std::vector<std::shared_ptr<Emp>>{db->getEmployeeById(std::to_string(userId())), db->getEmployeeById("1008")},
        0);
  }

  // A finger down and up on the middle of the view, whatever takes it there.
  void fingerOn(View& view) {
    // The touch goes to the window at the view's middle, so hit testing decides who receives it.
    // That makes it usable on a view that ignores touches, where the touch lands on whatever lies
    // beneath.
    const Rect b = view.bounds();
    const Point p = view.convertPointToView(Point{b.width() / 2, b.height() / 2}, nullptr);
    window().touchDown(p);
    window().touchUp(p);
    settle();
  }

  static bool sentTipShows() {
    // The indicator is shared with other waits such as "please_wait", so showing is not enough:
    // the text has to be the one for a sent message.
    auto& indicator = KRVLoadingView::currentIndicator();
    return indicator.isShowing() && indicator.centerMsg() &&
           indicator.centerMsg()->text == StringUtil::getLocalizableString("sent");
  }
};

// Two members write first so that there are two avatars to press. The field's text shows the rule:
// each mention is "@name" and a space, a member already mentioned is not added again, and a new
// one goes at the end.
TEST_F(ChatExtras, AvatarLongPressInAGroupMentionsTheSenderOnce) {
  ASSERT_NE(pushMessageFrom(1002, "评审改到周五", testsupport::kDemoDevGroup), 0u);
  ASSERT_NE(pushMessageFrom(1006, "收到", testsupport::kDemoDevGroup), 0u);
  openGroup(testsupport::kDemoDevGroup, "研发讨论组");
  const std::string alice = OrvixDAO::getDatabase()->getEmployeeById("1002")->emp_name();
  const std::string other = OrvixDAO::getDatabase()->getEmployeeById("1006")->emp_name();

  // The row is looked up anew before each press, because scrolling and the keyboard can give the
  // table other cells.
  View* head = avatarOf("评审改到周五");
  ASSERT_NE(head, nullptr);
  ASSERT_TRUE(longPress(*head));
  EXPECT_EQ(chat->messageTextField()->text(), "@" + alice + " ");
  EXPECT_TRUE(chat->messageTextField()->isFirstResponder());
  // The press on the avatar is no press on the message: no copy menu.
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  // The same member again: the mention is there already.
  head = avatarOf("评审改到周五");
  ASSERT_TRUE(longPress(*head));
  EXPECT_EQ(chat->messageTextField()->text(), "@" + alice + " ");
  // Another member follows.
  head = avatarOf("收到");
  ASSERT_NE(head, nullptr);
  ASSERT_TRUE(longPress(*head));
  EXPECT_EQ(chat->messageTextField()->text(), "@" + alice + " @" + other + " ");
  dismissLeftovers();
}

// Covers the two presses that must leave the input empty: on the user's own avatar in a group, and
// on the other person's in a single chat, where a mention has no use.
TEST_F(ChatExtras, AvatarLongPressOnOneselfOrInASingleChatAddsNothing) {
  openGroup(testsupport::kDemoDevGroup, "研发讨论组");
  ASSERT_TRUE(typeAndSend("自己"));
  ASSERT_TRUE(pumpUntil([&] { return !sent().empty(); }));
  // Sending leaves the field focused; the keyboard is put away before the avatar is looked up and
  // pressed.
  chat->messageTextField()->resignFirstResponder();
  settle();
  View* own = avatarOf("自己");
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(longPress(*own));
  EXPECT_EQ(chat->messageTextField()->text(), "");
  dismissLeftovers();
  navigation().popToRootViewControllerAnimated(false);
  settle();

  // Without a group the message belongs to a single chat, whose conversation id is the sender's
  // id, here 1003.
  ASSERT_NE(pushMessageFrom(1003, "单聊消息"), 0u);
  openChat(0, "1003", "王波", {OrvixDAO::getDatabase()->getEmployeeById("1003")});
  View* head = avatarOf("单聊消息");
  ASSERT_NE(head, nullptr);
  ASSERT_TRUE(longPress(*head));
  EXPECT_EQ(chat->messageTextField()->text(), "");
  dismissLeftovers();
  // A tap still opens the sender's profile.
  head = avatarOf("单聊消息");
  ASSERT_TRUE(tap(*head));
  settle();
  auto* card = dynamic_cast<UserInfoViewController*>(topScreen());
  ASSERT_NE(card, nullptr);
}

// The own avatar leads to a different controller from a colleague's: the current user's profile,
// not UserInfoViewController.
TEST_F(ChatExtras, TappingOnesOwnAvatarOpensTheOwnProfile) {
  openGroup(testsupport::kDemoDevGroup, "研发讨论组");
  ASSERT_TRUE(typeAndSend("看我"));
  chat->messageTextField()->resignFirstResponder();
  settle();
  View* own = avatarOf("看我");
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(tap(*own));
  settle();
  EXPECT_NE(dynamic_cast<CurrentUserInfoViewController*>(topScreen()), nullptr);
}

// The acknowledgement of a read notice marks the shown records of that
// message only when it names a record of the open conversation.
TEST_F(ChatExtras, AReadNoticeAcknowledgementOfAnotherChatLeavesTheShownRecords) {
  // A receipt message is pushed with a network id chosen by the test, so that the acknowledgement
  // can later name it by origin_msg_id.
  imserver::MsgNotice n;
  n.senderId = 1004;
  n.receiverId = userId();
  n.time = static_cast<uint32_t>(clock->wallMillis() / 1000);
  // The three parts do not overlap: 1004 needs ten bits and so fills 37 to 46, and 91 stays below
  // bit 37. The uint64_t operands matter, since shifting a plain int that far is undefined.
  n.msgId = (uint64_t{3} << 61) | (uint64_t{1004} << 37) | 91;
  n.receiptFlag = 1;
  n.content = imserver::textContent("请确认收到");
  ASSERT_NE(im().pushMessageTo(userId(), n), 0u);
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getConvRecordCountBy("1004") > 0; }));
  // A real record in conversation 1005 supplies a local id that exists but does not belong to the
  // chat about to be opened.
  auto elsewhere = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
      {{{"conv_id", "1005"}, {"emp_id", "1005"}, {"msg_type", "0"}, {"msg_body", "别处"},
        {"msg_time", std::to_string(conn::getConn()->getCurrentTime())}, {"read_flag", "0"}, {"msg_flag", "1"},
        {"send_flag", "1"}}}));
  ASSERT_TRUE(elsewhere);
  openChat(0, "1004", "李芳", {OrvixDAO::getDatabase()->getEmployeeById("1004")});
  ASSERT_FALSE(chat->convRecordArray().empty());
  auto shown = chat->convRecordArray().back();
  ASSERT_EQ(shown->readNoticeFlag.get(), 0);
  // Bit 63 is clear, so the signed cast keeps the value and the text equals the stored
  // origin_msg_id.
  const std::string origin = std::to_string(static_cast<int64_t>(n.msgId));
  ASSERT_EQ(std::to_string(shown->origin_msg_id.get()), origin);
  // The store may hand msg_id back as text or as a number, so both forms are accepted here.
  const auto& other = (*elsewhere)["msg_id"];
  // The origin id is the shown message's but MSG_ID is the record in the other chat. A screen that
  // matched on the origin id alone would mark the shown record and fail the next check.
  session::postImNotification("CONVERSATION_NOTIFICATION", 38,
                              {{"MSG_ID", other.is_string() ? std::stoi(other.get<std::string>()) : other.get<int>()},
                               {"origin_msg_id", origin}});
  settle();
  EXPECT_EQ(shown->readNoticeFlag.get(), 0);
  // The same notice with the shown record's own id is the counter-check: it proves that the first
  // one was ignored for its MSG_ID and not for some other reason.
  session::postImNotification("CONVERSATION_NOTIFICATION", 38, {{"MSG_ID", shown->msgId.get()}, {"origin_msg_id", origin}});
  settle();
  // Read from the array again, so the check also holds if the screen put a new object in the
  // record's place.
  EXPECT_EQ(chat->convRecordArray().back()->readNoticeFlag.get(), 1);
}

// Follows one read notice from the tap through the server's confirmation to the stored record,
// then touches the same spot again and expects the count of requests to stay at one.
TEST_F(ChatExtras, TheReceiptTipsOfAReceivedReceiptMessageSendItsReadNoticeOnce) {
  imserver::MsgNotice n;
  n.senderId = 1004;
  n.receiverId = userId();
  n.time = static_cast<uint32_t>(clock->wallMillis() / 1000);
  n.msgId = (uint64_t{3} << 61) | (uint64_t{1004} << 37) | 77;
  n.receiptFlag = 1;
  n.content = imserver::textContent("请确认已读");
  ASSERT_NE(im().pushMessageTo(userId(), n), 0u);
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getConvRecordCountBy("1004") > 0; }));
  openChat(0, "1004", "李芳", {OrvixDAO::getDatabase()->getEmployeeById("1004")});
  auto cell = rowOf("请确认已读");
  ASSERT_NE(cell, nullptr);
  View* tips = cell->contentView().viewWithTag(conv::tags::kReceiptBox);
  ASSERT_NE(tips, nullptr);
  ASSERT_FALSE(tips->hidden);
  // The tap only asks the server. The stored readNoticeFlag is waited for separately below,
  // because it is set after the answer and not at the tap.
  ASSERT_TRUE(tap(*tips));
  ASSERT_TRUE(pumpUntil([&] { return received(cmd::kMsgRead).size() == 1; }));
  // Once the server confirmed it the record keeps it.
  ASSERT_TRUE(pumpUntil([&] {
    auto stored =
        OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(chat->convRecordArray().back()->msgId.get()));
    return stored && stored->readNoticeFlag.get() == 1;
  }));
  // The acknowledged tips take no second tap: a finger there reaches the
  // row under them.
  ASSERT_TRUE(pumpUntil([&] {
    // Each turn fetches the cell again, since the confirmation redraws the row and an older
    // pointer could belong to a cell no longer shown.
    cell = rowOf("请确认已读");
    tips = cell ? cell->contentView().viewWithTag(conv::tags::kReceiptBox) : nullptr;
    return tips && !tips->userInteractionEnabled;
  }));
  // A raw finger is used because the tips no longer take touches; the touch has to fall through to
  // the row without causing a second request.
  if (!tips->hidden) fingerOn(*tips);
  settle();
  EXPECT_EQ(received(cmd::kMsgRead).size(), 1u);
}

// Who read an own receipt message opens from its tips in a group; in a
// single chat the tips (the one reader's state) take no tap.
TEST_F(ChatExtras, TheReceiptTipsOfAnOwnReceiptMessageOpenItsReadStatisticsInAGroupOnly) {
  struct Case {
    int talkType;
    std::string convId;
    bool opens;
  };
  // Kind 1 is a group and 0 a single chat. The message is alike in both, so the kind of chat alone
  // decides whether the statistics open.
  const Case cases[] = {{1, testsupport::kDemoDevGroup, true}, {0, "1004", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.convId);
    // The conversation comes with a message from a colleague.
    const bool group = c.talkType == 1;
    ASSERT_NE(pushMessageFrom(group ? 1002 : 1004, "在吗", group ? c.convId : ""), 0u);
    ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getConvRecordCountBy(c.convId) > 0; }));
    // The conversation id is part of the body, so the row found in the second round cannot be
    // mistaken for the first round's.
    const std::string body = "请大家确认" + c.convId;
    // Written straight to the store, so no sending is involved. An msg_flag of 0 with the user's
    // emp_id makes it an own message, and receipt_msg_flag 1 gives it the tips.
    auto stored = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
        {{{"conv_id", c.convId}, {"emp_id", std::to_string(userId())}, {"msg_type", "0"}, {"msg_body", body},
          {"msg_time", std::to_string(conn::getConn()->getCurrentTime())}, {"read_flag", "0"}, {"msg_flag", "0"},
          {"send_flag", "1"}, {"receipt_msg_flag", "1"}}}));
    ASSERT_TRUE(stored);
    if (group) {
      openGroup(c.convId, "研发讨论组");
    } else {
      openChat(0, c.convId, "李芳", {OrvixDAO::getDatabase()->getEmployeeById(c.convId)});
    }
    auto cell = rowOf(body);
    ASSERT_NE(cell, nullptr);
    View* tips = cell->contentView().viewWithTag(conv::tags::kReceiptBox);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->userInteractionEnabled, c.opens);
    // The finger is put down in both cases, also where the tips are disabled, so the single chat
    // shows that a real touch there opens nothing.
    fingerOn(*tips);
    auto* stat = dynamic_cast<ReceiptMsgReadStatViewController*>(topScreen());
    ASSERT_EQ(stat != nullptr, c.opens);
    if (stat) {
      // The statistics screen must be about this very record; dump() turns a numeric id into the
      // same text that a string id already has.
      const auto& id = (*stored)["msg_id"];
      EXPECT_EQ(std::to_string(stat->msgId()), id.is_string() ? id.get<std::string>() : id.dump());
    }
    // An own message sends no read notice.
    EXPECT_TRUE(received(cmd::kMsgRead).empty());
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
}

// Whether the receipt tips take a tap, by the record and the kind of chat.
TEST(ChatRowReceiptTips, TouchesFollowTheRecordAndTheKindOfChat) {
  // The first four fields are the input. chat is the answer expected for OwnAndReceived and
  // history the one for OwnOnly; nullopt stands for no answer either way, which is different from
  // false.
  struct Case {
    int32_t receipt, msgFlag, readNotice, talkType;
    std::optional<bool> chat, history;
  };
  // Read as rules: a received receipt message takes a tap only while unacknowledged (1,1,0) and
  // only under OwnAndReceived. An own one (1,0) takes it in a group, whatever its notice flag, and
  // not in a single chat. Kind 8 gives no answer, and without the receipt flag the answer is
  // false.
  const Case cases[] = {
      {1, 1, 0, 0, true, false},  {1, 1, 0, 1, true, false},  {1, 1, 1, 1, false, false},
      {1, 1, 1, 0, false, false}, {1, 0, 0, 1, true, true},   {1, 0, 0, 0, false, false},
      {1, 0, 1, 1, true, true},   {1, 0, 0, 8, std::nullopt, std::nullopt},
      {0, 0, 0, 1, false, false}, {0, 1, 0, 1, false, false}, {0, 1, 0, 0, false, false},
  };
  using conv::ReceiptTipsTaps;
  for (const Case& c : cases) {
    ConvRecord record;
    record.receiptMsgFlag = c.receipt;
    record.msg_flag = c.msgFlag;
    record.readNoticeFlag = c.readNotice;
    EXPECT_EQ(conv::receiptTipsTakeTouches(record, c.talkType, ReceiptTipsTaps::OwnAndReceived), c.chat)
        << c.receipt << c.msgFlag << c.readNotice << " kind " << c.talkType;
    EXPECT_EQ(conv::receiptTipsTakeTouches(record, c.talkType, ReceiptTipsTaps::OwnOnly), c.history)
        << c.receipt << c.msgFlag << c.readNotice << " kind " << c.talkType;
  }
}

// --- the chat launched for the portal ---

TEST_F(ChatExtras, ALaunchWithOneColleagueShowsTheChatAndSendsTheMessageWhenItOpens) {
  // The account name is resolved to the colleague's id, so "bob" opens conversation 1003 as a
  // single chat (talkType 0).
  ASSERT_TRUE(launch({"bob"}, "来自门户的消息", 1, false, root()));
  settle();
  ASSERT_EQ(topScreen(), chat.get());
  EXPECT_EQ(chat->convId(), "1003");
  EXPECT_EQ(chat->talkType(), 0);
  ASSERT_TRUE(pumpUntil([&] { return !sent().empty(); }));
  EXPECT_EQ(sent().back().value("text", ""), "来自门户的消息");
  EXPECT_EQ(sent().back().value("receiverId", 0u), 1003u);
  ASSERT_TRUE(pumpUntil([&] {
    // Three things have to hold together: the message is in the shown list, it is the last one,
    // and its stored copy has send_flag 1, set once the server has answered.
    return !chat->convRecordArray().empty() && chat->convRecordArray().back()->msg_body.get() == "来自门户的消息" &&
           OrvixDAO::getDatabase()
                   ->getConvRecordByMsgId(std::to_string(chat->convRecordArray().back()->msgId.get()))
                   ->send_flag.get() == 1;
  }));
  // Checked after the answer, so a message sent both by the launch and by the opening of the chat
  // would be counted here.
  EXPECT_EQ(sent().size(), 1u);
  // Back returns to the portal screen that asked.
  chat->backButtonPressed();
  settle();
  EXPECT_EQ(topScreen(), root());
}

// The same launch is made against a silent server and then an answering one. The "sent" tip must
// follow the answer and not the sending, so it is absent in the first half and appears in the
// second.
TEST_F(ChatExtras, ALaunchThatOpensNothingSendsAtOnceAndShowsSentOnlyOnTheAnswer) {
  im().silence(cmd::kSendMsg);
  ASSERT_TRUE(launch({"carol"}, "直接发送", 0, false, root()));
  settle();
  EXPECT_EQ(topScreen(), root());
  ASSERT_TRUE(pumpUntil([&] { return sent().size() == 1; }));
  EXPECT_EQ(sent().back().value("text", ""), "直接发送");
  settle();
  // The request has reached the server by now, which makes this the moment a tip shown too early
  // would be seen.
  EXPECT_FALSE(sentTipShows());
  // No answer: the stored message fails after the deadline, no tip.
  advance(std::chrono::seconds(conv::kSendAnswerWaitSeconds + 1));
  settle();
  // No chat is open to read the record from, so it is reached through the launch parameters that
  // the chat object keeps.
  auto parm = chat->lauchChatParm();
  ASSERT_TRUE(parm && parm->convRecord);
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(parm->convRecord->msgId.get()))->send_flag.get(),
            -1);
  EXPECT_FALSE(sentTipShows());

  im().silence(cmd::kSendMsg, false);
  ASSERT_TRUE(launch({"carol"}, "再发一次", 0, false, root()));
  // The count covers both launches: the unanswered message is still among those received, so the
  // second makes two.
  ASSERT_TRUE(pumpUntil([&] { return sent().size() == 2; }));
  ASSERT_TRUE(pumpUntil([&] { return sentTipShows(); }));
  advance(std::chrono::seconds(1));
  settle();
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
}

// Launching twice with the same people must lead to the same conversation: the first launch
// creates the group locally, the second finds it by its members.
TEST_F(ChatExtras, ALaunchWithTwoColleaguesMakesTheGroupOnceOnTheDevice) {
  ASSERT_TRUE(launch({"alice", "bob"}, "", 2, false, root()));
  settle();
  ASSERT_EQ(topScreen(), chat.get());
  const std::string convId = chat->convId();
  EXPECT_EQ(chat->talkType(), 1);
  // A last_msg_id of -1 marks a group the server does not know yet; with an empty message nothing
  // is sent that would create it there.
  EXPECT_EQ(chat->last_msg_id(), -1);
  auto db = OrvixDAO::getDatabase();
  // Three members for two accounts, as the user is added to the group.
  ASSERT_EQ(db->getAllConvEmpBy(convId).size(), 3u);
  auto conv = db->getConversationByConvId(convId);
  ASSERT_NE(conv, nullptr);
  // The default title depends on the order of the members, so the expected one is built with the
  // two colleagues first and the user last.
  EXPECT_EQ(conv->conv_title.get(), conv::talkSessionUtil2::getDefaultTitleAndConvEmpArray(
                                        1, {db->getEmployeeById("1002"), db->getEmployeeById("1003"),
                                            db->getEmployeeById(std::to_string(userId()))}));
  EXPECT_TRUE(sent().empty());
  navigation().popToRootViewControllerAnimated(false);
  settle();
  ASSERT_TRUE(launch({"alice", "bob"}, "", 2, false, root()));
  settle();
  EXPECT_EQ(chat->convId(), convId);
  EXPECT_EQ(chat->titleStr(), conv->conv_title.get());
}

// Each launch must return false, stay on the root screen, add no conversation and send nothing.
// The counts are compared after the whole table, so a change made by a single case is enough to
// fail.
TEST_F(ChatExtras, ALaunchIsRefusedWithoutChangingAnything) {
  struct Case {
    std::vector<std::string> accounts;
    std::string msg;
    int openType;
    bool select;
    bool withScreen;
  };
  const std::vector<Case> cases = {
      {{"alice", "demo"}, "x", 1, false, true},   // the user himself
      {{"nobody-here"}, "x", 1, false, true},     // not in the directory
      {{"nobody-here"}, "", 2, true, true},       // also with the picker
      {{"alice"}, "", 0, false, true},            // nothing to send, nothing to show
      {{}, "x", 1, false, true},                  // nobody, no picker
      {{"alice"}, "x", 1, false, false},          // no screen to open from
  };
  auto db = OrvixDAO::getDatabase();
  // Taken before the first case, since the demo data may already hold conversations and only the
  // difference matters.
  const size_t convs = db->getRecentConversation(0).size();
  for (const auto& c : cases) {
    EXPECT_FALSE(launch(c.accounts, c.msg, c.openType, c.select, c.withScreen ? root() : nullptr))
        << c.accounts.size() << " " << c.msg << " " << c.openType;
    settle();
    EXPECT_EQ(topScreen(), root());
  }
  EXPECT_EQ(db->getRecentConversation(0).size(), convs);
  EXPECT_TRUE(sent().empty());
}

// A message text long enough to need a file cannot be saved, so the launch fails halfway. The
// fields of the shared chat object must then hold what they held before, or the next opening would
// use a half-prepared launch.
TEST_F(ChatExtras, ALaunchWhoseMessageCannotBeStoredLeavesTheChatAsItWas) {
  // The long message's file cannot be written: the disk is full (until the
  // test ends, however it ends).
  struct FullDisk {
    explicit FullDisk(const std::filesystem::path& folder) { platform::failAtomicWritesIn(folder); }
    ~FullDisk() { platform::failAtomicWritesIn({}); }
  } fullDisk(StringUtil::newRcvFilePath());
  // Snapshot of the state a launch replaces. The launch parameters are compared as pointers below,
  // so even an equal but new object counts as a change.
  const int32_t fromType = chat->fromType();
  const auto parm = chat->lauchChatParm();
  const auto emps = chat->convEmps();
  const int32_t lastMsgId = chat->last_msg_id();
  // 2000 letters are far above the 780 units a plain text may have, so the message has to go to a
  // file, and that write is made to fail.
  EXPECT_FALSE(launch({"bob"}, std::string(2000, 'x'), 1, false, root()));
  settle();
  EXPECT_EQ(topScreen(), root());
  EXPECT_EQ(chat->fromType(), fromType);
  EXPECT_EQ(chat->lauchChatParm(), parm);
  EXPECT_EQ(chat->convEmps(), emps);
  EXPECT_EQ(chat->last_msg_id(), lastMsgId);
  EXPECT_TRUE(sent().empty());
}

// With no accounts and select set, the launch succeeds by showing the picker; the same empty list
// without it is refused in the table above.
TEST_F(ChatExtras, ALaunchWithThePickerOpensItInItsPortalMode) {
  ASSERT_TRUE(launch({}, "", 2, true, root()));
  settle();
  auto* picker = dynamic_cast<NewChooseMemberViewController*>(topScreen());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->typeTag(), 8);
}

TEST_F(ChatExtras, APortalTextOverItsLengthLimitIsStoredAsALongMessage) {
  struct Case {
    std::string text;
    int type;
  };
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // The limit is 780 units, a letter counting 1 and an ideograph 2. So 390 ideographs still fit,
  // 391 make 782, and 389 with "ab" make exactly 780 while "abc" makes 781. Type 0 is a plain text
  // and 7 a long message.
  const std::vector<Case> cases = {
      {std::string(780, 'a'), 0},
      {std::string(781, 'a'), 7},
      {repeat("中", 390), 0},
      {repeat("中", 391), 7},
      {repeat("中", 389) + "ab", 0},
      {repeat("中", 389) + "abc", 7},
      {repeat("日本", 195) + "。", 7},
      {std::string(16000, 'z'), 7},
  };
  // The records below name conversation 1005, so it is created before anything is stored in it.
  conv::talkSessionUtil2::getTalkSessionUtil().createSingleConversationAndTitle("1005", "1005");
  for (const auto& c : cases) {
    auto parm = std::make_shared<LaunchChatParm>();
    parm->openType = 2;
    auto record = std::make_shared<ConvRecord>();
    record->conv_id = "1005";
    record->conv_type = 0;
    record->msg_type = 0;
    record->msg_body = c.text;
    parm->convRecord = record;
    // The parameters are handed to the chat object directly and the saving step is called by
    // itself, without a launch or an open screen.
    chat->setLauchChatParm(parm);
    ASSERT_TRUE(chat->saveMsgFromTormi()) << c.text.size();
    auto stored = parm->convRecord;
    // Saving puts the stored record in place of the one handed in, so the checks have to read it
    // back from the parameters.
    ASSERT_NE(stored, record);
    EXPECT_EQ(stored->msg_type.get(), c.type) << c.text.size();
    if (c.type == 0) {
      EXPECT_EQ(stored->msg_body.get(), c.text);
      continue;
    }
    // The file holds the text kept, and the size is its bytes.
    const std::string kept = conv::cutToUnits(c.text, 15000);
    // For a long message msg_body is the file's base name and not the text. Binary mode keeps the
    // bytes as written for the comparison.
    std::ifstream in(std::filesystem::path(StringUtil::newRcvFilePath()) / (stored->msg_body.get() + ".txt"),
                     std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file, kept);
    // Bytes, not units: 391 ideographs are 782 units but 1173 bytes in UTF-8.
    EXPECT_EQ(stored->file_size.get(), std::to_string(kept.size()));
    // The first 16 units of the text serve as file_name, which for ideographs means eight
    // characters.
    EXPECT_EQ(stored->file_name.get(), conv::cutToUnits(kept, 16));
    EXPECT_EQ(stored->send_flag.get(), 2);
  }
}

// With two colleagues and openType 0 the text cannot go out until the server has the group. The
// test follows that order: the creation request, then the message addressed to the new group, then
// the "sent" tip.
TEST_F(ChatExtras, APortalTextForANewGroupIsStoredAndSentOnceTheGroupExists) {
  ASSERT_TRUE(launch({"alice", "carol"}, "新群第一条", 0, false, root()));
  settle();
  EXPECT_EQ(topScreen(), root());
  // Nothing stored before the server made the group.
  ASSERT_TRUE(pumpUntil([&] { return !received(cmd::kCreateGroup).empty(); }));
  ASSERT_TRUE(pumpUntil([&] { return sent().size() == 1; }));
  EXPECT_EQ(sent().back().value("text", ""), "新群第一条");
  // The chat object carries the new group's id although no chat is shown.
  EXPECT_EQ(sent().back().value("groupId", ""), chat->convId());
  // It goes a second after the server's time, after the group's opening.
  const int64_t created = received(cmd::kCreateGroup).back().fields.value("time", int64_t{0});
  const int64_t sentAt = sent().back().value("time", int64_t{0});
  // Strictly later, so that the message sorts behind the records that belong to the group's
  // creation.
  EXPECT_GT(sentAt, created);
  bool stored = false;
  for (const auto& r : OrvixDAO::getDatabase()->getConvRecordsBeforeAndLimit(chat->convId(), std::nullopt, 20)) {
    if (r->msg_body.get() != "新群第一条") continue;
    stored = true;
    // The stored time must equal the time sent, or the message would stand at a different place
    // here than for the other members.
    EXPECT_EQ(r->msg_time.get(), std::to_string(sentAt));
  }
  EXPECT_TRUE(stored);
  ASSERT_TRUE(pumpUntil([&] { return sentTipShows(); }));
  advance(std::chrono::seconds(1));
  settle();
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordCountBy(chat->convId()) >= 1, true);
}

// --- the conversation helper ---

TEST_F(ChatExtras, NewConversationIdsCountRoundAndPadTheUserId) {
  // A new id is the time as given, eight digits of the user id and one counting digit: 10 + 8 + 1
  // = 19 characters for the time used here.
  const std::string own = conn::getConn()->userId.get();
  // The min keeps the subtraction from wrapping around for an id longer than eight digits, size_t
  // being unsigned.
  const std::string padded = std::string(8 - std::min<size_t>(8, own.size()), '0') + own;
  std::string first = conv::talkSessionUtil2::getNewConvIdByNowTime("1700000000");
  ASSERT_EQ(first.size(), 19u);
  EXPECT_EQ(first.substr(10, 8), padded.substr(padded.size() - 8));
  int digit = first.back() - '0';
  // Ten further ids run once round the last digit. Starting from 7 they end in 8, 9, 0 and so on
  // to 7 again, so calls in the same second still differ until the tenth.
  for (int i = 1; i <= 10; ++i) {
    const std::string id = conv::talkSessionUtil2::getNewConvIdByNowTime("1700000000");
    EXPECT_EQ(id.back() - '0', (digit + i) % 10);
  }
  // Nine digits lose the first one: the last eight are kept. The time is a single character here,
  // so the user part starts at index 1.
  conn::getConn()->userId = "123456789";
  EXPECT_EQ(conv::talkSessionUtil2::getNewConvIdByNowTime("1").substr(1, 8), "23456789");
  // The connection object is shared, so the real user id goes back before the test ends.
  conn::getConn()->userId = own;
}

// Checks the names the helper makes up by itself: the default titles by kind and number of
// members, and the short text that stands for a record, by its type.
TEST_F(ChatExtras, DefaultTitlesAndShortTexts) {
  auto db = OrvixDAO::getDatabase();
  auto a = db->getEmployeeById("1002"), b = db->getEmployeeById("1003"), c = db->getEmployeeById("1004"),
       d = db->getEmployeeById("1005");
  using U = conv::talkSessionUtil2;
  // Of four members the first three are named, the last of them first: c, b, a. Two members, or a
  // chat that is not a group, get the fixed title instead.
  EXPECT_EQ(U::getDefaultTitleAndConvEmpArray(1, {a, b, c, d}),
            c->emp_name() + "," + b->emp_name() + "," + a->emp_name());
  EXPECT_EQ(U::getDefaultTitleAndConvEmpArray(1, {a, b}), "会话");
  EXPECT_EQ(U::getDefaultTitleAndConvEmpArray(0, {a, b, c}), "会话");
  // A mass conversation's name follows the device's language, not the one
  // chosen in the IM.
  const std::string device = platform::Bundle::main().preferredLanguage();
  const std::string chosen = LanUtil::userLanguage();
  // The two settings are made to disagree, Chinese on the device and English in the IM, so the
  // title shows which one it follows.
  platform::Bundle::main().setPreferredLanguage("zh-Hans");
  LanUtil::setUserlanguage("en");
  EXPECT_EQ(U::getDefaultTitleAndConvEmpArray(7, {a}),
            platform::Bundle::main().localizedString("mass_send_msg", "Localizable", "zh-Hans"));
  EXPECT_NE(U::getDefaultTitleAndConvEmpArray(7, {a}), StringUtil::getLocalizableString("mass_send_msg"));
  platform::Bundle::main().setPreferredLanguage(device);
  // An empty choice is not written back; zh-Hans takes its place.
  LanUtil::setUserlanguage(chosen.empty() ? "zh-Hans" : chosen);

  ConvRecord text;
  text.msg_type = 0;
  // Seventeen characters, of which the title keeps fifteen. A picture has no text and gets a fixed
  // label, and a file gives its name.
  text.msg_body = "0123456789abcdefg";
  EXPECT_EQ(U::getTalkSessionUtil().getTitleStrByConvRecord(text), "0123456789abcde");
  ConvRecord picture;
  picture.msg_type = 1;
  EXPECT_EQ(U::getTalkSessionUtil().getTitleStrByConvRecord(picture), StringUtil::getLocalizableString("msg_type_pic"));
  ConvRecord file;
  file.msg_type = 4;
  file.file_name = "季度报告.pdf";
  EXPECT_EQ(U::getTalkSessionUtil().getTitleStrByConvRecord(file), "季度报告.pdf");
}

// Creating a group locally stores its members and one notice record of type 8. The notice names
// those invited, so a group holding only the user gets none.
TEST_F(ChatExtras, AGroupMadeOnTheDeviceNamesTheInvitedMembersInItsNotice) {
  auto db = OrvixDAO::getDatabase();
  auto me = db->getEmployeeById(std::to_string(userId()));
  auto x = db->getEmployeeById("1008");
  makeLocalGroup("g-local-1");
  auto conv = db->getConversationByConvId("g-local-1");
  ASSERT_NE(conv, nullptr);
  EXPECT_EQ(conv->last_msg_id.get(), -1);
  EXPECT_EQ(db->getAllConvEmpBy("g-local-1").size(), 2u);
  auto records = db->getConvRecordsBeforeAndLimit("g-local-1", std::nullopt, 10);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->msg_type.get(), 8);
  EXPECT_NE(records[0]->msg_body.get().find(x->getEmpName()), std::string::npos);
  // There is one invited member, so no comma may follow the name.
  EXPECT_EQ(records[0]->msg_body.get().find(x->getEmpName() + ","), std::string::npos);

  // Only the user: members, no notice.
  conv::talkSessionUtil2::createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
      1, "g-local-2", "只有我", "1700000000", std::vector<std::shared_ptr<Emp>>{me}, 0);
  EXPECT_EQ(db->getAllConvEmpBy("g-local-2").size(), 1u);
  EXPECT_TRUE(db->getConvRecordsBeforeAndLimit("g-local-2", std::nullopt, 10).empty());
}

// The lists let a record read anew from the store take over a running transfer, found by message
// id. The test goes through adding, taking over and removing, with one id in both the download and
// the upload list.
TEST_F(ChatExtras, TransferListsKeepOneEntryPerMessage) {
  auto& util = conv::talkSessionUtil2::getTalkSessionUtil();
  auto running = std::make_shared<ConvRecord>();
  running->msgId = 9001;
  running->msg_type = 4;
  running->isDownLoading = true;
  running->send_flag = 2;
  // Plain integers stand in for the requests: only the pointers are compared, to show that the
  // record read anew shares the running request.
  running->downloadRequest = std::make_shared<int>(1);
  running->uploadRequest = std::make_shared<int>(2);
  util.addRecordToDownloadList(running);
  // Added a second time on purpose: the single removal further down has to clear it, which works
  // only if one entry was kept.
  util.addRecordToDownloadList(running);
  util.addRecordToUploadList(running);
  util.removeRecordFromDownloadList(12345);  // not listed: nothing changes
  EXPECT_TRUE(util.isRecordInDownloadList(*running));

  ConvRecord loaded;  // the same message, read anew
  loaded.msgId = 9001;
  loaded.msg_type = 4;
  // The download step brings isDownLoading and the request; the upload step brings send_flag 2,
  // the sign of a transfer under way.
  util.setDownloadPropertyOfRecord(loaded);
  util.setUploadPropertyOfRecord(loaded);
  EXPECT_TRUE(loaded.isDownLoading.get());
  EXPECT_EQ(loaded.downloadRequest.get(), running->downloadRequest.get());
  EXPECT_EQ(loaded.send_flag.get(), 2);

  ConvRecord picture;  // an upload is taken over by files only
  picture.msgId = 9001;
  picture.msg_type = 1;
  // The id is in the upload list, so an unchanged 0 shows that the message type, not a failed
  // lookup, kept the state from being taken over.
  picture.send_flag = 0;
  util.setUploadPropertyOfRecord(picture);
  EXPECT_EQ(picture.send_flag.get(), 0);

  util.removeRecordFromDownloadList(9001);
  util.removeRecordFromUploadList(9001);
  EXPECT_FALSE(util.isRecordInDownloadList(*running));
  EXPECT_FALSE(util.isRecordInUploadList(*running));
  // Removal also drops the request held by the record itself, so a finished transfer is not kept
  // alive through it.
  EXPECT_EQ(running->downloadRequest.get(), nullptr);
}

// --- the group-name bar and the background ---

TEST_F(ChatExtras, TheGroupNameBarShowsOnTheFirstVisitOfANewGroupOnly) {
  // The saved flag is what makes the group count as new; without it the bar stays hidden, as the
  // second visit shows.
  UserDefaults::saveModifyGroupNameFlag(testsupport::kDemoDevGroup);
  openGroup(testsupport::kDemoDevGroup, "研发讨论组");
  ASSERT_FALSE(chat->modifyGroupNameButton()->hidden);
  ASSERT_TRUE(tap(*chat->modifyGroupNameButton()));
  settle();
  auto* rename = dynamic_cast<modifyGroupNameViewController*>(topScreen());
  ASSERT_NE(rename, nullptr);
  EXPECT_EQ(rename->convId, testsupport::kDemoDevGroup);
  EXPECT_EQ(rename->oldGroupName, "研发讨论组");
  // Leaving the rename screen without saving does not end the first visit. The flag is checked
  // only after the chat itself has been left.
  rename->backButtonPressed();
  settle();
  ASSERT_EQ(topScreen(), chat.get());
  chat->backButtonPressed();
  settle();
  EXPECT_FALSE(UserDefaults::isGroupNameModify(testsupport::kDemoDevGroup));
  openGroup(testsupport::kDemoDevGroup, "研发讨论组");
  EXPECT_TRUE(chat->modifyGroupNameButton()->hidden);
  navigation().popToRootViewControllerAnimated(false);
  settle();

  // Never in a single chat.
  UserDefaults::saveModifyGroupNameFlag("1003");
  openChat(0, "1003", "王波");
  EXPECT_TRUE(chat->modifyGroupNameButton()->hidden);
  // Removed by hand, as saved defaults outlast the test.
  UserDefaults::removeModifyGroupNameFlag("1003");
}

// The chat shows the conversation's own background before the common one,
// and the built-in picture when neither was chosen: told apart by what the
// background view draws.
TEST_F(ChatExtras, TheConversationsOwnBackgroundComesFirst) {
  const std::filesystem::path folder = StringUtil::newChatBackgroudPath();
  std::filesystem::create_directories(folder);
  // A conversation's own picture is named after its id, the common one ChatBackground.jpg, both in
  // the same folder.
  const std::string own = std::string(testsupport::kDemoDevGroup) + ".jpg";
  // The stream closes when the lambda returns, so the file is complete before the chat opens. The
  // ASSERT inside leaves only the lambda.
  auto write = [&](const std::string& name, Color color) {
    auto image = Image::filled(color, Size{4, 4});
    ASSERT_TRUE(image);
    std::ofstream out(folder / name, std::ios::binary);
    const std::string bytes = image->jpegData(0.9).value_or("");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  // One pixel is enough to tell the pictures apart, since those written here are of a single
  // colour.
  auto middle = [](const ImagePtr& image) { return image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() / 2); };
  const auto builtIn = Image::bundleImageNamed("ChatBackground_2.jpg");
  ASSERT_TRUE(builtIn);
  const Color blue = Color::rgb255(0, 0, 255), red = Color::rgb255(255, 0, 0);
  struct Case {
    const char* name;
    bool common;
    bool own;
    Color expected;
  } cases[] = {{"none chosen", false, false, middle(builtIn)},
               {"the common one", true, false, blue},
               {"both", true, true, red},
               {"its own only", false, true, red}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files go first, so a round does not see a picture left by the one before or by an
    // earlier run.
    std::filesystem::remove(folder / "ChatBackground.jpg");
    std::filesystem::remove(folder / own);
    if (c.common) write("ChatBackground.jpg", blue);
    if (c.own) write(own, red);
    openGroup(testsupport::kDemoDevGroup, "研发讨论组");
    const auto shown = chat->chatBackgroudView()->image;
    ASSERT_NE(shown, nullptr);
    const Color got = middle(shown);
    // JPEG is lossy, so a pure red or blue may come back slightly off; 0.1 per channel allows for
    // that and still separates the colours.
    EXPECT_NEAR(got.red, c.expected.red, 0.1);
    EXPECT_NEAR(got.green, c.expected.green, 0.1);
    EXPECT_NEAR(got.blue, c.expected.blue, 0.1);
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
  std::filesystem::remove(folder / own);
  std::filesystem::remove(folder / "ChatBackground.jpg");
}

// --- a search hit, a group opened by its members, the voice toggle ---

TEST_F(ChatExtras, ASearchHitOpensAtItsRowWithTheTenBeforeIt) {
  struct Case {
    int records;
    int hit;  // 1-based, oldest first
    size_t shown;
    size_t waiting;
  };
  // The list starts ten records before the hit, or at the first, and up to 20 are shown at once.
  // With 40 records and hit 15 it starts at h5, which leaves 36: 20 shown and 16 waiting. With 12
  // and hit 12 it starts at h2, so 11 are shown.
  const std::vector<Case> cases = {{15, 5, 15, 0}, {30, 3, 20, 10}, {40, 15, 20, 16}, {12, 12, 11, 0}};
  auto db = OrvixDAO::getDatabase();
  // Each case gets a conversation of its own, from 1009 on, so records of one do not count in the
  // next.
  int emp = 1009;
  for (const auto& c : cases) {
    const std::string convId = std::to_string(emp++);
    db->addConversation(nlohmann::json::array({{{"conv_id", convId}, {"conv_type", "0"}, {"conv_title", convId},
                                                {"recv_flag", "0"}, {"create_emp_id", std::to_string(userId())},
                                                {"create_time", "0"}}}));
    // Records stand one minute apart and the last falls on the current time, so their order by
    // time is the order of their numbers.
    const int32_t start = conn::getConn()->getCurrentTime() - c.records * 60;
    int32_t hitId = 0;
    for (int i = 1; i <= c.records; ++i) {
      auto answer = db->addConvRecord(nlohmann::json::array({{{"conv_id", convId}, {"emp_id", convId},
                                                              {"msg_type", "0"}, {"msg_body", "h" + std::to_string(i)},
                                                              {"msg_time", std::to_string(start + i * 60)},
                                                              {"msg_flag", "1"}, {"send_flag", "1"},
                                                              {"read_flag", "0"}}}));
      ASSERT_TRUE(answer);
      if (i == c.hit) hitId = std::atoi((*answer)["msg_id"].is_string() ? (*answer)["msg_id"].get<std::string>().c_str()
                                                                        : (*answer)["msg_id"].dump().c_str());
    }
    auto conv = std::make_shared<Conversation>();
    conv->conv_id = convId;
    // The hit is passed as the conversation's last_record, which for a search is the found message
    // and not the newest one.
    conv->last_record = db->getConvRecordByMsgId(std::to_string(hitId));
    chat->fromConv = conv;
    // Together with fromConv this makes the chat open at the hit; both are set before openChat,
    // which loads the records.
    chat->setFromType(5);
    openChat(0, convId, convId);
    const auto& shown = chat->convRecordArray();
    ASSERT_EQ(shown.size(), c.shown) << c.records << "/" << c.hit;
    EXPECT_EQ(chat->unloadQueryResultArray().size(), c.waiting);
    // Fewer than ten when the hit is near the start: hit 3 has only two before it, so the list
    // begins at h1.
    const int before = std::min(c.hit - 1, 10);
    EXPECT_EQ(shown.front()->msg_body.get(), "h" + std::to_string(c.hit - before));
    // The hit's row is in view.
    auto cell = chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, before + 1});
    EXPECT_NE(cell, nullptr);
    if (c.waiting > 0) {
      // Scrolling to the end brings the rest.
      for (int i = 0; i < 40 && !chat->unloadQueryResultArray().empty(); ++i) drag(*chat->chatTableView(), 0, -300);
      settle();
      EXPECT_TRUE(chat->unloadQueryResultArray().empty());
      EXPECT_EQ(chat->convRecordArray().back()->msg_body.get(), "h" + std::to_string(c.records));
    }
    // The chat object is reused, so the next opening would otherwise be treated as a search hit
    // too.
    chat->setFromType(0);
    chat->fromConv.reset();
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
}

// The chat is opened with members but no id or title. The first visit has to create the
// conversation and the second has to find it again by the same members.
TEST_F(ChatExtras, AGroupOpenedByItsMembersIsFoundOrMadeOnTheDevice) {
  auto db = OrvixDAO::getDatabase();
  std::vector<std::shared_ptr<Emp>> members = {db->getEmployeeById("1011"), db->getEmployeeById("1012"),
                                               db->getEmployeeById(std::to_string(userId()))};
  for (int visit = 0; visit < 2; ++visit) {
    openChat(1, "", "", members);
    ASSERT_FALSE(chat->convId().empty());
    EXPECT_EQ(chat->last_msg_id(), -1);
    EXPECT_EQ(db->getAllConvEmpBy(chat->convId()).size(), 3u);
    // Static, because it is declared inside the loop body and must keep the first visit's id for
    // the second.
    static std::string first;
    if (visit == 0) first = chat->convId();
    EXPECT_EQ(chat->convId(), first);
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(ChatExtras, TheInputStandsRightOfTheVoiceToggle) {
  openChat(0, "1003", "王波");
  ASSERT_FALSE(chat->talkButton()->hidden);
  // The views may lie in different parents, so their bounds are converted to window coordinates
  // before they are compared.
  const Rect toggle = chat->talkButton()->convertRectToView(chat->talkButton()->bounds(), nullptr);
  const Rect field = chat->messageTextField()->convertRectToView(chat->messageTextField()->bounds(), nullptr);
  EXPECT_GE(field.minX(), toggle.maxX());
  EXPECT_LE(field.maxX(), chat->iconButton()->convertRectToView(chat->iconButton()->bounds(), nullptr).minX());
  // Both can be touched.
  ASSERT_TRUE(tap(*chat->messageTextField()));
  chat->messageTextField()->resignFirstResponder();
  settle();
}

// A group that exists only here is renamed on the device; the chat's title
// shows the new name once the chat is back.
TEST_F(ChatExtras, ALocalGroupRenamedFromTheChatsBarShowsItsNewTitle) {
  auto db = OrvixDAO::getDatabase();
  makeLocalGroup("g-local-rn");
  UserDefaults::saveModifyGroupNameFlag("g-local-rn");
  // Marks the group as unknown to the server before the chat opens, so the rename that follows is
  // done on the device without a request.
  chat->setLast_msg_id(-1);
  openChat(1, "g-local-rn", "本地群", db->getAllConvEmpBy("g-local-rn"));
  ASSERT_EQ(topScreen(), chat.get());
  ASSERT_FALSE(chat->modifyGroupNameButton()->hidden);
  ASSERT_TRUE(tap(*chat->modifyGroupNameButton()));
  settle();
  auto* rename = dynamic_cast<modifyGroupNameViewController*>(topScreen());
  ASSERT_NE(rename, nullptr);
  // The field starts with the old name; emptied first, it ends up holding just the typed text.
  rename->inputField()->setText("");
  ASSERT_TRUE(rename->inputField()->isFirstResponder() || tap(*rename->inputField()));
  ASSERT_TRUE(type("周末聚餐"));
  rename->addButtonPressed();  // "save"
  settle();
  ASSERT_EQ(topScreen(), chat.get());
  // Only the name is looked for, so other text in the title does not matter. The second check
  // makes sure the old name is gone and not merely joined by the new one.
  EXPECT_NE(chat->title().find("周末聚餐"), std::string::npos) << chat->title();
  EXPECT_EQ(chat->title().find("本地群"), std::string::npos) << chat->title();
  chat->messageTextField()->resignFirstResponder();
  settle();
}

// The group exists only on the device, so its first message makes the server create it. The server
// stays silent, which leaves the message held back and the wait to be ended by the time-out alone.
TEST_F(ChatExtras, ANewGroupsFirstMessageWaitsForTheGroupAndASilentServerEndsTheWait) {
  ASSERT_TRUE(launch({"zhaomin", "sunli"}, "", 2, false, root()));
  settle();
  ASSERT_EQ(topScreen(), chat.get());
  ASSERT_EQ(chat->last_msg_id(), -1);
  // Silenced only after the launch and before the text is sent, because the sending is what asks
  // for the group.
  im().silence(cmd::kCreateGroup);
  ASSERT_TRUE(typeAndSend("大家好"));
  ASSERT_TRUE(pumpUntil([&] { return !received(cmd::kCreateGroup).empty(); }));
  auto& indicator = KRVLoadingView::currentIndicator();
  settle();
  EXPECT_TRUE(indicator.isShowing());
  ASSERT_TRUE(indicator.centerMsg());
  EXPECT_EQ(indicator.centerMsg()->text, StringUtil::getLocalizableString("please_wait"));
  // The creation's deadline ends the wait; nothing was sent.
  ASSERT_TRUE(pumpUntil([&] {
    // The clock moves on with every poll, so the test does not need to know how long the creation
    // may take.
    advance(std::chrono::seconds(5));
    return !indicator.isShowing();
  }));
  EXPECT_TRUE(sent().empty());
  auto alert = ModalPanel::frontPanel();
  ASSERT_NE(alert, nullptr);
  EXPECT_NE(screenText().find(StringUtil::getLocalizableString("group_creat_group_timeout")), std::string::npos);
  // The alert is modal and would stay in front of later steps, so it is closed before the keyboard
  // is put away.
  alert->tapButtonAtIndex(0);
  chat->messageTextField()->resignFirstResponder();
  settle();
}

// The reader is matched to the stored message by its network id: the record carries it as
// origin_msg_id and the pushed notice names the same number.
TEST_F(ChatExtras, APeersReadNoticeShowsOnTheOwnReceiptMessage) {
  auto db = OrvixDAO::getDatabase();
  conv::talkSessionUtil2::getTalkSessionUtil().createSingleConversationAndTitle("1006", "陈杰");
  // The user's id takes the place between the high bits and the serial 4242, all in 64-bit
  // arithmetic, since the shifts go beyond an int.
  const uint64_t network = (uint64_t{1} << 61) | (uint64_t{userId()} << 37) | 4242;
  auto answer = db->addConvRecord(nlohmann::json::array(
      {{{"conv_id", "1006"}, {"emp_id", std::to_string(userId())}, {"msg_type", "0"}, {"msg_body", "请回执"},
        {"msg_time", std::to_string(conn::getConn()->getCurrentTime())}, {"msg_flag", "0"}, {"send_flag", "1"},
        {"read_flag", "0"}, {"receipt_msg_flag", "1"}, {"origin_msg_id", std::to_string(network)}}}));
  ASSERT_TRUE(answer);
  openChat(0, "1006", "陈杰", {db->getEmployeeById("1006")});
  // Looks the row up on every call, so that it reads the text now shown and not that of a cell
  // kept from before the notice.
  auto tipsText = [&]() -> std::string {
    auto cell = rowOf("请回执");
    auto* label = cell ? dynamic_cast<Label*>(cell->contentView().viewWithTag(conv::tags::kReceiptLabel)) : nullptr;
    return label ? label->text : std::string();
  };
  const std::string before = tipsText();
  // An empty text would mean the row or its label was not found, and the later comparison would
  // have nothing to start from.
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(im().pushPacket(cmd::kMsgReadNotice,
                              imserver::encodeMsgReadNotice(1006, userId(), network, 1,
                                                            static_cast<uint32_t>(clock->wallMillis() / 1000))));
  EXPECT_TRUE(pumpUntil([&] { return tipsText() != before; })) << before;
}

// A message of the chat that came while another screen stood over it shows
// at its end, read, when the chat is back; the back button counts only the
// other chats' messages.
TEST_F(ChatExtras, AMessageThatCameWhileTheChatWasCoveredShowsReadOnItsReturn) {
  auto db = OrvixDAO::getDatabase();
  UIAdapterUtil::openConversationAndEmp(*root(), 1002, "张丽");
  settle();
  ASSERT_EQ(topScreen(), chat.get());
  auto cover = std::make_shared<ViewController>();
  navigation().pushViewController(cover, false);
  settle();
  ASSERT_EQ(topScreen(), cover.get());
  ASSERT_NE(pushMessageFrom(1002, "你回来了吗"), 0u);
  ASSERT_NE(pushMessageFrom(1003, "别的会话"), 0u);
  // Both messages must be stored as unread while the chat is covered. Otherwise the empty unread
  // list after the return would prove nothing.
  ASSERT_TRUE(pumpUntil([&] { return db->getNotReadMsgId("1003").size() >= 1 && !db->getNotReadMsgId("1002").empty(); }));
  navigation().popViewControllerAnimated(false);
  settle();
  ASSERT_EQ(topScreen(), chat.get());
  ASSERT_FALSE(chat->convRecordArray().empty());
  EXPECT_EQ(chat->convRecordArray().back()->msg_body.get(), "你回来了吗");
  EXPECT_TRUE(db->getNotReadMsgId("1002").empty());
  std::string back;
  // The back button sits as a custom view among the left bar items, so the items are searched for
  // a Button.
  for (const auto& item : chat->navigationItem().leftBarButtonItems) {
    if (auto* b = dynamic_cast<Button*>(item->customView.get())) back = b->currentTitle();
  }
  EXPECT_EQ(back, PSBackButtonUtil::countedTitle(StringUtil::getLocalizableString("main_chats"),
                                                 db->getAllNumNotReadedMessge()));
  // At least the message from 1003 is still unread, so the title compared above really carried a
  // count.
  EXPECT_GE(db->getAllNumNotReadedMessge(), 1);
}

// The chat stays in front here, so the title has to change by itself when a message for another
// conversation arrives.
TEST_F(ChatExtras, TheBackButtonCountsTheMessagesWaitingInOtherChats) {
  auto db = OrvixDAO::getDatabase();
  UIAdapterUtil::openConversationAndEmp(*root(), 1002, "张丽");
  settle();
  ASSERT_EQ(topScreen(), chat.get());
  const std::string base = StringUtil::getLocalizableString("main_chats");
  // Reads the bar items on each call, since the button may be made anew when the count changes.
  auto backTitle = [&] {
    for (const auto& item : chat->navigationItem().leftBarButtonItems) {
      if (auto* b = dynamic_cast<Button*>(item->customView.get())) return b->currentTitle();
    }
    return std::string();
  };
  EXPECT_EQ(db->getNotReadMsgId("1002").size(), 0u);  // this chat's are read
  EXPECT_EQ(backTitle(), PSBackButtonUtil::countedTitle(base, db->getAllNumNotReadedMessge()));
  // The demo data may already contain unread messages, so the new one is expected as one more than
  // this count.
  const int before = db->getAllNumNotReadedMessge();
  ASSERT_NE(pushMessageFrom(1003, "另一个会话"), 0u);
  ASSERT_TRUE(pumpUntil([&] { return backTitle() == PSBackButtonUtil::countedTitle(base, before + 1); }))
      << backTitle();
}

}  // namespace
