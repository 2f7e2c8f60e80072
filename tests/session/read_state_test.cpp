// Read receipts, read sync between the user's devices and the special
// lists against the test IM server.
#include "im_state_fixture.h"

#include "imserver/message_codec.h"
#include "imserver/read_state_codec.h"
#include "session/receipts/msg_conn.h"
#include "store/conv/receipt_dao.h"
#include "util/StringUtil.h"

namespace sessiontest {
namespace {

class ReadState : public ImStateE2E {
 protected:
  void SetUp() override {
    ImStateE2E::SetUp();
    MsgConn::getConn()->setMsgReadArray(nlohmann::json::array());
  }
  void TearDown() override {
    MsgConn::getConn()->setMsgReadArray(nlohmann::json::array());
    ImStateE2E::TearDown();
  }
  nlohmann::json record(const std::string& convId, int32_t sender, const std::string& time, int64_t originId,
                        int receipt, int msgFlag) {
    return {{"conv_id", convId},          {"emp_id", std::to_string(sender)}, {"msg_type", "0"},
            {"msg_body", "text " + time}, {"msg_time", time},                {"read_flag", msgFlag == 1 ? "1" : "0"},
            {"msg_flag", msgFlag},        {"send_flag", "1"},                {"file_name", ""},
            {"file_size", "0"},           {"origin_msg_id", std::to_string(originId)},
            {"receipt_msg_flag", receipt}};
  }
  int32_t storeRecord(const nlohmann::json& r) {
    auto stored = db()->addConvRecord(nlohmann::json::array({r}));
    return stored ? (*stored)["msg_id"].get<int32_t>() : -1;
  }
  void addSingle(const std::string& peer) {
    db()->addConversation(nlohmann::json::array({{{"conv_id", peer}, {"conv_type", "0"}, {"conv_title", peer},
                                                  {"recv_flag", "0"}, {"create_emp_id", std::to_string(kMyEmpId)},
                                                  {"create_time", "1700000000"}}}));
  }
  std::string readState(int32_t msg, int32_t emp) {
    auto rows = db()->querySql({"select read_flag, read_time from msg_read_state where msg_id = ? and emp_id = ?",
                                {msg, emp}});
    if (rows.size() != 1) return "none";
    return std::to_string(rows[0].value("read_flag", -1)) + "@" + std::to_string(rows[0].value("read_time", 0));
  }
  int readNoticeFlag(int32_t id) {
    auto rows = db()->querySql({"select read_notice_flag from conv_records where id = ?", {id}});
    return rows.size() == 1 ? rows[0].value("read_notice_flag", -1) : -9;
  }
  int unreadIn(const std::string& convId) {
    auto rows = db()->querySql({"select count(*) as n from conv_records where conv_id = ? and read_flag = 1", {convId}});
    return rows[0]["n"].get<int>();
  }
};

TEST_F(ReadState, ReceiptRoundTripRecordsExactlyTheReaderOfTheOwnMessage) {
  ASSERT_TRUE(loginToState4());
  storeAndLoadDirectory();
  addSingle("1002");
  const int64_t msgId = c->getNewMsgId();
  const int32_t own = storeRecord(record("1002", kMyEmpId, "1700000100", msgId, 1, 0));
  ASSERT_GT(own, 0);
  EXPECT_EQ(readState(own, 1002), "0@0");
  ASSERT_TRUE(c->sendMsgAndConvTypeAndMsgTypeAndMsgAndMsgIdAndTimeAndReceiptMsgFlag("1002", 0, 0, "text", msgId,
                                                                                    c->getCurrentTime(), 1));
  ASSERT_TRUE(im().requests().waitFor(61, 3s));
  EXPECT_EQ(im().requests().withCommand(61)[0].fields["receiptFlag"], 1);

  // A reader outside the conversation, an id that is only a prefix of the
  // message's, and another notice kind change nothing.
  const uint64_t id = static_cast<uint64_t>(msgId);
  ASSERT_TRUE(im().pushPacket(75, imserver::encodeMsgReadNotice(1003, kMyEmpId, id, 1, 1700000200)));
  ASSERT_TRUE(im().pushPacket(75, imserver::encodeMsgReadNotice(1002, kMyEmpId, id / 10, 1, 1700000200)));
  ASSERT_TRUE(im().pushPacket(75, imserver::encodeMsgReadNotice(1002, kMyEmpId, id, 2, 1700000200)));
  ASSERT_TRUE(im().pushPacket(75, imserver::encodeMsgReadNotice(1002, kMyEmpId, id, 1, 1700000300)));
  ASSERT_TRUE(pumpUntil([&] { return !imNotices("CONVERSATION_NOTIFICATION", 21).empty(); }));
  auto read = imNotices("CONVERSATION_NOTIFICATION", 21);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].info["MSG_ID"], own);
  EXPECT_EQ(readState(own, 1002), "1@1700000300");
  EXPECT_EQ(ReceiptDAO::getDataBase()->getReadUserCountOfMsg(own), 1);
}

TEST_F(ReadState, AReadNoticeReachesOwnTextsSentFromAnotherDevice) {
  ASSERT_TRUE(loginToState4());
  storeAndLoadDirectory();
  addSingle("1002");
  // Texts the user sent with a receipt asked from another device come back
  // with the user as sender; a received one with a receipt asked as well.
  auto text = [](uint32_t sender, uint32_t receiver, uint64_t msgId, const std::string& body) {
    imserver::MsgNotice n;
    n.senderId = sender;
    n.receiverId = receiver;
    n.msgId = msgId;
    n.time = 1700000100;
    n.receiptFlag = imserver::kReceiptAsked;
    n.content = imserver::textContent(body);
    return n;
  };
  constexpr uint64_t kPlain = 9000000000201ULL, kSplit = 9000000000202ULL, kReceived = 9000000000203ULL;
  ASSERT_NE(im().pushMessageTo(kMyEmpId, text(kMyEmpId, 1002, kPlain, "plain")), 0u);
  ASSERT_NE(im().pushMessageTo(kMyEmpId, text(kMyEmpId, 1002, kSplit, "look [#sunset.jpg] nice")), 0u);
  ASSERT_NE(im().pushMessageTo(kMyEmpId, text(1002, kMyEmpId, kReceived, "theirs")), 0u);
  auto idsOf = [&](const char* where) {
    std::vector<int32_t> ids;
    for (const auto& row : db()->querySql(std::string("select id from conv_records where conv_id = '1002' and ") +
                                          where + " order by id")) {
      ids.push_back(row["id"].get<int32_t>());
    }
    return ids;
  };
  // Each own record is stored with an unread row for the peer.
  ASSERT_TRUE(pumpUntil([&] {
    return idsOf("emp_id = 1002").size() == 1 &&
           db()->querySql("select * from msg_read_state where emp_id = 1002").size() == 4;
  }));
  const std::vector<int32_t> own = idsOf("emp_id = 1001");
  ASSERT_EQ(own.size(), 4u);
  const int32_t received = idsOf("emp_id = 1002")[0];

  // Notices are handled in order: one for the received text and one from a
  // reader outside the chat come first and change nothing.
  ASSERT_TRUE(im().pushPacket(75, imserver::encodeMsgReadNotice(1002, kMyEmpId, kReceived, 1, 1700000200)));
  ASSERT_TRUE(im().pushPacket(75, imserver::encodeMsgReadNotice(1003, kMyEmpId, kSplit, 1, 1700000200)));
  ASSERT_TRUE(im().pushPacket(75, imserver::encodeMsgReadNotice(1002, kMyEmpId, kPlain, 1, 1700000300)));
  ASSERT_TRUE(im().pushPacket(75, imserver::encodeMsgReadNotice(1002, kMyEmpId, kSplit, 1, 1700000400)));
  ASSERT_TRUE(pumpUntil([&] { return imNotices("CONVERSATION_NOTIFICATION", 21).size() >= 4; }));
  std::vector<int32_t> announced;
  for (const auto& seen : imNotices("CONVERSATION_NOTIFICATION", 21)) announced.push_back(seen.info["MSG_ID"].get<int32_t>());
  EXPECT_EQ(announced, own);
  EXPECT_EQ(readState(own[0], 1002), "1@1700000300");
  for (size_t i = 1; i < own.size(); ++i) EXPECT_EQ(readState(own[i], 1002), "1@1700000400") << i;
  for (int32_t id : own) {
    EXPECT_EQ(ReceiptDAO::getDataBase()->getReadStateOfMsgId(id), StringUtil::getLocalizableString("receipt_msg_read"));
  }
  EXPECT_EQ(readState(received, 1002), "none");
  EXPECT_EQ(readNoticeFlag(received), 0);
}

TEST_F(ReadState, OwnReceiptTextsOfTheOfflineBatchGetTheirReadStateRows) {
  ASSERT_TRUE(loginToState4());
  storeAndLoadDirectory();
  addSingle("1002");
  // Sent by the user from another device while this one was away: the
  // offline batch brings them with the rest. A received text asks nothing.
  ASSERT_TRUE(db()->saveOfflineMsgs(nlohmann::json::array({record("1002", kMe, "1700000150", 9100, 1, 0),
                                                           record("1002", kMe, "1700000160", 9101, 0, 0),
                                                           record("1002", 1002, "1700000170", 9102, 1, 1)})));
  auto idOf = [&](int64_t origin) {
    auto rows = db()->querySql({"select id from conv_records where origin_msg_id = ?", {std::to_string(origin)}});
    return rows.size() == 1 ? rows[0]["id"].get<int32_t>() : -1;
  };
  const int32_t asked = idOf(9100);
  ASSERT_GT(asked, 0);
  EXPECT_EQ(readState(asked, 1002), "0@0");
  EXPECT_EQ(readState(idOf(9101), 1002), "none");
  EXPECT_EQ(readState(idOf(9102), 1002), "none");
  // A read notice has its row to mark.
  ASSERT_TRUE(im().pushPacket(75, imserver::encodeMsgReadNotice(1002, kMe, 9100, 1, 1700000300)));
  ASSERT_TRUE(pumpUntil([&] { return readState(asked, 1002) == "1@1700000300"; })) << readState(asked, 1002);
}

TEST_F(ReadState, OwnReadNoticeIsMarkedSentOnlyForTheExactMessage) {
  ASSERT_TRUE(loginToState4());
  storeAndLoadDirectory();
  addSingle("1002");
  const int32_t received = storeRecord(record("1002", 1002, "1700000100", 123456, 1, 1));
  // Its id with a digit more: a prefix match would take it too.
  const int32_t longer = storeRecord(record("1002", 1002, "1700000101", 1234567, 1, 1));
  ASSERT_GT(received, 0);
  ASSERT_GT(longer, 0);
  auto r = db()->getConvRecordByMsgId(std::to_string(received));
  ASSERT_TRUE(r);
  ASSERT_TRUE(c->sendMsgReadNotice(*r));
  ASSERT_TRUE(pumpUntil([&] { return !imNotices("CONVERSATION_NOTIFICATION", 38).empty(); }));
  auto sent = imNotices("CONVERSATION_NOTIFICATION", 38);
  EXPECT_EQ(sent[0].info["MSG_ID"], received);
  EXPECT_EQ(sent[0].info["origin_msg_id"], "123456");
  EXPECT_EQ(readNoticeFlag(received), 1);
  EXPECT_EQ(readNoticeFlag(longer), 0);
  auto notice = im().requests().withCommand(73);
  ASSERT_EQ(notice.size(), 1u);
  EXPECT_EQ(notice[0].fields["senderId"], 1002);
}

TEST_F(ReadState, ReadSyncMarksConversationsReadUpToTheirTimes) {
  ASSERT_TRUE(loginToState4());
  storeAndLoadDirectory();
  addSingle("1002");
  int64_t origin = 500;
  for (const char* t : {"1700000100", "1700000200", "1700000300"}) storeRecord(record("1002", 1002, t, ++origin, 0, 1));
  db()->addConversation(nlohmann::json::array({{{"conv_id", "g7"}, {"conv_type", "1"}, {"conv_title", "team"},
                                                {"create_emp_id", "1001"}, {"create_time", "1700000000"}}}));
  storeRecord(record("g7", 1003, "1700000100", 601, 0, 1));
  addSingle("1004");
  storeRecord(record("1004", 1004, "1700000100", 701, 0, 1));
  ASSERT_EQ(unreadIn("1002"), 3);

  // 60 entries claimed and sent: only the first 50 are read, so the one for
  // 1004 at the end is left out; a group id of 20 bytes has no room for its
  // terminator and is refused.
  std::vector<imserver::ReadSyncEntry> entries;
  entries.push_back({1700000200, 1, 1002, ""});
  entries.push_back({1700000100, 2, 0, "g7"});
  entries.push_back({1700000100, 2, 0, std::string(20, 'x')});
  entries.push_back({1700000100, 9, 1004, ""});
  while (entries.size() < 55) entries.push_back({1, 1, 5000 + static_cast<uint32_t>(entries.size()), ""});
  entries.push_back({1700000100, 1, 1004, ""});
  ASSERT_TRUE(im().pushPacket(187, imserver::encodeReadSync(entries)));
  ASSERT_TRUE(pumpUntil([&] { return !imNotices("CONVERSATION_NOTIFICATION", 41).empty(); }));
  EXPECT_EQ(unreadIn("1002"), 1);
  EXPECT_EQ(unreadIn("g7"), 0);
  EXPECT_EQ(unreadIn("1004"), 1);
  auto info = imNotices("CONVERSATION_NOTIFICATION", 41)[0].info;
  EXPECT_EQ(info["all_unread_msg_count"], 2);
  ASSERT_GE(info["unread_msg_count_array"].size(), 2u);
  EXPECT_EQ(info["unread_msg_count_array"][0], (nlohmann::json{{"conv_id", "1002"}, {"unread_msg_count", 1}}));
  EXPECT_EQ(info["unread_msg_count_array"][1], (nlohmann::json{{"conv_id", "g7"}, {"unread_msg_count", 0}}));
  EXPECT_EQ(info["unread_msg_count_array"].size(), 48u);  // of 50 read: a bad kind, a 20-byte id

  // During the offline phase a sync is only collected; the batch store
  // applies it after the offline records.
  c->isOfflineMsgFinish = false;
  ASSERT_TRUE(im().pushPacket(187, imserver::encodeReadSync({{1700000300, 1, 1002, ""}})));
  ASSERT_TRUE(pumpUntil([&] { return MsgConn::getConn()->msgReadArray().size() == 1; }));
  EXPECT_EQ(unreadIn("1002"), 1);
  EXPECT_EQ(imNotices("CONVERSATION_NOTIFICATION", 41).size(), 1u);
  ASSERT_TRUE(db()->saveOfflineMsgs(nlohmann::json::array({record("1002", 1002, "1700000250", 99, 0, 1)})));
  EXPECT_EQ(unreadIn("1002"), 0);
  EXPECT_TRUE(MsgConn::getConn()->msgReadArray().empty());
  c->isOfflineMsgFinish = true;
}

TEST_F(ReadState, AReadSyncDuringAPhaseWithoutOfflineMessagesIsAppliedAtItsEnd) {
  ASSERT_TRUE(loginToState4());
  addSingle("1002");
  addSingle("1004");
  int64_t origin = 800;
  for (const char* t : {"1700000100", "1700000200"}) storeRecord(record("1002", 1002, t, ++origin, 0, 1));
  storeRecord(record("1004", 1004, "1700000100", ++origin, 0, 1));
  // Left over from an earlier phase: not this phase's to apply.
  MsgConn::getConn()->setMsgReadArray(nlohmann::json::array({{{"conv_id", "1004"}, {"msg_timestamp", 1800000000}}}));

  // A phase whose count never comes: it ends after its deadline with no
  // offline message, and the sync that came meanwhile is applied then.
  im().silence(85);
  ASSERT_TRUE(c->getOfflineMsgNum());
  ASSERT_TRUE(im().pushPacket(187, imserver::encodeReadSync({{1700000300, 1, 1002, ""}})));
  ASSERT_TRUE(pumpUntil([&] { return !MsgConn::getConn()->msgReadArray().empty(); }));
  EXPECT_EQ(MsgConn::getConn()->msgReadArray().size(), 1u);
  ASSERT_TRUE(pumpUntil([&] { return c->offlineCompletionDone.load() && c->connStatus() == 4; }, 20s, 100ms));
  EXPECT_EQ(unreadIn("1002"), 0);
  EXPECT_EQ(unreadIn("1004"), 1);
  im().silence(85, false);
}

TEST_F(ReadState, SpecialListStampsAndBlackMarks) {
  // The stamp text: special before the bar, white after it.
  struct Case {
    std::string text;
    int32_t special, white;
  };
  for (const Case& k : std::vector<Case>{{"123|456", 123, 456}, {"123", 0, 0}, {"", 0, 0}, {"|9", 0, 9}}) {
    c->newBlacklistUpdateTime = k.text;
    EXPECT_EQ(c->getSpeicalTime(), k.special) << k.text;
    EXPECT_EQ(c->getWhiteTime(), k.white) << k.text;
  }
  ASSERT_TRUE(loginToState4());
  storeAndLoadDirectory();
  c->setNewBlacklistTimeAndWhiteTime(10, 500);
  // 1003 is special (kind 1 added, user type 0, hide type 1) and the user
  // is on its white list with an older stamp than the one kept.
  imserver::SpecialEntry special{1003, {1, 0, 1}};
  imserver::WhiteEntry white{{1003, 1001, 77}, {1, 0}};
  ASSERT_TRUE(im().pushSpecialList({special}, {white}));
  ASSERT_TRUE(pumpUntil([&] {
    return !db()->querySql("select * from black_list where user_id = 1003").empty() && c->getSpeicalTime() == 0;
  }));
  EXPECT_EQ(c->newBlacklistUpdateTime.get(), "0|500");
  auto rows = db()->querySql("select isblack from black_list where user_id = 1003");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["isblack"], 0);
  EXPECT_EQ(db()->querySql("select * from white_list where special_id = 1003 and white_id = 1001").size(), 1u);

  // The notice removes the user's white-list row: the black mark is set,
  // and a newer white stamp replaces the kept one.
  imserver::WhiteEntry removed{{1003, 1001, 900}, {3, 0}};
  ASSERT_TRUE(im().pushPacket(132, imserver::encodeSpecialListNotice({}, {removed}, 20)));
  // The stamp is kept before the lists are stored: wait for both.
  ASSERT_TRUE(pumpUntil([&] {
    auto black = db()->querySql("select isblack from black_list where user_id = 1003");
    return c->getSpeicalTime() == 20 && !black.empty() && black[0]["isblack"] == 1;
  }));
  EXPECT_EQ(c->getWhiteTime(), 900);
  EXPECT_EQ(db()->querySql("select isblack from black_list where user_id = 1003")[0]["isblack"], 1);
  EXPECT_TRUE(db()->querySql("select * from white_list where special_id = 1003").empty());
}

}  // namespace
}  // namespace sessiontest
