// Opening and leaving a chat against the test IM server: the presence query
// for the peer or the members, the muted mark on the title bar, the phone
// button, the robot's greeting, the automatic download of received voice
// clips and long messages as their rows are built, and the clip that stops
// when the chat is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"
#include "Conv/talk_session_view_controller.h"
#include "FileAssistant/voice_codec.h"
#include "imserver/commands.h"
#include "imserver/file_service.h"
#include "imserver/message_files.h"
#include "platform/atomic_file.h"
#include "platform/audio_session.h"
#include "platform/notification_center.h"
#include "platform/proximity_sensor.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "session/conn.h"
#include "session/presence/status_conn.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/emp.h"
#include "store/records/session_records.h"
#include "store/side/robot_dao.h"
#include "support/chat_fixture.h"
#include "support/demo_groups.h"
#include "support/tone_clip.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

namespace {

using namespace platform::ui;
namespace fs = std::filesystem;
namespace cmd = imserver::cmd;

class ChatOpen : public testsupport::ChatScreenFixture {
 protected:
  void SetUp() override {
    ChatScreenFixture::SetUp();
    UserDefaults::setMaxSendFileSize(30);  // the resumable file service
    platform::AudioSession::sharedInstance().reset();
    Application::shared().reset();
  }
  void TearDown() override {
    if (MenuController::shared().isMenuVisible()) MenuController::shared().setMenuVisible(false, false);
    Application::shared().reset();
    ChatScreenFixture::TearDown();
  }

  uint32_t peerId() const { return userId() == 1002 ? 1003 : 1002; }
  std::string peer() const { return std::to_string(peerId()); }
  imserver::MessageFiles& files() { return servers().files().messageFiles(); }

  // A received record of the peer's chat, newest; its local id.
  // `fileSize`: a clip's seconds, a long message's or file's bytes.
  int32_t storeReceived(const std::string& type, const std::string& body, const std::string& fileName,
                        const std::string& sendFlag = "1", const std::string& fileSize = "2") {
    auto stored = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
        {{{"conv_id", peer()}, {"emp_id", peer()}, {"msg_type", type}, {"msg_body", body},
          {"msg_time", std::to_string(conn::getConn()->getCurrentTime() + 5)}, {"read_flag", "0"},
          {"msg_flag", "1"}, {"send_flag", sendFlag}, {"file_name", fileName}, {"file_size", fileSize},
          {"is_set_redstate", "1"}}}));
    if (!stored) return 0;
    const auto& v = (*stored)["msg_id"];
    return std::stoi(v.is_string() ? v.get<std::string>() : v.dump());
  }

  std::shared_ptr<ConvRecord> shown(int32_t id) const {
    for (const auto& r : chat->convRecordArray()) {
      if (r->msgId.get() == id) return r;
    }
    return nullptr;
  }

  // The file service's downloads of the key so far.
  size_t downloadsOf(const std::string& key) {
    size_t n = 0;
    for (const auto& r : files().requests()) {
      auto it = r.params.find("token");
      if (r.method == "GET" && it != r.params.end() && it->second == key) ++n;
    }
    return n;
  }

  // The status queries for users (kind 3) the server received.
  std::vector<nlohmann::json> userStatusQueries() const {
    std::vector<nlohmann::json> out;
    for (const auto& r : received(cmd::kStatusQuery)) {
      if (r.fields.value("kind", 0) == 3) out.push_back(r.fields);
    }
    return out;
  }

  void openGroup(const std::string& convId) {
    chat->setLast_msg_id(0);
    openChat(1, convId, "group", OrvixDAO::getDatabase()->getAllConvEmpBy(convId));
    ASSERT_EQ(topScreen(), chat.get());
  }

  void leaveChat() {
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
};

// ----- presence -----

TEST_F(ChatOpen, OpeningAChatAsksForThePresenceOfThePeerOrOfTheMembers) {
  auto status = StatusConn::getConn();
  // A single chat asks for the peer.
  size_t before = userStatusQueries().size();
  openChat(0, peer(), "peer");
  EXPECT_EQ(status->curViewController().get(), static_cast<StatusViewSource*>(chat.get()));
  ASSERT_TRUE(pumpUntil([&] { return userStatusQueries().size() > before; }));
  EXPECT_EQ(userStatusQueries().back()["ids"], nlohmann::json::array({peerId()}));
  // Leaving: the status layer no longer follows the chat.
  leaveChat();
  EXPECT_NE(status->curViewController().get(), static_cast<StatusViewSource*>(chat.get()));

  // A group opened from the list (no members handed in) asks for its
  // stored members, the user left out.
  before = userStatusQueries().size();
  chat->setLast_msg_id(0);
  chat->setConvEmps({});
  openChat(1, testsupport::kDemoDevGroup, "group");
  ASSERT_TRUE(pumpUntil([&] { return userStatusQueries().size() > before; }));
  std::vector<uint32_t> expected;
  for (const auto& emp : OrvixDAO::getDatabase()->getAllConvEmpBy(testsupport::kDemoDevGroup)) {
    if (static_cast<uint32_t>(emp->emp_id()) != userId()) expected.push_back(static_cast<uint32_t>(emp->emp_id()));
  }
  ASSERT_FALSE(expected.empty());
  auto asked = userStatusQueries().back()["ids"].get<std::vector<uint32_t>>();
  std::sort(asked.begin(), asked.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(asked, expected);
}

// ----- the muted mark -----

TEST_F(ChatOpen, AMutedGroupShowsItsMarkOnTheTitleBarAndASingleChatNever) {
  auto db = OrvixDAO::getDatabase();
  // The single chat exists and is muted too.
  db->addConversation(nlohmann::json::array({{{"conv_id", peer()},
                                              {"conv_type", "0"},
                                              {"conv_title", "peer"},
                                              {"recv_flag", "1"},
                                              {"create_emp_id", std::to_string(userId())},
                                              {"create_time", "1700000000"}}}));
  db->updateRcvMsgFlagOfConvByConvIdAndRcvMsgFlag(peer(), 1);
  ASSERT_TRUE(db->getRcvMsgFlagOfConvByConvId(peer()));
  struct Case {
    const char* name;
    int talkType;
    bool muted;
    bool mark;
  };
  const Case cases[] = {
      {"muted single chat", 0, true, false},
      {"muted group", 1, true, true},
      {"group that rings", 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.talkType == 1) {
      db->updateRcvMsgFlagOfConvByConvIdAndRcvMsgFlag(testsupport::kDemoDevGroup, c.muted ? 1 : 0);
      openGroup(testsupport::kDemoDevGroup);
    } else {
      openChat(0, peer(), "peer");
    }
    ImageView* mark = chat->rcvFlagView();
    ASSERT_EQ(mark != nullptr, c.mark);
    // Held, so that no view made after the chat is left can take its address.
    const std::shared_ptr<View> held = mark ? mark->shared_from_this() : nullptr;
    if (mark) {
      // On the title bar, its right side 49 points in from the screen's
      // right edge, left of the title-bar buttons.
      EXPECT_EQ(mark->superview(), &navigation().navigationBar());
      EXPECT_FALSE(mark->hidden);
      const Rect onScreen = mark->convertRectToView(mark->bounds(), nullptr);
      EXPECT_DOUBLE_EQ(onScreen.maxX(), window().bounds().width() - 49);
    }
    leaveChat();
    // The mark goes with the chat.
    EXPECT_EQ(chat->rcvFlagView(), nullptr);
    if (mark) {
      for (const auto& sub : navigation().navigationBar().subviews()) EXPECT_NE(sub, held);
    }
  }
}

// ----- the details button and the back button -----

TEST_F(ChatOpen, TheDetailsButtonFollowsTheKindAndTheUsersMembership) {
  auto db = OrvixDAO::getDatabase();
  const std::string group = testsupport::kDemoDevGroup;
  const nlohmann::json me = nlohmann::json::array({{{"conv_id", group}, {"emp_id", std::to_string(userId())}}});
  struct Case {
    const char* name;
    int talkType;
    std::string convId;
    bool removed;  // the user was taken out of the group
    bool shown;
    const char* picture;
    bool enabled;
    bool maySend;
  };
  const Case cases[] = {
      {"single chat", 0, peer(), false, true, "SingleMember.png", true, true},
      {"group of the user", 1, group, false, true, "GroupMember.png", true, true},
      {"group the user left", 1, group, true, true, "GroupMember_disable.png", false, false},
      {"two-party kind", 8, peer() + "|" + std::to_string(userId()), false, false, "", false, true},
      {"a bar in any kind's id", 0, peer() + "|" + std::to_string(userId()), false, false, "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.removed) db->deleteConvEmp(me);
    if (c.talkType == 1) {
      openGroup(c.convId);
    } else {
      openChat(c.talkType, c.convId, "peer");
    }
    Button* details = chat->addButton();
    ASSERT_TRUE(details);
    EXPECT_EQ(!details->hidden, c.shown);
    if (c.shown) {
      auto picture = details->currentBackgroundImage();
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->name, c.picture);
      EXPECT_EQ(details->enabled(), c.enabled);
    }
    EXPECT_EQ(chat->sendMsgEnable(), c.maySend);
    leaveChat();
    if (c.removed) db->addConvEmp(me);
  }
}

TEST_F(ChatOpen, FromTheListOfAllChatsTheBackButtonReadsBackUntilReadStatesArrive) {
  auto backTitle = [&] {
    for (const auto& item : chat->navigationItem().leftBarButtonItems) {
      if (auto* b = dynamic_cast<Button*>(item->customView.get())) return b->currentTitle();
    }
    return std::string();
  };
  auto startsWith = [](const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; };
  const std::string back = StringUtil::getLocalizableString("back");
  const std::string chats = StringUtil::getLocalizableString("main_chats");
  ASSERT_NE(back, chats);
  chat->setFromType(6);
  openChat(0, peer(), "peer");
  EXPECT_TRUE(startsWith(backTitle(), back)) << backTitle();
  // The read states of the user's other devices set the usual title again.
  session::postImNotification("CONVERSATION_NOTIFICATION", 41, {{"unread", 0}});
  settle();
  EXPECT_TRUE(startsWith(backTitle(), chats)) << backTitle();
  leaveChat();
  // Opened from elsewhere it reads the chats' title.
  chat->setFromType(0);
  openChat(0, peer(), "peer");
  EXPECT_TRUE(startsWith(backTitle(), chats)) << backTitle();
  leaveChat();
}

// ----- a group that only this device knows -----

TEST_F(ChatOpen, ReopeningALocalGroupNoticesOnlyTheMembersNotYetIn) {
  auto db = OrvixDAO::getDatabase();
  auto c = conn::getConn();
  auto member = [&](int id) { return db->getEmployeeById(std::to_string(id)); };
  const int first = peerId() == 1002 ? 1003 : 1002;
  const int second = 1004;
  const int third = 1005;
  for (int id : {first, second, third}) ASSERT_TRUE(member(id)) << id;
  const std::string convId = conv::talkSessionUtil2::getNewConvIdByNowTime(c->getSCurrentTime());
  conv::talkSessionUtil2::createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
      1, convId, "local", c->getSCurrentTime(), std::vector<std::shared_ptr<Emp>>{member(first), member(second)}, 0);
  auto notices = [&] {
    std::vector<std::string> out;
    for (const auto& r : db->getConvRecordByAndLimitAndOffset(convId, 100, 0)) {
      if (r->msg_type.get() == 8) out.push_back(r->msg_body.get());
    }
    return out;
  };
  const size_t before = notices().size();
  auto reopen = [&](std::vector<std::shared_ptr<Emp>> members) {
    chat->setLast_msg_id(-1);
    openChat(1, convId, "local", std::move(members));
    ASSERT_EQ(topScreen(), chat.get());
    EXPECT_EQ(chat->last_msg_id(), -1);  // still unknown to the server
    leaveChat();
  };
  // The members it had already: no notice.
  reopen({member(first), member(second)});
  EXPECT_EQ(notices().size(), before);
  // One more: a notice that names only the new one.
  reopen({member(first), member(second), member(third)});
  auto after = notices();
  ASSERT_EQ(after.size(), before + 1);
  const std::string name = member(third)->getEmpName();
  std::string expected = StringUtil::getLocalizableString("group_notify_you_invite_x_join_group");
  expected.replace(expected.find("%@"), 2, name);
  EXPECT_EQ(after.back(), expected);
  // Opening it again with the same members adds none.
  reopen({member(first), member(second), member(third)});
  EXPECT_EQ(notices().size(), before + 1);
}

// ----- offline messages -----

TEST_F(ChatOpen, UpToTenOfflineMessagesAreAddedOneByOneAndMoreReloadTheNewestPage) {
  auto db = OrvixDAO::getDatabase();
  struct Case {
    int count;
    bool reloaded;
  };
  int round = 0;
  for (const Case c : {Case{10, false}, Case{11, true}}) {
    SCOPED_TRACE(c.count);
    openChat(0, peer(), "peer");
    const size_t before = chat->convRecordArray().size();
    nlohmann::json notices = nlohmann::json::array();
    std::vector<std::string> bodies;
    const int32_t now = conn::getConn()->getCurrentTime() + 100 * ++round;
    for (int i = 0; i < c.count; ++i) {
      bodies.push_back("离线" + std::to_string(round) + "-" + std::to_string(i));
      auto stored = db->addConvRecord(nlohmann::json::array(
          {{{"conv_id", peer()}, {"emp_id", peer()}, {"msg_type", "0"}, {"msg_body", bodies.back()},
            {"msg_time", std::to_string(now + i)}, {"read_flag", "1"}, {"msg_flag", "1"}, {"send_flag", "1"}}}));
      ASSERT_TRUE(stored);
      const auto& id = (*stored)["msg_id"];
      notices.push_back({{"msg_id", id.is_string() ? id.get<std::string>() : id.dump()}, {"conv_id", peer()}});
    }
    // A message of another chat in the same burst is not this list's.
    notices.push_back({{"msg_id", "999999"}, {"conv_id", "1007"}});
    auto object = std::make_shared<OrvixNotification>();
    object->cmdId = 20;
    platform::NotificationCenter::defaultCenter().post("CONVERSATION_NOTIFICATION", std::any(object),
                                                       {{"offline_msgs", notices}});
    settle();
    const auto& shown = chat->convRecordArray();
    // Either way the list ends with the burst, oldest first, and all of it
    // is read.
    const size_t expectedSize = c.reloaded ? 10 : before + c.count;
    ASSERT_EQ(shown.size(), expectedSize);
    const size_t tail = std::min<size_t>(shown.size(), bodies.size());
    for (size_t i = 0; i < tail; ++i) {
      EXPECT_EQ(shown[shown.size() - tail + i]->msg_body.get(), bodies[bodies.size() - tail + i]);
    }
    EXPECT_TRUE(db->getNotReadMsgId(peer()).empty());
    leaveChat();
  }
}

// ----- the phone button -----

TEST_F(ChatOpen, ThePhoneButtonShowsForAPeerWithANumberAndCallsOrOffersTheNumbers) {
  auto db = OrvixDAO::getDatabase();
  const std::string mobile = db->getEmployeeById(peer())->emp_mobile();
  ASSERT_FALSE(mobile.empty());
  struct Case {
    const char* name;
    std::string tel;
    std::string mobile;
    bool shown;
    size_t menuItems;  // 0: one number, called at once
  };
  const Case cases[] = {
      {"mobile only", "", mobile, true, 0},
      {"office and mobile", "010-5550", mobile, true, 2},
      {"no number", "", "", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db->updateUserTelephone(c.tel, peer()));
    ASSERT_TRUE(db->updateUserMobile(c.mobile, peer()));
    Application::shared().reset();
    openChat(0, peer(), "peer");
    Button& phone = *chat->telButton();
    EXPECT_EQ(!phone.hidden, c.shown);
    EXPECT_EQ(phone.enabled(), c.shown);
    // The button as the title bar offers it.
    BarButtonItem* item = nullptr;
    for (const auto& i : chat->navigationItem().rightBarButtonItems) {
      if (i->customView.get() == &phone) item = i.get();
    }
    ASSERT_TRUE(item);
    EXPECT_EQ(item->press(), c.shown);
    settle();
    if (!c.shown) {
      EXPECT_TRUE(Application::shared().openedURLs().empty());
    }
    if (c.shown) {
      if (c.menuItems == 0) {
        EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"tel:" + c.mobile}));
        EXPECT_FALSE(MenuController::shared().isMenuVisible());
      } else {
        EXPECT_TRUE(Application::shared().openedURLs().empty());
        ASSERT_TRUE(MenuController::shared().isMenuVisible());
        EXPECT_EQ(MenuController::shared().menuItems.size(), c.menuItems);
        MenuController::shared().setMenuVisible(false, false);
      }
    }
    leaveChat();
  }
  // A group has no phone button.
  openGroup(testsupport::kDemoDevGroup);
  EXPECT_TRUE(chat->telButton()->hidden);
  EXPECT_FALSE(chat->telButton()->enabled());
}

// The details and back buttons close the phone menu they would otherwise
// leave over the next screen.
TEST_F(ChatOpen, TheDetailsAndBackButtonsCloseThePhoneMenuFirst) {
  auto db = OrvixDAO::getDatabase();
  ASSERT_TRUE(db->updateUserTelephone("010-5550", peer()));
  ASSERT_TRUE(db->updateUserMobile("13800000000", peer()));
  openChat(0, peer(), "peer");
  auto itemOf = [&](Button* b) -> BarButtonItem* {
    for (const auto& i : chat->navigationItem().rightBarButtonItems) {
      if (i->customView.get() == b) return i.get();
    }
    return nullptr;
  };
  BarButtonItem* phone = itemOf(chat->telButton());
  BarButtonItem* details = itemOf(chat->addButton());
  ASSERT_TRUE(phone && details);
  EXPECT_TRUE(phone->press());
  settle();
  ASSERT_TRUE(MenuController::shared().isMenuVisible());
  EXPECT_TRUE(details->press());
  settle();
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  EXPECT_NE(topScreen(), chat.get());
  navigation().popViewControllerAnimated(false);
  settle();
  ASSERT_EQ(topScreen(), chat.get());
  // The back button too.
  EXPECT_TRUE(phone->press());
  settle();
  ASSERT_TRUE(MenuController::shared().isMenuVisible());
  chat->backButtonPressed();
  settle();
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  EXPECT_NE(topScreen(), chat.get());
  leaveChat();
}

// Opening a chat shows the status bar that another screen hid; a group's
// title is its name and member count in a label cut in its middle, a
// single chat's the plain title.
TEST_F(ChatOpen, OpeningShowsTheStatusBarAndAGroupTitleWithItsCount) {
  Application::shared().statusBarHidden = true;
  openGroup(testsupport::kDemoDevGroup);
  EXPECT_FALSE(Application::shared().statusBarHidden);
  auto title = chat->navigationItem().titleView;
  ASSERT_TRUE(title);
  EXPECT_EQ(title->frame(), (Rect(0, 0, 120, 44)));
  ASSERT_EQ(title->subviews().size(), 1u);
  auto* label = dynamic_cast<Label*>(title->subviews().front().get());
  ASSERT_TRUE(label);
  const int members = OrvixDAO::getDatabase()->getAllConvEmpNumByConvId(testsupport::kDemoDevGroup);
  EXPECT_EQ(label->text, "group(" + std::to_string(members) + ")");
  EXPECT_EQ(label->frame(), (Rect(-13, 0, 160, 44)));
  EXPECT_EQ(label->lineBreakMode, LineBreakMode::TruncateMiddle);
  EXPECT_EQ(label->textAlignment, TextAlignment::Center);
  leaveChat();
  openChat(0, peer(), "peer");
  EXPECT_FALSE(chat->navigationItem().titleView);
  EXPECT_EQ(chat->title(), "peer");
  leaveChat();
}

// The recording overlays stand over the middle of the list with their
// pictures and hints (tag 11); the microphone turns without end; the input
// takes the Send key.
TEST_F(ChatOpen, TheRecordingOverlaysAndTheInputAreBuiltAsTheBarExpects) {
  openChat(0, peer(), "peer");
  struct Case {
    View* overlay;
    const char* hintKey;
    Rect hintFrame;
  };
  const Case cases[] = {
      {chat->talkIconView(), "chats_talksession_message_audio_cancel", Rect(0, 90, 131, 20)},
      {chat->talkIconWarningView(), "chats_talksession_message_audio_too_short", Rect(0, 90, 131, 20)},
      {chat->talkIconCancelView(), "chats_talksession_message_audio_cancel_tips", Rect(6, 90, 119, 26)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hintKey);
    ASSERT_TRUE(c.overlay);
    EXPECT_TRUE(c.overlay->hidden);
    EXPECT_EQ(c.overlay->frame(), (Rect(94.5, 200, 131, 120)));
    EXPECT_TRUE(dynamic_cast<ImageView*>(c.overlay));
    auto* hint = dynamic_cast<Label*>(c.overlay->viewWithTag(11));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text, StringUtil::getLocalizableString(c.hintKey));
    EXPECT_EQ(hint->frame(), c.hintFrame);
  }
  // The microphone with the seconds inside it.
  ImageView* microphone = nullptr;
  for (const auto& sub : chat->talkIconView()->subviews()) {
    if (auto* image = dynamic_cast<ImageView*>(sub.get()); image && image->animationImages.size() == 3) microphone = image;
  }
  ASSERT_TRUE(microphone);
  EXPECT_TRUE(microphone->animating);
  EXPECT_EQ(microphone->animationDuration, 1.0);
  EXPECT_EQ(microphone->frame(), (Rect(32.75, 5, 65.5, 60)));
  ASSERT_EQ(microphone->subviews().size(), 1u);
  auto* seconds = dynamic_cast<Label*>(microphone->subviews().front().get());
  ASSERT_TRUE(seconds);
  EXPECT_EQ(seconds->frame(), (Rect(0, 65, 65.5, 20)));
  EXPECT_EQ(chat->messageTextField()->returnKeyType, ReturnKeyType::Send);
  leaveChat();
}

// ----- the robot's greeting -----

TEST_F(ChatOpen, AChatWithARobotEndsWithItsGreetingOnceEachTimeItOpens) {
  const std::string greeting = "您好，我是回声机器人";
  ASSERT_TRUE(RobotDAO::getDatabase()->saveRobotInfo(nlohmann::json::array(
      {{{"robot_id", 1005}, {"robot_type", 1}, {"robot_attr", 0}, {"robot_greetings", greeting}}})));
  auto greetings = [&] {
    size_t n = 0;
    for (const auto& r : OrvixDAO::getDatabase()->getConvRecordsBeforeAndLimit("1005", std::nullopt, 100)) {
      if (r->msg_body.get() == greeting) ++n;
    }
    return n;
  };
  openChat(0, "1005", "回声机器人");
  ASSERT_FALSE(chat->convRecordArray().empty());
  auto last = chat->convRecordArray().back();
  EXPECT_EQ(last->msg_body.get(), greeting);
  EXPECT_EQ(last->msg_flag.get(), 1);
  EXPECT_EQ(greetings(), 1u);
  // A later message of the robot's, then the chat again: the greeting
  // moved to the end, still one.
  ASSERT_TRUE(OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
      {{{"conv_id", "1005"}, {"emp_id", "1005"}, {"msg_type", "0"}, {"msg_body", "later"},
        {"msg_time", std::to_string(conn::getConn()->getCurrentTime() + 1)}, {"read_flag", "0"},
        {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", ""}, {"file_size", "0"}}})));
  leaveChat();
  advance(std::chrono::seconds(5));
  openChat(0, "1005", "回声机器人");
  ASSERT_FALSE(chat->convRecordArray().empty());
  EXPECT_EQ(chat->convRecordArray().back()->msg_body.get(), greeting);
  EXPECT_EQ(greetings(), 1u);
  leaveChat();

  // Someone who is no robot greets nobody.
  openChat(0, peer(), "peer");
  for (const auto& r : chat->convRecordArray()) EXPECT_NE(r->msg_body.get(), greeting);
}

// ----- received clips and long messages -----

TEST_F(ChatOpen, AReceivedClipOrLongMessageDownloadsOnceWhenItsRowIsBuilt) {
  const fs::path clip = home.path() / "service.amr";
  testsupport::writeToneAmrClip(clip, 2);
  std::ifstream in(clip, std::ios::binary);
  const std::string amr((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(amr.empty());
  struct Case {
    const char* name;
    const char* type;
    bool expired;         // the service no longer holds it
    const char* sendFlag;  // "-1": an earlier answer left no usable file
    bool downloaded;
    size_t requests;
  };
  const Case cases[] = {
      {"clip", "2", false, "1", true, 1},
      {"long message", "7", false, "1", true, 1},
      {"expired clip", "2", true, "1", false, 1},
      {"clip without a usable file", "2", false, "-1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool voice = std::string(c.type) == "2";
    const std::string text = "the whole long text";
    const std::string key = files().putFile(voice ? amr : text, voice ? "clip.amr" : "long.txt");
    if (c.expired) files().expire(key);
    const int32_t id =
        storeReceived(c.type, key, voice ? key + ".amr" : "the whole", c.sendFlag, voice ? "2" : std::to_string(text.size()));
    ASSERT_NE(id, 0);
    openChat(0, peer(), "peer");
    auto record = shown(id);
    ASSERT_TRUE(record);
    const std::string path = voice ? conv::talkSessionUtil::getAudioPath(*record)
                                   : conv::talkSessionUtil::getLongMsgPath(*record);
    if (c.requests > 0) {
      ASSERT_TRUE(pumpUntil([&] {
        settle();
        return downloadsOf(key) == c.requests && !record->isDownLoading.get();
      })) << "the row did not fetch its file";
    }
    // The rows drawn again fetch nothing more.
    for (int i = 0; i < 3; ++i) {
      chat->reloadTableData();
      settle();
    }
    EXPECT_TRUE(pumpUntil([&] { return !record->isDownLoading.get(); }));
    EXPECT_EQ(downloadsOf(key), c.requests);
    EXPECT_EQ(fs::exists(path), c.downloaded);
    if (c.expired) {
      EXPECT_EQ(record->download_flag.get(), 6);
      EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(id))->send_flag.get(), -1);
    }
    leaveChat();
  }
}

// ----- leaving stops the clip -----

TEST_F(ChatOpen, LeavingTheChatStopsTheClipThatPlays) {
  openChat(0, peer(), "peer");
  const std::string name = "leaving.amr";
  testsupport::writeToneAmrClip(fs::path(StringUtil::newRcvFilePath()) / name, 2);
  const int32_t id = storeReceived("2", "leaving", name);
  ASSERT_NE(id, 0);
  reloadChat();
  ASSERT_TRUE(shown(id));
  const int index = static_cast<int>(chat->convRecordArray().size()) - 1;
  auto cell = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(index));
  ASSERT_TRUE(cell);
  View* bubble = cell->contentView().viewWithTag(500);
  ASSERT_TRUE(bubble);
  // Never played: its dot shows until the clip starts.
  View* dot = cell->contentView().viewWithTag(303);
  ASSERT_TRUE(dot);
  EXPECT_FALSE(dot->hidden);
  ASSERT_TRUE(tap(*bubble));
  ASSERT_FALSE(chat->curRecordPath().empty());
  EXPECT_TRUE(dot->hidden);
  // The tapped bubble dims for a moment.
  EXPECT_DOUBLE_EQ(bubble->alpha, 0.5);
  advance(std::chrono::milliseconds(350));
  EXPECT_DOUBLE_EQ(bubble->alpha, 1.0);
  auto& sensor = platform::ProximitySensor::shared();
  auto& session = platform::AudioSession::sharedInstance();
  EXPECT_TRUE(sensor.isMonitoringEnabled());
  EXPECT_TRUE(session.isActive());
  // Held to the ear: the earpiece.
  sensor.setClose(true);
  settle();
  EXPECT_EQ(session.category(), platform::AudioSession::kCategoryPlayAndRecord);

  leaveChat();
  EXPECT_EQ(chat->curRecordPath(), "");
  EXPECT_FALSE(sensor.isMonitoringEnabled());
  EXPECT_FALSE(session.isActive());
  // The sensor no longer reaches a chat that is gone: no route banner.
  sensor.setClose(false);
  settle();
  EXPECT_TRUE(chat->listenModeView()->hidden);
  // Back in the chat, the clip plays again from a tap, and its end stops
  // its bubble as before.
  openChat(0, peer(), "peer");
  cell = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(index));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->contentView().viewWithTag(303)->hidden);
  ASSERT_TRUE(tap(*cell->contentView().viewWithTag(500)));
  EXPECT_FALSE(chat->curRecordPath().empty());
  advance(std::chrono::seconds(4));
  settle();
  EXPECT_EQ(chat->curRecordPath(), "");
}

}  // namespace
