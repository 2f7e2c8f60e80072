// The chat's receipt mode (the banner, the one receipt message it sends,
// its end), the chat of a mass message (its cards, the copies it sends, the
// reply counter's tap) and how the console lists the chat's controls,
// against the test IM server with the demo organisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Conv/list/mass_cells.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/talk_session_util2.h"
#include "Conv/talk_session_view_controller.h"
#include "imserver/commands.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/receipt_dao.h"
#include "store/records/conv_record.h"
#include "store/records/emp.h"
#include "support/chat_fixture.h"
#include "support/demo_groups.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/KRVLoadingView.h"

namespace {

using namespace platform::ui;

class ChatReceiptAndMass : public testsupport::ChatScreenFixture {
 protected:

  void open(int32_t type, const std::string& convId, const std::string& title,
            std::vector<std::shared_ptr<Emp>> emps) {
    chat->setLast_msg_id(0);
    openChat(type, convId, title, std::move(emps));
    ASSERT_EQ(topScreen(), chat.get());
  }
  void openSingle() { open(0, "1003", "王波", {OrvixDAO::getDatabase()->getEmployeeById("1003")}); }

  void send(const std::string& text) {
    const size_t before = sent().size();
    ASSERT_TRUE(typeAndSend(text));
    ASSERT_TRUE(pumpUntil([&] { return sent().size() > before; }));
  }

  static bool bannerShows(const talkSessionViewController& c) {
    return c.receiptMsgFlagButton() && !c.receiptMsgFlagButton()->hidden;
  }
};

// --- receipt mode ---

TEST_F(ChatReceiptAndMass, ReceiptModeSendsOneReceiptMessageThenEnds) {
  auto receipts = ReceiptDAO::getDataBase();
  receipts->setConvStatusAndStatus("1003", 1);
  openSingle();
  ASSERT_TRUE(bannerShows(*chat));
  EXPECT_EQ(chat->receiptMsgFlagButton()->currentTitle(),
            StringUtil::getLocalizableString("change_conv_status_to_normal"));
  EXPECT_EQ(chat->receiptMsgFlag(), 1);

  send("请回执");
  EXPECT_EQ(sent().back().value("receiptFlag", -1), 1);
  EXPECT_EQ(chat->convRecordArray().back()->receiptMsgFlag.get(), 1);
  // The first message handed over ends the mode, on screen and stored.
  EXPECT_FALSE(bannerShows(*chat));
  EXPECT_EQ(chat->receiptMsgFlag(), 0);
  EXPECT_EQ(receipts->getConvStatus("1003"), 0);
  // The keyboard that held the input gave it up.
  EXPECT_FALSE(chat->messageTextField()->isFirstResponder());

  send("普通消息");
  EXPECT_EQ(sent().back().value("receiptFlag", -1), 0);
  EXPECT_EQ(chat->convRecordArray().back()->receiptMsgFlag.get(), 0);
}

TEST_F(ChatReceiptAndMass, ATapOnTheBannerEndsReceiptModeAndASecondEndChangesNothing) {
  auto receipts = ReceiptDAO::getDataBase();
  receipts->setConvStatusAndStatus("1003", 1);
  openSingle();
  ASSERT_TRUE(bannerShows(*chat));
  chat->autoMovekeyBoard(0);
  const double barDown = chat->footerView()->frame().minY();
  // With the add panel open the bar stands high; the tap puts it down.
  chat->chooseItemAction();
  settle();
  ASSERT_LT(chat->footerView()->frame().minY(), barDown);
  ASSERT_TRUE(tap(*chat->receiptMsgFlagButton()));
  settle();
  EXPECT_FALSE(bannerShows(*chat));
  EXPECT_EQ(receipts->getConvStatus("1003"), 0);
  EXPECT_EQ(chat->picButton()->tag, 1);
  EXPECT_TRUE(chat->tableBackGroudButton()->hidden);
  EXPECT_DOUBLE_EQ(chat->footerView()->frame().minY(), barDown);

  // Ending it again while the banner is hidden touches nothing stored.
  receipts->setConvStatusAndStatus("1003", 1);
  chat->changeConvStatusAction();
  EXPECT_EQ(receipts->getConvStatus("1003"), 1);
  receipts->setConvStatusAndStatus("1003", 0);

  // With the keyboard up the tap dismisses it.
  receipts->setConvStatusAndStatus("1003", 1);
  chat->initYhby();
  ASSERT_TRUE(bannerShows(*chat));
  ASSERT_TRUE(tap(*chat->messageTextField()));
  ASSERT_TRUE(chat->messageTextField()->isFirstResponder());
  ASSERT_TRUE(tap(*chat->receiptMsgFlagButton()));
  settle();
  EXPECT_FALSE(chat->messageTextField()->isFirstResponder());
  EXPECT_FALSE(bannerShows(*chat));
}

TEST_F(ChatReceiptAndMass, TheBannerTakesThePlaceOfTheGroupNameBarAndLeavingEndsIt) {
  auto receipts = ReceiptDAO::getDataBase();
  UserDefaults::saveModifyGroupNameFlag(testsupport::kDemoDevGroup);
  receipts->setConvStatusAndStatus(testsupport::kDemoDevGroup, 1);
  open(1, testsupport::kDemoDevGroup, "研发讨论组",
       OrvixDAO::getDatabase()->getAllConvEmpBy(testsupport::kDemoDevGroup));
  ASSERT_TRUE(bannerShows(*chat));
  EXPECT_TRUE(chat->modifyGroupNameButton()->hidden);
  ASSERT_TRUE(tap(*chat->receiptMsgFlagButton()));
  settle();
  EXPECT_FALSE(chat->modifyGroupNameButton()->hidden);

  // Leaving the chat while the banner shows ends the mode too.
  receipts->setConvStatusAndStatus(testsupport::kDemoDevGroup, 1);
  chat->initYhby();
  ASSERT_TRUE(bannerShows(*chat));
  chat->backButtonPressed();
  settle();
  EXPECT_EQ(receipts->getConvStatus(testsupport::kDemoDevGroup), 0);
  UserDefaults::removeModifyGroupNameFlag(testsupport::kDemoDevGroup);
}

TEST_F(ChatReceiptAndMass, TheAddPanelsItemsFollowTheConversation) {
  auto item = [&](int tag) -> Button* {
    for (const auto& sub : chat->addScrollview()->subviews()) {
      if (auto* b = dynamic_cast<Button*>(sub.get()); b && b->tag == tag) return b;
    }
    return nullptr;
  };
  auto alertText = []() -> std::string {
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    if (!alert) return "";
    const std::string text = alert->message;
    alert->dismissWithClickedButtonIndex(0, false);
    return text;
  };
  // The receipt item offers nothing yet and leaves the mode off.
  openSingle();
  ASSERT_NE(item(3), nullptr);
  EXPECT_TRUE(item(3)->enabled());
  chat->iconbuttonAction(3);
  settle();
  EXPECT_EQ(alertText(), StringUtil::getLocalizableString("chats_talksession_coming_soon"));
  EXPECT_FALSE(bannerShows(*chat));
  EXPECT_EQ(ReceiptDAO::getDataBase()->getConvStatus("1003"), 0);
  navigation().popToRootViewControllerAnimated(false);
  settle();

  // A member removed from the group gets the one notice from every item.
  open(1, "g-left-behind", "旧群", {});
  ASSERT_FALSE(chat->sendMsgEnable());
  for (int tag = 0; tag < 5; ++tag) {
    chat->iconbuttonAction(tag);
    settle();
    EXPECT_EQ(alertText(), StringUtil::getLocalizableString("chats_talksession_group_remove_notice")) << tag;
    EXPECT_EQ(chat->presentedViewController(), nullptr) << tag;
    EXPECT_EQ(topScreen(), chat.get()) << tag;
  }
  navigation().popToRootViewControllerAnimated(false);
  settle();

  // A mass message shows the file and receipt items switched off.
  open(7, "mass-none", "群发", {});
  ASSERT_NE(item(2), nullptr);
  EXPECT_FALSE(item(2)->enabled());
  EXPECT_FALSE(item(3)->enabled());
  EXPECT_TRUE(item(0)->enabled());
  EXPECT_TRUE(item(1)->enabled());
}

// --- mass messages ---

class ChatMass : public ChatReceiptAndMass {
 protected:
  void openMass() {
    auto orvix = OrvixDAO::getDatabase();
    receivers = {orvix->getEmployeeById("1003"), orvix->getEmployeeById("1004")};
    std::vector<store::MassMember> members(receivers.begin(), receivers.end());
    conv::talkSessionUtil2::createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
        7, "mass-1", "群发", conn::getConn()->getSCurrentTime(), members, 2);
    // A stored receipt mode means nothing to a mass message.
    ReceiptDAO::getDataBase()->setConvStatusAndStatus("mass-1", 1);
    open(7, "mass-1", "群发", receivers);
  }

  TableViewCellPtr cardOf(int index) {
    const IndexPath at{index + 1, 0};
    chat->chatTableView()->scrollToRowAtIndexPath(at, TableViewScrollPosition::Bottom, false);
    settle();
    return chat->chatTableView()->cellForRowAtIndexPath(at);
  }

  std::vector<std::shared_ptr<Emp>> receivers;
};

TEST_F(ChatMass, AMassChatShowsItsCardsAndSendsOneCopyPerReceiver) {
  openMass();
  EXPECT_FALSE(bannerShows(*chat));
  EXPECT_EQ(chat->receiptMsgFlag(), 0);
  // The opening line, from the mass store, in a section of its own.
  ASSERT_EQ(chat->convRecordArray().size(), 1u);
  EXPECT_EQ(chat->numberOfSectionsInTableView(*chat->chatTableView()), 2);
  auto tip = cardOf(0);
  ASSERT_NE(dynamic_cast<GroupInfoCell*>(tip.get()), nullptr);

  send("周五下午开会");
  ASSERT_TRUE(pumpUntil([&] { return sent().size() >= 2; }));
  std::vector<uint32_t> to;
  for (const auto& m : sent()) {
    EXPECT_EQ(m.value("text", ""), "周五下午开会");
    EXPECT_EQ(m.value("receiptFlag", -1), 2);
    to.push_back(m.value("receiverId", 0u));
  }
  std::sort(to.begin(), to.end());
  EXPECT_EQ(to, (std::vector<uint32_t>{1003, 1004}));
  // The record is the mass store's, and turns sent on the copies' answers.
  ASSERT_EQ(chat->convRecordArray().size(), 2u);
  const auto record = chat->convRecordArray().back();
  ASSERT_TRUE(MassDAO::getDatabase()->getConvRecordByMsgId(std::to_string(record->msgId.get())));
  ASSERT_TRUE(pumpUntil([&] { return chat->convRecordArray().back()->send_flag.get() == 1; }));
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordCountBy("mass-1"), 0);
  auto card = cardOf(1);
  ASSERT_NE(dynamic_cast<MassTextCell*>(card.get()), nullptr);
}

// Deleting a mass chat's message removes it from the mass store; the main
// store's record that has the same number, in another chat, stays.
// A mass message keeps its unsent text in the mass store: it comes back
// when the chat opens again, and a send clears it.
TEST_F(ChatMass, TheUnsentTextOfAMassChatIsKeptInTheMassStore) {
  openMass();
  chat->messageTextField()->setText("稍后再发");
  navigation().popToRootViewControllerAnimated(false);
  settle();
  EXPECT_EQ(MassDAO::getDatabase()->getLastInputMsgByConvId("mass-1").value_or(""), "稍后再发");
  chat->setConvId("");
  open(7, "mass-1", "群发", receivers);
  EXPECT_EQ(chat->messageTextField()->text(), "稍后再发");
  chat->sendMessage_Click();
  settle();
  EXPECT_EQ(MassDAO::getDatabase()->getLastInputMsgByConvId("mass-1").value_or(""), "");
}

TEST_F(ChatMass, DeletingAMessageTakesItFromTheMassStoreOnly) {
  openMass();
  send("请假通知");
  ASSERT_EQ(chat->convRecordArray().size(), 2u);
  const int32_t id = chat->convRecordArray().back()->msgId.get();
  auto orvix = OrvixDAO::getDatabase();
  orvix->querySql({"insert or replace into conv_records(id, conv_id, emp_id, msg_type, msg_body, msg_time, "
                   "msg_flag, send_flag, read_flag) values (?, '1003', 1003, 0, '别删我', '1', 1, 1, 1)",
                   {id}});
  ASSERT_TRUE(orvix->getConvRecordByMsgId(std::to_string(id)));
  auto card = cardOf(1);
  ASSERT_TRUE(card);
  ASSERT_TRUE(longPress(*card));
  auto& menu = MenuController::shared();
  const std::string label = StringUtil::getLocalizableString("delete");
  bool tapped = false;
  for (size_t i = 0; i < menu.menuItems.size() && !tapped; ++i) {
    if (menu.menuItems[i].title == label) {
      menu.tapItemAtIndex(static_cast<int>(i));
      tapped = true;
    }
  }
  ASSERT_TRUE(tapped);
  settle();
  EXPECT_EQ(chat->convRecordArray().size(), 1u);
  EXPECT_FALSE(MassDAO::getDatabase()->getConvRecordByMsgId(std::to_string(id)));
  auto kept = orvix->getConvRecordByMsgId(std::to_string(id));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->msg_body.get(), "别删我");
  orvix->deleteOneMsg(std::to_string(id));
}

// Before 7.0 a pressed card is tinted while its menu shows, and given its
// own grey again when the menu goes; from 7.0 on it keeps its colour.
TEST_F(ChatMass, APressedCardIsTintedWhileItsMenuShowsOnOlderSystems) {
  openMass();
  send("周会改期");
  // Both receivers' copies out and the keyboard away, so that neither a
  // late reload nor the keyboard lies over the card when it is pressed.
  ASSERT_TRUE(pumpUntil([&] { return sent().size() >= 2; }));
  chat->messageTextField()->resignFirstResponder();
  settle();
  auto& device = platform::ui::Device::current();
  // The version goes back however the test ends.
  struct Restore {
    std::string version;
    ~Restore() { platform::ui::Device::current().systemVersion = version; }
  } restore{device.systemVersion};
  for (const char* version : {"6.1", "7.0"}) {
    SCOPED_TRACE(version);
    device.systemVersion = version;
    auto card = cardOf(static_cast<int>(chat->convRecordArray().size()) - 1);
    ASSERT_TRUE(card);
    const Color before = card->backgroundColor;
    ASSERT_TRUE(longPress(*card));
    auto& menu = MenuController::shared();
    ASSERT_TRUE(menu.isMenuVisible());
    const bool older = std::string(version) == "6.1";
    EXPECT_EQ(card->backgroundColor, older ? Color::rgb255(239, 239, 239) : before);
    menu.setMenuVisible(false);
    settle();
    EXPECT_EQ(card->backgroundColor, older ? Color::rgb255(247, 247, 247) : before);
  }
}

TEST_F(ChatMass, TheReplyCounterLooksTheRecordUpBehindTheIndicator) {
  openMass();
  send("请回复");
  ASSERT_TRUE(pumpUntil([&] { return chat->convRecordArray().size() == 2; }));
  chat->messageTextField()->resignFirstResponder();
  settle();
  auto card = cardOf(1);
  ASSERT_NE(card, nullptr);
  View* counter = card->contentView().viewWithTag(MassTextCell::kHeaderButtonTag);
  ASSERT_NE(counter, nullptr);
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage("");
  ASSERT_TRUE(tap(*counter));
  // The tap showed the indicator, whose lookup step has run by now: the
  // screen takes touches again.
  ASSERT_TRUE(indicator.centerMsg());
  EXPECT_EQ(indicator.centerMsg()->text, StringUtil::getLocalizableString("loading"));
  EXPECT_FALSE(indicator.isShowing());
  EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
  // Step by step: shown until the lookup 0.05 seconds later.
  chat->viewReplyDetail(IndexPath{2, 0});
  EXPECT_TRUE(indicator.isShowing());
  EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
  advance(std::chrono::milliseconds(60));
  EXPECT_FALSE(indicator.isShowing());
  EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());

  // The lookup itself: the row's record, none for the loading row or a row
  // past the list.
  EXPECT_EQ(chat->viewReply(IndexPath{2, 0}), chat->convRecordArray()[1]);
  EXPECT_EQ(chat->viewReply(IndexPath{0, 0}), nullptr);
  EXPECT_EQ(chat->viewReply(IndexPath{3, 0}), nullptr);
  EXPECT_EQ(chat->viewReply(std::nullopt), nullptr);
}

TEST_F(ChatMass, ALongTextOfAMassChatIsUploadedThenSentToEveryReceiver) {
  openMass();
  ASSERT_TRUE(tap(*chat->messageTextField()));
  chat->messageTextField()->setText(std::string(1791, 'm'));
  pressReturn();
  ASSERT_TRUE(pumpUntil([&] { return sent().size() >= 2; }));
  for (const auto& m : sent()) {
    EXPECT_EQ(m.value("msgType", 0), 7);
    EXPECT_EQ(m.value("receiptFlag", -1), 2);
  }
  ASSERT_EQ(chat->convRecordArray().size(), 2u);
  const auto record = chat->convRecordArray().back();
  EXPECT_TRUE(record->isLongMsg());
  auto stored = MassDAO::getDatabase()->getConvRecordByMsgId(std::to_string(record->msgId.get()));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->file_size.get(), "1791");
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordCountBy("mass-1"), 0);
  ASSERT_TRUE(pumpUntil([&] { return chat->convRecordArray().back()->send_flag.get() == 1; }));
}

TEST_F(ChatMass, ARepliedMassMessageBringsTheReplyIntoTheRepliersSingleChat) {
  im().setDemoRepliesToMass(true);
  auto orvix = OrvixDAO::getDatabase();
  auto replies = [&](const char* from) {
    auto rows = orvix->querySql({"select count(*) as n from conv_records where conv_id = ? and msg_body = ? and msg_flag = 1",
                                 {from, "收到，谢谢！"}});
    return rows.empty() ? -1 : rows[0].value("n", -1);
  };
  const int32_t unread1003 = orvix->getConversationByConvId("1003")->unread.get();
  const int32_t before1004 = orvix->getConvRecordCountBy("1004");
  openMass();
  send("周五下午开会");
  // The away receiver answers at once, the offline one does not.
  ASSERT_TRUE(pumpUntil([&] { return replies("1003") == 1; }));
  EXPECT_EQ(orvix->getConversationByConvId("1003")->unread.get(), unread1003 + 1);
  EXPECT_EQ(replies("1004"), 0);
  EXPECT_EQ(orvix->getConvRecordCountBy("1004"), before1004);
  // The mass chat keeps its own records: the opening line and the message.
  settle();
  EXPECT_EQ(MassDAO::getDatabase()->getConvRecordCountBy("mass-1"), 2);
  EXPECT_EQ(chat->convRecordArray().size(), 2u);
}

TEST_F(ChatMass, TheCardCountsEachReceiverWhoRepliesOnce) {
  im().setDemoRepliesToMass(true);
  openMass();
  send("周五下午开会");
  ASSERT_TRUE(pumpUntil([&] { return chat->convRecordArray().size() == 2; }));
  chat->messageTextField()->resignFirstResponder();
  settle();
  auto counter = [&] {
    auto card = cardOf(1);
    auto* label = card ? dynamic_cast<Label*>(card->contentView().viewWithTag(MassTextCell::kCounterTag)) : nullptr;
    return label ? label->text : std::string();
  };
  // The away receiver's client answers at once, the offline one's not yet.
  ASSERT_TRUE(pumpUntil([&] { return counter() == "2位接收者，1位已回复"; })) << counter();
  auto orvix = OrvixDAO::getDatabase();
  auto reply = [&](uint32_t from, uint64_t msgId) {
    imserver::MsgNotice n;
    n.senderId = from;
    n.receiverId = userId();
    n.msgId = msgId;
    n.time = static_cast<uint32_t>(clock->wallMillis() / 1000);
    n.receiptFlag = 2;
    n.srcMsgId = static_cast<uint64_t>(chat->convRecordArray().back()->origin_msg_id.get());
    n.content = imserver::textContent("好的");
    const int32_t before = orvix->getConvRecordCountBy(std::to_string(from));
    ASSERT_NE(im().pushMessageTo(userId(), n), 0u);
    ASSERT_TRUE(pumpUntil([&] { return orvix->getConvRecordCountBy(std::to_string(from)) == before + 1; }));
    settle();
  };
  reply(1004, 9200000000001ULL);
  EXPECT_EQ(counter(), "2位接收者，2位已回复");
  reply(1003, 9200000000002ULL);
  EXPECT_EQ(counter(), "2位接收者，2位已回复");
}

// --- the console's view of the chat ---

TEST_F(ChatReceiptAndMass, TheConsoleListsNoHiddenButtonAndNamesTheAvatars) {
  // A peer without a number: the phone button stays hidden.
  ASSERT_TRUE(OrvixDAO::getDatabase()->updateUserMobile("", "1003"));
  ASSERT_TRUE(OrvixDAO::getDatabase()->updateUserTelephone("", "1003"));
  ASSERT_NE(pushMessageFrom(1003, "在吗"), 0u);
  openSingle();
  const std::string name = OrvixDAO::getDatabase()->getEmployeeById("1003")->emp_name();
  const std::string text = screenText();
  EXPECT_EQ(text.find("tel.png"), std::string::npos) << text;
  EXPECT_EQ(text.find("<view>"), std::string::npos) << text;
  EXPECT_NE(text.find("<" + name + ">"), std::string::npos) << text;

  // With the keyboard up the input bar stands on it; the emoticon board
  // behind the keyboard is neither listed nor tappable.
  ASSERT_TRUE(tap(*chat->messageTextField()));
  advance(std::chrono::milliseconds(300));
  const std::string typing = screenText();
  EXPECT_NE(typing.find("<typing>"), std::string::npos) << typing;
  EXPECT_EQ(typing.find("[/wx]"), std::string::npos) << typing;
}

}  // namespace
