// The login chain, sending and the receive road against the test IM server.
#include "session_fixture.h"

#include "platform/local_notifications.h"
#include "session/login_chain.h"
#include "store/conv/orvix_dao.h"
#include "store/records/session_records.h"

namespace sessiontest {
namespace {

constexpr int32_t kPeer = 1002;  // a colleague in the demo directory

// Most tests here follow one path: loginToState4() brings the session up, then a send through c or
// a push through im() sets work going, and pumpUntil() runs until a notice or a request shows the
// result. Only then are the store and the server's lists read, because the answers arrive
// asynchronously. Of the CONVERSATION_NOTIFICATION commands, 13 reports an acknowledged send, 14 a
// refused one and 19 a stored incoming message.
class MessageRoad : public SessionE2E {
 protected:
  void SetUp() override {
    SessionE2E::SetUp();
    // The fixture keeps its own pointer to the hooks, so a test can read the download count after
    // the session has used them. They must be installed before the login that triggers the chain.
    hooks = std::make_shared<RecordingChain>();
    session::setLoginChainHooks(hooks);
    // The notification centre is shared by the whole process, so alerts left by an earlier test
    // would otherwise be counted in presented().
    platform::LocalNotifications::shared().reset();
  }
  void TearDown() override {
    SessionE2E::TearDown();
    session::setLoginChainHooks(nullptr);
    // The next test logs the same user in from a fresh home folder.
    db()->closeSqliteDatabase();
    // A leftover id would let the next test find "1001" in lastUserId() although its own login had
    // stored nothing.
    db()->setLastUserId("");
  }

  // The default chain, with the own-avatar download recorded instead of run.
  struct RecordingChain : session::LoginChainHooks {
    // Atomic, so the test can read the count even if the hook runs on another thread.
    std::atomic<int> avatarDownloads{0};
    void downloadOwnAvatar() override { ++avatarDownloads; }
  };

  std::shared_ptr<OrvixDAO> db() { return OrvixDAO::getDatabase(); }

  nlohmann::json recordsOf(const std::string& convId) {
    // Sorting by record id puts the records in the order they were stored, which the tests rely on
    // when they index the result.
    return db()->querySql({"select * from conv_records where conv_id = ? order by id", {convId}});
  }

  // Collects the seen notices of one command in the order they came. Nothing is cleared between
  // calls, so a test that waits several times for the same command has to compare against an
  // earlier count.
  std::vector<Seen> conversationNotices(int cmdId) {
    std::vector<Seen> out;
    for (const Seen& s : seenNamed("CONVERSATION_NOTIFICATION")) {
      if (s.cmdId == cmdId) out.push_back(s);
    }
    return out;
  }

  // Builds a single-chat notice and leaves netId unset, so the server assigns one when it is
  // pushed. Each new message needs its own msgId, or it counts as a repeat; a group message also
  // needs convKind and groupId.
  imserver::MsgNotice textFrom(int32_t sender, uint64_t msgId, const std::string& text) {
    imserver::MsgNotice n;
    n.senderId = static_cast<uint32_t>(sender);
    n.receiverId = kMyEmpId;
    n.msgId = msgId;
    n.time = 1700000100;
    n.content = imserver::textContent(text);
    return n;
  }

  // An own record as the chat screen stores it before sending: state 0.
  int32_t storeOwnText(const std::string& convId, const std::string& text, int64_t msgId) {
    db()->addConversation(nlohmann::json::array({{{"conv_id", convId}, {"conv_type", "0"}, {"conv_title", convId},
                                                  {"recv_flag", "0"}, {"create_emp_id", std::to_string(kMyEmpId)},
                                                  {"create_time", "1700000000"}}}));
    // Two ids are in play: origin_msg_id is the id the message travels under, while the store
    // gives the record an id of its own. The later send must use the same msgId, so that its
    // acknowledgement can be matched to this record.
    nlohmann::json record = {{"conv_id", convId},  {"emp_id", std::to_string(kMyEmpId)}, {"msg_type", "0"},
                             {"msg_body", text},   {"msg_time", "1700000000"},       {"read_flag", "0"},
                             {"msg_flag", "0"},    {"send_flag", "0"},               {"file_name", ""},
                             {"file_size", "0"},   {"origin_msg_id", std::to_string(msgId)}};
    auto stored = db()->addConvRecord(nlohmann::json::array({record}));
    // Returns the store's record id, not the msgId passed in. Callers check for a value above 0,
    // since -1 means nothing was stored.
    return stored ? (*stored)["msg_id"].get<int32_t>() : -1;
  }

  int32_t sendStateOf(int32_t recordId) {
    auto r = db()->getConvRecordByMsgId(std::to_string(recordId));
    // -99 is none of the send states used here (0 sending, 1 sent, -1 failed), so a missing record
    // cannot pass for a failed one.
    return r ? r->send_flag.get() : -99;
  }

  std::shared_ptr<RecordingChain> hooks;
};

TEST_F(MessageRoad, LoginStoresTheUserTheSystemParametersAndTheStamps) {
  imserver::LoginReply reply;
  reply.maxGroupMembers = 321;
  reply.aliveInterval = 120;
  reply.statusPollInterval = 0;
  reply.authority = 6;
  reply.purview[0] = {7, 70};
  reply.stamps[imserver::kStampOwnAvatar] = 0;
  reply.robotStamp = 44;
  // The reply has to be in place before the login, which is when the server hands it out.
  im().setLoginReply(reply);
  ASSERT_TRUE(loginToState4());
  // No own message was waiting in the fresh store, so the login had nothing to send again.
  EXPECT_EQ(conversationNotices(13).size(), 0u);
  EXPECT_EQ(c->userId.get(), "1001");
  EXPECT_EQ(db()->lastUserId(), "1001");
  auto me = db()->searchEmp("1001");
  ASSERT_TRUE(me);
  EXPECT_FALSE((*me)["emp_name"].get<std::string>().empty());
  EXPECT_EQ(c->userName.get(), (*me)["emp_name"].get<std::string>());
  EXPECT_TRUE(OrvixUser::getDatabase()->searchUserByUserid("1001"));
  EXPECT_EQ(UserDefaults::getMaxGroupMember(), 321);
  EXPECT_EQ(c->maxGroupMember.load(), 321);
  EXPECT_EQ(UserDefaults::getAliveInterval(), 120);
  // The reply gave 0 for this interval, yet 180 is stored: a zero is replaced by a default, while
  // the 120 for the alive interval is kept as sent.
  EXPECT_EQ(UserDefaults::getStatusTimeInterval(), 180);
  EXPECT_EQ(UserDefaults::getCompId(), 1);
  EXPECT_EQ(AuthModel::getModel().auth(), 6);
  // The purview pair {7, 70} ends up as text on both sides, key "7" and value "70".
  EXPECT_EQ(AuthModel::getModel().authDic()["7"], "70");
  EXPECT_EQ(c->newRobotUpdateTime.load(), 44);
  EXPECT_EQ(*UserDefaults::getLastUserId(), "1001");
  EXPECT_EQ(hooks->avatarDownloads.load(), 1);  // an avatar stamp of 0 always downloads
}

TEST_F(MessageRoad, ATextIsSentAndItsAcknowledgementSetsTheSendState) {
  ASSERT_TRUE(loginToState4());
  int64_t msgId = c->getNewMsgId();
  int32_t record = storeOwnText("1002", "hello there", msgId);
  ASSERT_GT(record, 0);
  EXPECT_EQ(sendStateOf(record), 0);
  ASSERT_TRUE(c->sendMsgAndConvTypeAndMsgTypeAndMsgAndMsgIdAndTimeAndReceiptMsgFlag("1002", 0, 0, "hello there",
                                                                                    msgId, c->getCurrentTime(), 0));
  ASSERT_TRUE(pumpUntil([&] { return !conversationNotices(13).empty(); }));
  // The notice names the local record, not the msgId that went over the wire.
  EXPECT_EQ(conversationNotices(13)[0].info["MSG_ID"], record);
  EXPECT_EQ(sendStateOf(record), 1);
  auto sent = im().requests().withCommand(61);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields["text"], "hello there");
  // In a single chat the conversation id is the other person's employee id, so "1002" goes out as
  // the number 1002.
  EXPECT_EQ(sent[0].fields["receiverId"], kPeer);
  EXPECT_EQ(sent[0].fields["msgId"], static_cast<uint64_t>(msgId));

  // A refused message fails: state -1 and command 14 with its record id.
  im().setMessageAckResult(5);
  int64_t refusedId = c->getNewMsgId();
  int32_t refused = storeOwnText("1002", "refused", refusedId);
  // The send still returns true, because the refusal comes later with the server's answer. The
  // failure shows in the notice and the send state, not in the return value.
  ASSERT_TRUE(c->sendMsgAndConvTypeAndMsgTypeAndMsgAndMsgIdAndTimeAndReceiptMsgFlag("1002", 0, 0, "refused",
                                                                                    refusedId, 0, 0));
  ASSERT_TRUE(pumpUntil([&] { return !conversationNotices(14).empty(); }));
  EXPECT_EQ(conversationNotices(14)[0].info["MSG_ID"], refused);
  EXPECT_EQ(sendStateOf(refused), -1);
}

TEST_F(MessageRoad, FileAndLongMessagesGoOutWithTheirRecords) {
  ASSERT_TRUE(loginToState4());
  ASSERT_TRUE(c->sendMsgAndConvTypeAndMsgTypeAndFileSizeAndFileNameAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
      "1002", 0, 4, 2048, "report.pdf", "filekey1", c->getNewMsgId(), c->getCurrentTime(), 0));
  ASSERT_TRUE(c->sendLongMsgAndConvTypeAndMsgTypeAndFileSizeAndMessageHeadAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
      "1002", 0, 7, 5000, std::string(80, 'h'), "longkey", c->getNewMsgId(), c->getCurrentTime(), 0));
  // Waits for the second request of command 61, so that both messages are there to be indexed
  // below.
  auto second = im().requests().waitFor(61, 3s, 2);
  ASSERT_TRUE(second);
  auto sent = im().requests().withCommand(61);
  EXPECT_EQ(sent[0].fields["contentLength"], 346);
  EXPECT_EQ(sent[0].fields["fileSize"], 2048);
  EXPECT_EQ(sent[0].fields["fileName"], "report.pdf");
  EXPECT_EQ(sent[0].fields["fileKey"], "filekey1");
  EXPECT_EQ(sent[1].fields["contentLength"], 406);
  // A long message has no file name of its own; it is made from the file key, here "longkey" plus
  // ".txt".
  EXPECT_EQ(sent[1].fields["fileName"], "longkey.txt");
  // The head is cut to 50 characters: 80 were passed in and 50 go out.
  EXPECT_EQ(sent[1].fields["head"], std::string(50, 'h'));
  // Offline, nothing goes to the engine.
  c->userStatus = 2;
  EXPECT_FALSE(c->sendMsgAndConvTypeAndMsgTypeAndMsgAndMsgIdAndTimeAndReceiptMsgFlag("1002", 0, 0, "x", 1, 0, 0));
  EXPECT_EQ(im().requests().count(61), 2u);
}

TEST_F(MessageRoad, APushedMessageIsStoredOnceAcknowledgedOnceAndAnnounced) {
  ASSERT_TRUE(loginToState4());
  auto first = textFrom(kPeer, 9000000000001ULL, "pushed secret words");
  uint32_t netId = im().pushMessageTo(kMyEmpId, first);
  ASSERT_NE(netId, 0u);
  // Carrying the assigned net id makes the next push a true repeat, the same msgId and netId,
  // instead of a new delivery.
  first.netId = netId;
  ASSERT_EQ(im().pushMessageTo(kMyEmpId, first), netId);  // the server repeats it
  // A later message shows when the repeat has been handled (one queue).
  ASSERT_NE(im().pushMessageTo(kMyEmpId, textFrom(kPeer, 9000000000002ULL, "second")), 0u);
  // Notices and acknowledgements arrive separately, so both are awaited. The wait accepts more
  // than two, and the exact counts below then catch a repeat that was handled twice.
  ASSERT_TRUE(pumpUntil([&] { return conversationNotices(19).size() >= 2 && im().receiveAcks().size() >= 2; }));
  auto records = recordsOf("1002");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["msg_body"], "pushed secret words");
  // Both flags are 1 on a received record, where storeOwnText() writes 0 for an own one.
  EXPECT_EQ(records[0]["msg_flag"], 1);
  EXPECT_EQ(records[0]["read_flag"], 1);
  auto acks = im().receiveAcks();
  ASSERT_EQ(acks.size(), 2u);
  EXPECT_EQ(acks[0], std::make_pair(uint64_t{9000000000001ULL}, netId));
  auto notices = conversationNotices(19);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].userInfo["msg_notice"]["convId"], "1002");
  // As with sent messages, the notice carries the local record id, here as text, and not the
  // server's msgId.
  EXPECT_EQ(notices[0].userInfo["msg_notice"]["msgId"], std::to_string(records[0]["id"].get<int>()));
  // No conversation was stored beforehand, so receiving the message created it, under the sender's
  // id and as type 0.
  auto conv = db()->searchConversationBy("1002");
  ASSERT_TRUE(conv);
  EXPECT_EQ((*conv)["conv_type"], 0);

  // The text is on disk only in enciphered pages.
  std::string raw = testsupport::readFile(std::filesystem::path(StringUtil::getFileDir()) / "orvix.sqlite");
  // An empty file would pass the search below without proving anything.
  EXPECT_FALSE(raw.empty());
  EXPECT_EQ(raw.find("pushed secret words"), std::string::npos);
}

// A sender's client that cut the last character at the field's limit, or
// wrote one Latin-1 byte: the message is stored readable, then acknowledged.
TEST_F(MessageRoad, ATextThatIsNotAllUtf8IsStoredWithItsBadBytesReplaced) {
  ASSERT_TRUE(loginToState4());
  struct Case {
    uint64_t msgId;
    std::string sent;
    std::string stored;
  };
  // In the first case E9 opens a three-byte character but a space follows, so that byte becomes
  // U+FFFD, the bytes EF BF BD. In the second, E5 A5 BD is a whole character and the trailing E5
  // A5 a cut one, which is dropped without a replacement.
  const Case cases[] = {{9000000000021ULL, "caf\xE9 at noon", "caf\xEF\xBF\xBD at noon"},
                        {9000000000022ULL, "\xE5\xA5\xBD\xE5\xA5", "\xE5\xA5\xBD"}};
  for (const Case& k : cases) ASSERT_NE(im().pushMessageTo(kMyEmpId, textFrom(kPeer, k.msgId, k.sent)), 0u);
  ASSERT_TRUE(pumpUntil([&] { return conversationNotices(19).size() >= 2 && im().receiveAcks().size() >= 2; }));
  auto records = recordsOf("1002");
  ASSERT_EQ(records.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(records[i]["msg_body"], cases[i].stored);
    EXPECT_EQ(im().receiveAcks()[i].first, cases[i].msgId);
  }
}

// Crew groups are removed a week after their flight, at the next login;
// one whose flight is to come stays.
TEST_F(MessageRoad, ALoginRemovesTheCrewGroupsWhoseFlightIsOverAWeekAgo) {
  // The groups must already be in this user's database when the login opens it, so its folder and
  // database are made first.
  std::filesystem::create_directories(std::filesystem::path(StringUtil::getHomeDir()) / "1001");
  db()->initDatabase("1001");
  // The two create times are one second apart, so it is the date in the title's brackets that
  // decides: 2014 is long past, 2099 still to come.
  db()->addConversation(nlohmann::json::array(
      {{{"conv_id", "g100"}, {"conv_type", "1"}, {"conv_title", "Crew [2014-05-01]"}, {"create_time", "1"}},
       {{"conv_id", "g200"}, {"conv_type", "1"}, {"conv_title", "Crew [2099-05-01]"}, {"create_time", "2"}}}));
  ASSERT_TRUE(db()->getDbHandle());
  // Shows that both groups were really stored, so the missing one below was removed by the login.
  ASSERT_EQ(db()->querySql("select conv_id from conversation where conv_id like 'g%'").size(), 2u);
  ASSERT_TRUE(loginToState4());
  auto left = db()->querySql("select conv_id from conversation where conv_id like 'g%'");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["conv_id"], "g200");
}

TEST_F(MessageRoad, OnlyTheSamePairInARowIsAcknowledgedOnce) {
  ASSERT_TRUE(loginToState4());
  // A condition that stays false makes this a plain wait of 100 ms, so acknowledgements still
  // under way from the login are in the starting count.
  pumpUntil([] { return false; }, 100ms);
  const size_t before = im().receiveAcks().size();
  struct Case {
    int64_t msgId;
    int32_t netId;
    bool sent;
  };
  // Only the last pair is remembered, not every pair seen. The count therefore goes from n to n+1,
  // stays there for the repeat, then rises to n+2 and n+3, although the fourth pair equals the
  // first.
  const Case cases[] = {{9100000000001LL, 7, true},
                        {9100000000001LL, 7, false},  // the same pair again
                        {9100000000001LL, 8, true},   // the same message on another net id
                        {9100000000001LL, 7, true}};  // not the last pair any more
  size_t expected = before;
  for (const Case& k : cases) {
    c->sendRcvMsgAckWithMsgIdAndNetId(k.msgId, k.netId);
    if (k.sent) ++expected;
    ASSERT_TRUE(pumpUntil([&] { return im().receiveAcks().size() == expected; })) << k.netId;
  }
  // For the unsent case the loop's condition already holds and returns at once, so this extra wait
  // gives a wrongly sent acknowledgement time to show up.
  pumpUntil([] { return false; }, 50ms);
  EXPECT_EQ(im().receiveAcks().size(), expected);
  EXPECT_EQ(im().receiveAcks().back(), std::make_pair(uint64_t{9100000000001ULL}, uint32_t{7}));

  // Offline, nothing goes out.
  c->userStatus = 2;
  c->sendRcvMsgAckWithMsgIdAndNetId(9100000000002LL, 9);
  // Back online, an acknowledgement that had merely been held back could now go out. The unchanged
  // count shows it was dropped.
  c->userStatus = 0;
  pumpUntil([] { return false; }, 50ms);
  EXPECT_EQ(im().receiveAcks().size(), expected);
}

TEST_F(MessageRoad, AMultiPartTextBecomesOneRecordPerPartWithOneAcknowledgement) {
  ASSERT_TRUE(loginToState4());
  // The picture mark splits the text in three: the words before it, the picture and the words
  // after it.
  ASSERT_NE(im().pushMessageTo(kMyEmpId, textFrom(kPeer, 9000000000010ULL, "look [#sunset.jpg] nice")), 0u);
  ASSERT_TRUE(pumpUntil([&] { return conversationNotices(19).size() >= 3; }));
  auto records = recordsOf("1002");
  ASSERT_EQ(records.size(), 3u);
  // The suffix counts down over the parts: of three, the first stored record carries 3 and the
  // last carries 1.
  EXPECT_EQ(records[0]["origin_msg_id"], "9000000000010|3");
  EXPECT_EQ(records[1]["msg_type"], 1);
  // For a picture part the body is the file name without its extension.
  EXPECT_EQ(records[1]["msg_body"], "sunset");
  EXPECT_EQ(records[1]["file_name"], "sunset.jpg");
  EXPECT_EQ(records[2]["origin_msg_id"], "9000000000010|1");
  ASSERT_TRUE(pumpUntil([&] { return im().receiveAcks().size() >= 1; }));
  EXPECT_EQ(im().receiveAcks().size(), 1u);
}

TEST_F(MessageRoad, OwnMessagesStillSendingGoOutAgainAfterTheNextLogin) {
  // Stored while offline: the send is refused and the record stays at 0.
  std::filesystem::create_directories(std::filesystem::path(StringUtil::getHomeDir()) / "1001");
  db()->initDatabase("1001");
  int64_t msgId = 7777000001;
  int32_t record = storeOwnText("1002", "written offline", msgId);
  ASSERT_GT(record, 0);
  // No login has happened yet, so the send returns false, but the stored record keeps its state 0,
  // which marks it for the next login.
  EXPECT_FALSE(c->sendMsgAndConvTypeAndMsgTypeAndMsgAndMsgIdAndTimeAndReceiptMsgFlag("1002", 0, 0,
                                                                                     "written offline", msgId, 0, 0));
  ASSERT_TRUE(loginToState4());
  ASSERT_TRUE(pumpUntil([&] { return !conversationNotices(13).empty(); }));
  auto sent = im().requests().withCommand(61);
  ASSERT_EQ(sent.size(), 1u);
  // The message goes out again under its original id, which is how the acknowledgement finds the
  // stored record.
  EXPECT_EQ(sent[0].fields["msgId"], static_cast<uint64_t>(msgId));
  EXPECT_EQ(sent[0].fields["text"], "written offline");
  EXPECT_EQ(sendStateOf(record), 1);
}

TEST_F(MessageRoad, AGroupMessageNeverMakesItsReaderAMember) {
  ASSERT_TRUE(loginToState4());
  imserver::MsgNotice n = textFrom(kPeer, 9000000000020ULL, "hello group");
  n.convKind = 1;
  n.groupId = "g-unknown";
  ASSERT_NE(im().pushMessageTo(kMyEmpId, n), 0u);
  ASSERT_TRUE(pumpUntil([&] { return !conversationNotices(19).empty(); }));
  auto conv = db()->searchConversationBy("g-unknown");
  ASSERT_TRUE(conv);
  // Nothing is known about this group yet, so the text of its first message serves as the title.
  EXPECT_EQ((*conv)["conv_title"], "hello group");
  EXPECT_FALSE(db()->userExistInConvEmp("g-unknown"));
  EXPECT_TRUE(conversationNotices(35).empty());
  // An unknown group makes the client ask the server about it, by command 55 with the group's id.
  auto asked = im().requests().waitFor(55, 3s);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->fields["groupId"], "g-unknown");
}

TEST_F(MessageRoad, InTheBackgroundAStoredMessageRaisesALocalNotification) {
  ASSERT_TRUE(loginToState4());
  // Stands in for the application going to the background; the session itself stays online and
  // goes on receiving.
  manager->active = false;
  ASSERT_NE(im().pushMessageTo(kMyEmpId, textFrom(kPeer, 9000000000030ULL, std::string(31, 'x'))), 0u);
  ASSERT_TRUE(pumpUntil([&] { return !platform::LocalNotifications::shared().presented().empty(); }));
  auto shown = platform::LocalNotifications::shared().presented();
  ASSERT_EQ(shown.size(), 1u);
  // The alert shows the first 30 characters of the text after a colon. With 31 sent, this check
  // finds the 30 and the next one makes sure the last was cut.
  EXPECT_NE(shown[0].alertBody.find(":" + std::string(30, 'x')), std::string::npos);
  EXPECT_EQ(shown[0].alertBody.find(std::string(31, 'x')), std::string::npos);
  EXPECT_EQ(shown[0].userInfo["url"], "vivuruza://contactViewController");
}

// The notification goes out when the system allows any kind of it, and
// carries the sound only where sounds are allowed.
TEST_F(MessageRoad, TheLocalNotificationFollowsWhatTheSystemAllows) {
  ASSERT_TRUE(loginToState4());
  manager->active = false;
  struct Case {
    bool alerts, sounds, raised;
    bool badges = false;
  } cases[] = {{true, true, true},   {false, true, true},          {true, false, true},
               {false, false, false}, {false, false, true, true}};  // the badge alone
  uint64_t msgId = 9000000000040ULL;
  for (const auto& c : cases) {
    auto& center = platform::LocalNotifications::shared();
    // Empties the list of shown alerts, so each case counts just its own.
    center.reset();
    center.setAllowed(c.alerts, c.sounds);
    center.setBadgesAllowed(c.badges);
    // Notices add up over the cases, so each one waits for the count to pass its own starting
    // point.
    const size_t before = conversationNotices(19).size();
    // The id is raised for every case, from 9000000000041 on, because a repeated message would not
    // be announced again.
    ASSERT_NE(im().pushMessageTo(kMyEmpId, textFrom(kPeer, ++msgId, "ping")), 0u);
    // The message is stored and announced to the screens whether or not
    // the system shows it.
    ASSERT_TRUE(pumpUntil([&] { return conversationNotices(19).size() > before; })) << c.alerts << c.sounds;
    auto shown = center.presented();
    ASSERT_EQ(shown.size(), c.raised ? 1u : 0u) << c.alerts << c.sounds;
    if (c.raised) {
      EXPECT_EQ(shown[0].soundName, c.sounds ? platform::kLocalNotificationDefaultSoundName : "")
          << c.alerts << c.sounds;
    }
  }
  // The centre outlives this test, and the last case leaves alerts and sounds switched off.
  platform::LocalNotifications::shared().reset();
}

TEST_F(MessageRoad, TheUnreadTotalSentToTheServerCountsTheStoredUnreadMessages) {
  ASSERT_TRUE(loginToState4());
  ASSERT_NE(im().pushMessageTo(kMyEmpId, textFrom(kPeer, 9000000000040ULL, "one")), 0u);
  ASSERT_NE(im().pushMessageTo(kMyEmpId, textFrom(kPeer, 9000000000041ULL, "two")), 0u);
  ASSERT_TRUE(pumpUntil([&] { return conversationNotices(19).size() >= 2; }));
  ASSERT_TRUE(c->putUnreadMsgCountToServer());
  ASSERT_TRUE(pumpUntil([&] { return im().requests().count(115) >= 1; }));
  auto sent = im().requests().withCommand(115);
  // Two messages from one sender count as 2, so messages are counted, not conversations. The
  // fallback of -1 makes a missing field fail the check.
  EXPECT_EQ(sent.back().fields.value("count", -1), 2);
}

}  // namespace
}  // namespace sessiontest
