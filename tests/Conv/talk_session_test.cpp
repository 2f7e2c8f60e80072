// The chat screen against the test IM server with the demo organisation:
// sending texts and faces, the send answer and its absence, resending,
// pushed messages, history pages and the long-message road.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Conv/chat/chat_text.h"
#include "Conv/chat/message_menu.h"
#include "Conv/choose_tip_view_controller.h"
#include "Conv/open_web_view_controller.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/talk_session_view_controller.h"
#include "imserver/commands.h"
#include "imserver/file_service.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"
#include "platform/ui/utf16.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/emp.h"
#include "support/chat_fixture.h"
#include "support/demo_groups.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/ui/UIAdapterUtil.h"

namespace {

using namespace platform::ui;
namespace cmd = imserver::cmd;

class ChatScreen : public testsupport::ChatScreenFixture {
 protected:

  void open(int empId, const std::string& name) {
    UIAdapterUtil::openConversationAndEmp(*navigation().viewControllers().front(), empId, name);
    settle();
    ASSERT_EQ(topScreen(), chat.get());
  }

  std::shared_ptr<ConvRecord> last() const {
    return chat->convRecordArray().empty() ? nullptr : chat->convRecordArray().back();
  }

  // The failure mark of the last row, where a person sees it.
  View* lastFailureMark() {
    const int n = static_cast<int>(chat->convRecordArray().size());
    auto cell = chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, n});
    return cell ? cell->contentView().viewWithTag(301) : nullptr;
  }

  // A tap on the list while the keyboard (and the cover over the list) is up.
  void dropKeyboard() {
    if (!chat->tableBackGroudButton()->hidden) {
      ASSERT_TRUE(tap(*chat->tableBackGroudButton()));
    }
    settle();
  }

  // Pulls the list down past its top, as often as it takes, and waits for
  // the page.
  void pullPastTop() {
    for (int i = 0; i < 20 && !chat->isLoading(); ++i) {
      if (!drag(*chat->chatTableView(), 0, 300)) break;
    }
    advance(std::chrono::milliseconds(600));
    settle();
  }

  // Records of a conversation, oldest first, a minute apart.
  void storeRecords(const std::string& convId, int n) {
    auto db = OrvixDAO::getDatabase();
    db->addConversation(nlohmann::json::array(
        {{{"conv_id", convId}, {"conv_type", "0"}, {"conv_title", convId}, {"recv_flag", "0"},
          {"create_emp_id", std::to_string(userId())}, {"create_time", "0"}}}));
    const int32_t start = conn::getConn()->getCurrentTime() - n * 60;
    for (int i = 1; i <= n; ++i) {
      nlohmann::json row = {{"conv_id", convId},          {"emp_id", convId},
                            {"msg_type", "0"},            {"msg_body", "m" + std::to_string(i)},
                            {"msg_time", std::to_string(start + i * 60)},
                            {"msg_flag", "1"},            {"send_flag", "1"},
                            {"read_flag", "0"}};
      ASSERT_TRUE(db->addConvRecord(nlohmann::json::array({row})));
    }
  }
};

TEST_F(ChatScreen, SendsTextWithAFaceAndShowsItSentOnlyOnTheAnswer) {
  open(1002, "张丽");
  ASSERT_TRUE(tap(*chat->messageTextField()));
  ASSERT_TRUE(type("你好"));
  ASSERT_TRUE(tap(*chat->iconButton()));  // the board opens over the keyboard's place
  View* wx = nullptr;
  for (const auto& b : chat->faceScrollview()->subviews()) {
    if (b->accessibilityLabel == "[/wx]") wx = b.get();
  }
  ASSERT_NE(wx, nullptr);
  ASSERT_TRUE(tap(*wx));
  EXPECT_EQ(chat->messageTextField()->text(), "你好[/wx]");
  ASSERT_TRUE(tap(*chat->sendButton()));
  ASSERT_NE(last(), nullptr);
  EXPECT_EQ(last()->msg_body.get(), "你好[/wx]");
  EXPECT_EQ(chat->messageTextField()->text(), "");
  ASSERT_TRUE(pumpUntil([&] { return !sent().empty(); }));
  const auto request = sent().back();
  EXPECT_EQ(request.value("text", ""), "你好[/wx]");
  EXPECT_EQ(request.value("receiverId", 0u), 1002u);
  EXPECT_EQ(request.value("msgId", uint64_t{0}), static_cast<uint64_t>(last()->origin_msg_id.get()));
  ASSERT_TRUE(pumpUntil([&] { return last()->send_flag.get() == 1; }));
  settle();
  EXPECT_TRUE(lastFailureMark()->hidden);
  EXPECT_NE(screenText().find("你好"), std::string::npos) << screenText();
}

// Full-width and no-break spaces are blanks as much as ASCII ones: a text of
// them sends nothing and stays typed; around a text they are dropped.
TEST_F(ChatScreen, FullWidthBlanksAreTrimmedAndABlankTextIsNotSent) {
  open(1002, "张丽");
  const size_t shown = chat->convRecordArray().size();
  ASSERT_TRUE(typeAndSend("\u3000\u3000 \u00A0"));
  pumpUntil([] { return false; }, std::chrono::milliseconds(200));
  settle();
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(chat->convRecordArray().size(), shown);
  EXPECT_EQ(chat->messageTextField()->text(), "\u3000\u3000 \u00A0");
  chat->messageTextField()->setText("");
  ASSERT_TRUE(typeAndSend("\u3000你好\u3000"));
  ASSERT_TRUE(pumpUntil([&] { return !sent().empty(); }));
  EXPECT_EQ(sent().back().value("text", ""), "你好");
  ASSERT_NE(last(), nullptr);
  EXPECT_EQ(last()->msg_body.get(), "你好");
  chat->messageTextField()->resignFirstResponder();
  settle();
}

TEST_F(ChatScreen, ALinkWithAFaceStaysDrawnAfterItsSendAnswer) {
  open(1002, "张丽");
  for (const std::string text : {"看 www.example.com [/wx]", "看 www.example.org"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(typeAndSend(text));
    ASSERT_NE(last(), nullptr);
    ASSERT_EQ(last()->msg_body.get(), text);
    // The answer redraws the row: its link label and face keep showing.
    ASSERT_TRUE(pumpUntil([&] { return last()->send_flag.get() == 1; }));
    // The keyboard has risen and the list stands at its end.
    advance(std::chrono::milliseconds(300));
    settle();
    EXPECT_NE(screenText().find(text.substr(text.find("www."), 15)), std::string::npos) << screenText();
    const int n = static_cast<int>(chat->convRecordArray().size());
    auto cell = chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, n});
    ASSERT_TRUE(cell);
    View* link = cell->contentView().viewWithTag(conv::tags::kLinkText);
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isVisibleInTree());
    ASSERT_FALSE(link->subviews().empty());
    std::function<void(View&)> expectShown = [&](View& v) {
      EXPECT_FALSE(v.hidden) << "a part of the link text is hidden";
      for (const auto& sub : v.subviews()) expectShown(*sub);
    };
    for (const auto& sub : link->subviews()) expectShown(*sub);
  }
}

// A person taps the address in a message they sent: the first tap only
// puts the keyboard away, the next opens the address in the in-app web
// page.
TEST_F(ChatScreen, ATappedAddressInAMessageOpensTheWebPage) {
  open(1002, "张丽");
  ASSERT_TRUE(typeAndSend("see www.example.com"));
  ASSERT_TRUE(pumpUntil([&] { return last() && last()->send_flag.get() == 1; }));
  advance(std::chrono::milliseconds(300));
  settle();
  auto linkLabel = [&]() -> View* {
    const int n = static_cast<int>(chat->convRecordArray().size());
    auto cell = chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, n});
    View* link = cell ? cell->contentView().viewWithTag(conv::tags::kLinkText) : nullptr;
    return link && !link->subviews().empty() ? link->subviews().front().get() : nullptr;
  };
  // The address is the right part of the text.
  auto onAddress = [&](View& label) {
    return label.convertPointToView(Point{label.bounds().maxX() - 20, label.bounds().midY()}, nullptr);
  };
  View* label = linkLabel();
  ASSERT_TRUE(label);
  ASSERT_TRUE(window().tap(onAddress(*label)));
  advance(std::chrono::milliseconds(300));
  settle();
  EXPECT_EQ(topScreen(), chat.get());
  label = linkLabel();
  ASSERT_TRUE(label);
  ASSERT_TRUE(window().tap(onAddress(*label)));
  settle();
  auto* page = dynamic_cast<openWebViewController*>(topScreen());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->urlstr(), "http://www.example.com");
  navigation().popViewControllerAnimated(false);
  settle();
}

TEST_F(ChatScreen, AnAtInAGroupPicksAMemberWhoseNameGoesAsPlainText) {
  auto members = OrvixDAO::getDatabase()->getAllConvEmpBy(testsupport::kDemoDevGroup);
  chat->setLast_msg_id(0);
  openChat(1, testsupport::kDemoDevGroup, "研发讨论组", members);
  ASSERT_TRUE(tap(*chat->messageTextField()));
  ASSERT_TRUE(type("明天评审 @"));
  auto* picker = dynamic_cast<chooseTipViewController*>(topScreen());
  ASSERT_NE(picker, nullptr);
  // The group's other members, not the user.
  ASSERT_EQ(picker->dataArray.size(), 3u);
  for (const auto& emp : picker->dataArray) EXPECT_NE(emp->emp_id(), static_cast<int32_t>(userId()));
  const std::string name = picker->dataArray.front()->emp_name();
  ASSERT_TRUE(tapRow(*picker->personGroupTable(), IndexPath{0, 0}));
  settle();
  ASSERT_EQ(topScreen(), chat.get());
  EXPECT_EQ(chat->messageTextField()->text(), "明天评审 @" + name + " ");
  // Deleting back to the "@" opens nothing.
  ASSERT_TRUE(tap(*chat->messageTextField()));
  for (size_t i = 0; i < platform::ui::utf16Length(name) + 1; ++i) chat->messageTextField()->deleteBackward();
  settle();
  EXPECT_EQ(topScreen(), chat.get());
  ASSERT_TRUE(type(name + " "));
  pressReturn();
  ASSERT_TRUE(pumpUntil([&] { return !sent().empty(); }));
  EXPECT_EQ(sent().back().value("groupId", ""), testsupport::kDemoDevGroup);
  EXPECT_EQ(sent().back().value("text", ""), "明天评审 @" + name);
  EXPECT_TRUE(pumpUntil([&] { return last() && last()->send_flag.get() == 1; }));
}

// Only a change that makes the group's text longer and leave it ending in
// "@" opens the member picker; leaving the picker by its cancel button keeps
// the text as it was.
TEST_F(ChatScreen, TheMemberPickerOpensOnlyForAnAtAddedAtTheEnd) {
  auto members = OrvixDAO::getDatabase()->getAllConvEmpBy(testsupport::kDemoDevGroup);
  chat->setLast_msg_id(0);
  openChat(1, testsupport::kDemoDevGroup, "研发讨论组", members);
  struct Case {
    const char* name;
    const char* before;  // the text before the change
    TextRange range;     // the change, in UTF-16 units
    const char* replacement;
    bool opens;
  } cases[] = {
      {"a paste that ends in @", "看", TextRange{1, 0}, "大家 @", true},
      {"@ typed at the end", "明天 ", TextRange{3, 0}, "@", true},
      {"@ typed in the middle", "明天", TextRange{1, 0}, "@", false},
      {"a deletion back to the @", "问 @王", TextRange{3, 1}, "", false},
      {"an @ that replaces a longer text", "问 @王波你", TextRange{2, 4}, "@", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(tap(*chat->messageTextField()));
    // The text as it stands, measured as after any earlier change.
    chat->messageTextField()->setText(c.before);
    chat->textViewDidChange(*chat->messageTextField());
    settle();
    ASSERT_EQ(topScreen(), chat.get());
    ASSERT_TRUE(chat->messageTextField()->replaceRange(c.range, c.replacement));
    settle();
    const std::string after = chat->messageTextField()->text();
    auto* picker = dynamic_cast<chooseTipViewController*>(topScreen());
    EXPECT_EQ(picker != nullptr, c.opens);
    if (!picker) continue;
    ASSERT_FALSE(picker->navigationItem().leftBarButtonItems.empty());
    ASSERT_TRUE(picker->navigationItem().leftBarButtonItems.back()->press());
    settle();
    ASSERT_EQ(topScreen(), chat.get());
    EXPECT_EQ(chat->messageTextField()->text(), after);
  }
  chat->messageTextField()->setText("");
}

TEST_F(ChatScreen, AnAtInASingleChatIsPlainText) {
  open(1004, "李芳");
  ASSERT_TRUE(tap(*chat->messageTextField()));
  ASSERT_TRUE(type("邮件 @"));
  EXPECT_EQ(topScreen(), chat.get());
  chat->messageTextField()->setText("");
}

TEST_F(ChatScreen, ASilentServerLeavesTheRowFailedAndResendSendsTheSameIdOnce) {
  open(1003, "王波");
  im().silence(cmd::kSendMsg);
  ASSERT_TRUE(typeAndSend("在吗"));
  ASSERT_TRUE(pumpUntil([&] { return sent().size() == 1; }));
  const uint64_t msgId = sent().back().value("msgId", uint64_t{0});
  // Not sent before the answer, however long it takes.
  advance(std::chrono::seconds(conv::kSendAnswerWaitSeconds - 1));
  settle();
  EXPECT_EQ(last()->send_flag.get(), 0);
  EXPECT_TRUE(lastFailureMark()->hidden);
  advance(std::chrono::seconds(2));
  settle();
  EXPECT_EQ(last()->send_flag.get(), -1);
  ASSERT_FALSE(lastFailureMark()->hidden);
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(last()->msgId.get()))->send_flag.get(), -1);

  im().silence(cmd::kSendMsg, false);
  dropKeyboard();
  ASSERT_TRUE(tap(*lastFailureMark()));
  auto alert = ModalPanel::frontPanel();
  ASSERT_NE(alert, nullptr);
  ASSERT_TRUE(alert->tapButtonAtIndex(1));
  settle();
  // A second tap while it is on its way asks nothing.
  EXPECT_TRUE(lastFailureMark()->hidden);
  ASSERT_TRUE(pumpUntil([&] { return last()->send_flag.get() == 1; }));
  const auto requests = sent();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].value("msgId", uint64_t{0}), msgId);
  EXPECT_EQ(requests[1].value("text", ""), "在吗");
}

TEST_F(ChatScreen, ARefusedSendShowsFailed) {
  open(1003, "王波");
  im().setMessageAckResult(1);
  ASSERT_TRUE(typeAndSend("被拒绝"));
  ASSERT_TRUE(pumpUntil([&] { return last() && last()->send_flag.get() == -1; }));
  settle();
  EXPECT_FALSE(lastFailureMark()->hidden);
  dropKeyboard();
  ASSERT_TRUE(tap(*lastFailureMark()));
  ASSERT_NE(ModalPanel::frontPanel(), nullptr);
  ModalPanel::frontPanel()->tapButtonAtIndex(0);  // cancel: it stays failed
  settle();
  EXPECT_EQ(last()->send_flag.get(), -1);
}

TEST_F(ChatScreen, APushedMessageAppearsAtTheBottom) {
  open(1006, "陈杰");
  const size_t before = chat->convRecordArray().size();
  ASSERT_NE(pushMessageFrom(1006, "下午三点开会"), 0u);
  // The session announces the stored message on the main loop.
  ASSERT_TRUE(pumpUntil([&] { return chat->convRecordArray().size() == before + 1; }));
  settle();
  EXPECT_EQ(last()->msg_body.get(), "下午三点开会");
  EXPECT_EQ(last()->read_flag.get(), 0);  // read, since it is on the screen
  EXPECT_NE(screenText().find("下午三点开会"), std::string::npos) << screenText();
  // Another conversation's message does not show here.
  ASSERT_NE(pushMessageFrom(1007, "别的会话"), 0u);
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getConvRecordCountBy("1007") > 0; }));
  settle();
  EXPECT_EQ(chat->convRecordArray().size(), before + 1);
}

TEST_F(ChatScreen, AColleaguesPresenceChangeShowsInTheOpenChat) {
  // Only the pushes below change presence: a status query's answer (the
  // directory's presence) could land after them and undo one.
  im().silence(182);
  open(1006, "陈杰");
  ASSERT_NE(pushMessageFrom(1006, "我先下线了"), 0u);
  ASSERT_TRUE(pumpUntil([&] { return last() && last()->msg_body.get() == "我先下线了"; }));
  settle();
  // The presence mark in the corner of the sender's head picture.
  auto mark = [&]() -> std::string {
    const int n = static_cast<int>(chat->convRecordArray().size());
    auto cell = chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, n});
    View* m = cell ? cell->contentView().viewWithTag(conv::tags::kPresenceMark) : nullptr;
    return m && m->isVisibleInTree() ? m->accessibilityLabel : "<none>";
  };
  EXPECT_NE(mark(), "<none>");
  // Offline, then online again: the open chat follows each notice.
  ASSERT_TRUE(im().pushGroupedStatus({std::vector<uint32_t>{1006}, {}, {}, {}}));
  ASSERT_TRUE(pumpUntil([&] { settle(); return mark() == "offline_icon"; })) << mark();
  ASSERT_TRUE(im().pushGroupedStatus({std::vector<uint32_t>{}, {1006}, {}, {}}));
  ASSERT_TRUE(pumpUntil([&] { settle(); return mark() != "offline_icon" && mark() != "<none>"; })) << mark();
  im().silence(182, false);
}

TEST_F(ChatScreen, TheInputBarDropsALoneSpaceAndIsOneLineInVoiceMode) {
  open(1002, "张丽");
  TextView& field = *chat->messageTextField();
  ASSERT_TRUE(tap(field));
  ASSERT_TRUE(type(" "));
  EXPECT_EQ(field.text(), "");
  // A draft of three lines makes the bar taller; voice mode takes it back
  // to one line, where the keyboard's place is measured from.
  field.setText("一\n二\n三");
  chat->textViewDidChange(field);
  ASSERT_GT(field.frame().height(), 34);
  const double tallTop = chat->footerView()->frame().minY();
  ASSERT_TRUE(tap(*chat->talkButton()));
  settle();
  EXPECT_TRUE(field.hidden);
  EXPECT_EQ(field.frame().height(), 34);
  EXPECT_EQ(chat->footerView()->frame().height(), 310);  // lowered with no keyboard
  EXPECT_GT(chat->footerView()->frame().minY(), tallTop);
  const double voiceTop = chat->footerView()->frame().minY();
  // Back to text: the draft is measured again.
  ASSERT_TRUE(tap(*chat->talkButton()));
  settle();
  EXPECT_FALSE(field.hidden);
  EXPECT_GT(field.frame().height(), 34);
  EXPECT_LT(chat->footerView()->frame().minY(), voiceTop);
  field.setText("");
  chat->textViewDidChange(field);
  advance(std::chrono::milliseconds(300));
  ASSERT_TRUE(tap(*chat->tableBackGroudButton()));
  settle();
}

TEST_F(ChatScreen, ADraftLeftInAChatComesBackWithTheKeyboard) {
  open(1002, "张丽");
  ASSERT_TRUE(tap(*chat->messageTextField()));
  ASSERT_TRUE(type("明天再说"));
  navigation().popToRootViewControllerAnimated(false);
  settle();
  EXPECT_EQ(OrvixDAO::getDatabase()->getLastInputMsgByConvId("1002").value_or(""), "明天再说");
  open(1002, "张丽");
  EXPECT_EQ(chat->messageTextField()->text(), "明天再说");
  EXPECT_TRUE(chat->messageTextField()->isFirstResponder());
  // Without a draft the chat opens with the keyboard down.
  chat->messageTextField()->setText("");
  navigation().popToRootViewControllerAnimated(false);
  settle();
  open(1002, "张丽");
  EXPECT_EQ(chat->messageTextField()->text(), "");
  EXPECT_FALSE(chat->messageTextField()->isFirstResponder());
}

TEST_F(ChatScreen, AListReadAgainWhileTheUserTypesKeepsTheTypedText) {
  OrvixDAO::getDatabase()->updateLastInputMsgByConvIdLastInputMsg("1002", "旧的草稿");
  open(1002, "张丽");
  ASSERT_EQ(chat->messageTextField()->text(), "旧的草稿");
  ASSERT_TRUE(tap(*chat->messageTextField()));
  chat->messageTextField()->setText("");
  ASSERT_TRUE(type("还在写"));
  // What a burst of offline messages or a picker's refresh does.
  chat->getRecordsByConvId();
  settle();
  EXPECT_EQ(chat->messageTextField()->text(), "还在写");
  navigation().popToRootViewControllerAnimated(false);
  settle();
  EXPECT_EQ(OrvixDAO::getDatabase()->getLastInputMsgByConvId("1002").value_or(""), "还在写");
}

TEST_F(ChatScreen, TheFieldGrowsToThreeLinesThenScrollsAndTheBoardsStayPut) {
  open(1002, "张丽");
  TextView& field = *chat->messageTextField();
  ASSERT_TRUE(tap(field));
  advance(std::chrono::milliseconds(300));
  settle();
  // Where the bar's one-line part ends: the boards below it must not move
  // while the field grows upwards.
  auto boardsTop = [&] {
    return chat->subfooterView()->convertRectToView(chat->subfooterView()->bounds(), nullptr).minY();
  };
  const double oneLineBoards = boardsTop();
  std::vector<double> heights;
  std::string text = "1";
  for (int lines = 1; lines <= 5; ++lines) {
    if (lines > 1) text += "\n" + std::to_string(lines);
    field.setText(text);
    chat->textViewDidChange(field);
    heights.push_back(field.frame().height());
    EXPECT_NEAR(boardsTop(), oneLineBoards, 0.5) << lines << " lines";
    // The bar's top is the field's top, 5 points above it.
    EXPECT_NEAR(field.convertRectToView(field.bounds(), nullptr).minY() -
                    chat->footerView()->convertRectToView(chat->footerView()->bounds(), nullptr).minY(),
                5, 0.5);
    if (lines <= 3) {
      // Every line shows; the field does not scroll.
      EXPECT_LE(field.contentSize().height, field.frame().height() + 1) << lines << " lines";
      EXPECT_LE(std::abs(field.contentOffset().y), 3) << lines << " lines";
    } else {
      // The newest line shows at the bottom of the scrolled field.
      EXPECT_GT(field.contentOffset().y, 0) << lines << " lines";
    }
  }
  EXPECT_LT(heights[0], heights[1]);
  EXPECT_LT(heights[1], heights[2]);
  EXPECT_EQ(heights[3], 70);
  EXPECT_EQ(heights[4], 70);
  // Back to three lines: measured again.
  field.setText("1\n2\n3");
  chat->textViewDidChange(field);
  EXPECT_EQ(field.frame().height(), heights[2]);
  EXPECT_NEAR(boardsTop(), oneLineBoards, 0.5);
  field.setText("");
  chat->textViewDidChange(field);
  EXPECT_EQ(field.frame().height(), heights[0]);
  dropKeyboard();
}

// The keyboard coming and going while the field holds several lines moves
// the whole bar: the toggles stay on the field's last line and never cover
// the list, also once the text is short again.
TEST_F(ChatScreen, TheTogglesStayBesideATallFieldAsTheKeyboardComesAndGoes) {
  open(1002, "张丽");
  TextView& field = *chat->messageTextField();
  auto frameOf = [](View& v) { return v.convertRectToView(v.bounds(), nullptr); };
  auto besideField = [&](const std::string& when) {
    const Rect f = frameOf(field);
    for (View* toggle : {static_cast<View*>(chat->talkButton()), static_cast<View*>(chat->iconButton())}) {
      const Rect t = frameOf(*toggle);
      EXPECT_GE(t.midY(), f.minY()) << when;
      EXPECT_LE(t.midY(), f.maxY()) << when;
      if (f.height() > 40) {
        EXPECT_GT(t.midY(), f.midY()) << when << ": not on the last line";
      }
      EXPECT_GE(t.minY(), frameOf(*chat->chatTableView()).maxY() - 0.5) << when << ": over the list";
    }
  };
  // A tap on the list above the bar, where the cover over it shows.
  auto tapListAboveBar = [&] {
    if (chat->tableBackGroudButton()->hidden) return;
    const Rect cover = frameOf(*chat->tableBackGroudButton());
    const Point p{cover.midX(), cover.minY() + 20};
    ASSERT_TRUE(window().hitTest(p) && window().hitTest(p)->isDescendantOfView(chat->tableBackGroudButton()));
    window().touchDown(p);
    window().touchUp(p);
    settle();
  };
  auto keyboardUp = [&] {
    ASSERT_TRUE(tap(field));
    advance(std::chrono::milliseconds(300));
    settle();
  };
  for (const std::string text : {"1\n2", "1\n2\n3"}) {
    SCOPED_TRACE(text);
    keyboardUp();
    field.setText(text);
    chat->textViewDidChange(field);
    besideField("typed");
    tapListAboveBar();
    besideField("keyboard down");
    keyboardUp();
    besideField("keyboard up again");
    field.setText("1");
    chat->textViewDidChange(field);
    besideField("short again");
    tapListAboveBar();
    besideField("short, keyboard down");
    field.setText("");
    chat->textViewDidChange(field);
  }
}

TEST_F(ChatScreen, HistoryComesInPagesOfTen) {
  struct Case {
    int records;
    std::vector<size_t> shownAfterPulls;  // first page, then after each pull
  };
  const std::vector<Case> cases = {{10, {10, 10}}, {11, {10, 11}}, {25, {10, 20, 25, 25}}};
  int emp = 1009;  // colleagues with nothing waiting in the demo messages
  for (const auto& c : cases) {
    const std::string convId = std::to_string(emp);
    storeRecords(convId, c.records);
    open(emp, convId);
    for (size_t pull = 0; pull < c.shownAfterPulls.size(); ++pull) {
      if (pull > 0) pullPastTop();
      const auto& shown = chat->convRecordArray();
      ASSERT_EQ(shown.size(), c.shownAfterPulls[pull]) << c.records << " records, pull " << pull;
      // Exactly the newest records, oldest first.
      EXPECT_EQ(shown.front()->msg_body.get(), "m" + std::to_string(c.records - shown.size() + 1));
      EXPECT_EQ(shown.back()->msg_body.get(), "m" + std::to_string(c.records));
    }
    navigation().popToRootViewControllerAnimated(false);
    settle();
    ++emp;
  }
}

TEST_F(ChatScreen, TheNextConversationShowsNoneOfThePreviousRecords) {
  storeRecords("1010", 3);
  open(1010, "周强");
  ASSERT_EQ(chat->convRecordArray().size(), 3u);
  navigation().popToRootViewControllerAnimated(false);
  settle();
  // A caller that forgets to ask for a reload.
  chat->setConvId("1011");
  chat->setTitleStr("吴霞");
  chat->setTalkType(0);
  chat->setNeedUpdateTag(false);
  navigation().pushViewController(chat, false);
  settle();
  EXPECT_TRUE(chat->convRecordArray().empty());
  EXPECT_EQ(screenText().find("m1"), std::string::npos) << screenText();
}

TEST_F(ChatScreen, LongTextsTravelThroughTheFileService) {
  struct Case {
    std::string text;
    bool longMessage;
  };
  const std::vector<Case> cases = {
      {std::string(1790, 'a'), false},
      {std::string(1791, 'b'), true},
      {[] {
         std::string s;
         for (int i = 0; i < 597; ++i) s += "长";
         return s;
       }(),
       true},
  };
  open(1002, "张丽");
  size_t uploads = 0;
  for (const auto& c : cases) {
    const size_t before = sent().size();
    ASSERT_TRUE(tap(*chat->messageTextField()));
    chat->messageTextField()->setText(c.text);
    pressReturn();  // the Send key: the text goes, no line break is typed
    ASSERT_TRUE(pumpUntil([&] { return sent().size() == before + 1; })) << c.text.size();
    const auto request = sent().back();
    EXPECT_EQ(chat->messageTextField()->text(), "");
    if (!c.longMessage) {
      EXPECT_EQ(request.value("msgType", 0), 0);
      EXPECT_EQ(request.value("text", ""), c.text);
      EXPECT_EQ(servers().files().uploadKeys().size(), uploads);
      continue;
    }
    ++uploads;
    EXPECT_EQ(request.value("msgType", 0), 7);
    ASSERT_EQ(servers().files().uploadKeys().size(), uploads);
    const std::string key = servers().files().uploadKeys().back();
    EXPECT_EQ(servers().files().uploadedFile(key), c.text);
    EXPECT_EQ(request.value("fileKey", ""), key);
    EXPECT_EQ(request.value("fileSize", 0u), c.text.size());
    EXPECT_EQ(request.value("head", ""), conv::cutToUnits(c.text, conv::kLongMsgHeadUnits));
    auto record = last();
    EXPECT_EQ(record->msg_type.get(), 7);
    EXPECT_EQ(record->file_size.get(), std::to_string(c.text.size()));
    EXPECT_EQ(record->msg_body.get(), key);
    EXPECT_TRUE(pumpUntil([&] { return record->send_flag.get() == 1; }));
  }
}

// A long text whose file cannot be written stays in the input: nothing is
// stored and nothing goes out.
TEST_F(ChatScreen, ALongTextWhoseFileCannotBeWrittenStaysInTheInput) {
  open(1002, "张丽");
  // The receive folder is a plain file: nothing can be written under it.
  const std::filesystem::path folder = StringUtil::newRcvFilePath();
  std::filesystem::remove_all(folder);
  std::ofstream(folder) << "not a folder";
  const size_t before = sent().size();
  const size_t shown = chat->convRecordArray().size();
  const std::string text(1800, 'c');
  ASSERT_TRUE(tap(*chat->messageTextField()));
  chat->messageTextField()->setText(text);
  pressReturn();
  settle();
  EXPECT_EQ(chat->messageTextField()->text(), text);
  EXPECT_EQ(chat->convRecordArray().size(), shown);
  EXPECT_EQ(sent().size(), before);
  std::filesystem::remove(folder);
  std::filesystem::create_directories(folder);
}

TEST_F(ChatScreen, AnUploadKeyThatIsNoFileNameOrAFailedUploadLeavesTheLongMessageFailed) {
  struct Case {
    std::string key;
    int status;
  };
  const std::vector<Case> cases = {{"../../outside", 0}, {"a/b", 0}, {"", 500}};
  open(1004, "李芳");
  for (const auto& c : cases) {
    servers().files().setUploadKey(c.key);
    servers().files().setUploadStatus(c.status);
    const size_t before = sent().size();
    ASSERT_TRUE(tap(*chat->messageTextField()));
    chat->messageTextField()->setText(std::string(2000, 'k'));
    pressReturn();
    ASSERT_TRUE(pumpUntil([&] { return last() && last()->isLongMsg() && last()->send_flag.get() == 3; }))
        << c.key << " " << c.status;
    EXPECT_EQ(sent().size(), before);  // no long-message notice
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(StringUtil::newRcvFilePath()) / "../../outside.txt"));
    settle();
    EXPECT_FALSE(lastFailureMark()->hidden);
  }
  // Sent again once the service answers as it should.
  servers().files().setUploadKey("");
  servers().files().setUploadStatus(0);
  dropKeyboard();
  ASSERT_TRUE(tap(*lastFailureMark()));
  ASSERT_NE(ModalPanel::frontPanel(), nullptr);
  ModalPanel::frontPanel()->tapButtonAtIndex(1);
  ASSERT_TRUE(pumpUntil([&] { return last()->send_flag.get() == 1; }));
  EXPECT_EQ(sent().back().value("msgType", 0), 7);
}

// The menu comes a moment after the press, once the screen has taken the
// first responder from the input (the keyboard goes down).
TEST_F(ChatScreen, TheMenuShowsAMomentAfterTheScreenTakesTheFirstResponder) {
  storeRecords("1004", 1);
  open(1004, "李芳");
  ASSERT_TRUE(tap(*chat->messageTextField()));
  ASSERT_TRUE(chat->messageTextField()->isFirstResponder());
  auto cell = chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, 1});
  ASSERT_NE(cell, nullptr);
  const Rect r = cell->convertRectToView(cell->bounds(), nullptr);
  ASSERT_TRUE(window().longPress(Point{r.midX(), r.midY()}));
  platform::RunLoop::main().runUntilIdle();
  auto& menu = MenuController::shared();
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_FALSE(chat->messageTextField()->isFirstResponder());
  advance(std::chrono::milliseconds(49));
  EXPECT_FALSE(menu.isMenuVisible());
  advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(menu.isMenuVisible());
  // Leaving the chat takes its menu and the pressed bubble's light along.
  ASSERT_TRUE(conv::bubbleOfCell(*cell)->highlighted);
  ASSERT_NE(chat->navigationController(), nullptr);
  chat->navigationController()->popViewControllerAnimated(false);
  settle();
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_FALSE(conv::bubbleOfCell(*cell)->highlighted);
}

TEST_F(ChatScreen, LongPressOffersCopyAndDeleteOfAText) {
  storeRecords("1004", 2);
  open(1004, "李芳");
  auto cell = chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, 2});
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(longPress(*cell));
  auto& menu = MenuController::shared();
  ASSERT_TRUE(menu.isMenuVisible());
  std::vector<std::string> titles;
  for (const auto& item : menu.visibleMenuItems()) titles.push_back(item.title);
  EXPECT_EQ(titles, (std::vector<std::string>{StringUtil::getLocalizableString("copy"),
                                              StringUtil::getLocalizableString("delete"),
                                              StringUtil::getLocalizableString("forward")}));
  // The pressed bubble is lit while the menu shows.
  ASSERT_NE(conv::bubbleOfCell(*cell), nullptr);
  EXPECT_TRUE(conv::bubbleOfCell(*cell)->highlighted);
  ASSERT_TRUE(menu.tapItemAtIndex(0));
  EXPECT_EQ(Pasteboard::generalPasteboard().string(), "m2");
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_FALSE(conv::bubbleOfCell(*cell)->highlighted);

  cell = chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, 2});
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(longPress(*cell));
  ASSERT_TRUE(menu.tapItemAtIndex(1));
  settle();
  ASSERT_EQ(chat->convRecordArray().size(), 1u);
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordCountBy("1004"), 1);
  for (const auto& shown : chat->chatTableView()->visibleCells()) {
    auto* bubble = conv::bubbleOfCell(*shown);
    EXPECT_FALSE(bubble && bubble->highlighted);
  }
  // The loading row offers nothing.
  auto loadingRow = chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, 0});
  ASSERT_NE(loadingRow, nullptr);
  ASSERT_TRUE(longPress(*loadingRow));
  EXPECT_FALSE(menu.isMenuVisible());
}

}  // namespace

namespace {

TEST_F(ChatScreen, TheBarFollowsTheKeyboardAFifthOfASecondLateByWholePoints) {
  open(1002, "张丽");
  platform::NotificationCenter::defaultCenter().post(kKeyboardWillHideNotification);
  settle();
  const double down = chat->footerView()->frame().minY();
  const double list = chat->chatTableView()->frame().height();
  struct Case {
    double reported;
    double taken;
  };
  // The height as "%0.0f" gives it: to the nearest point, a half to the
  // even one.
  for (const Case c : {Case{216.4, 216}, Case{216.5, 216}, Case{217.5, 218}, Case{253.7, 254}}) {
    platform::NotificationCenter::defaultCenter().post(
        kKeyboardWillShowNotification, {},
        {{kKeyboardFrameEndUserInfoKey, nlohmann::json::array({0, 480 - c.reported, 320, c.reported})}});
    advance(std::chrono::milliseconds(150));
    EXPECT_DOUBLE_EQ(chat->footerView()->frame().minY(), down) << c.reported << ": moved before 0.2 s";
    advance(std::chrono::milliseconds(100));
    EXPECT_DOUBLE_EQ(chat->footerView()->frame().minY(), down - c.taken) << c.reported;
    EXPECT_DOUBLE_EQ(chat->chatTableView()->frame().height(), list - c.taken) << c.reported;
    platform::NotificationCenter::defaultCenter().post(kKeyboardWillHideNotification);
    settle();
    EXPECT_DOUBLE_EQ(chat->footerView()->frame().minY(), down) << c.reported;
  }
}

}  // namespace
