// Mass messages against the test IM server: one copy per receiver on the
// wire, acknowledged only once every copy is; refused, unanswered or
// unsendable mass records are marked failed.
#include "session_fixture.h"

#include "session/login_chain.h"
#include "session/mass_send.h"
#include "session/messages/mass_reply.h"
#include "session/session_tunables.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"

namespace sessiontest {
namespace {

class MassMessage : public SessionE2E {
 protected:
  void SetUp() override {
    SessionE2E::SetUp();
    session::setLoginChainHooks(std::make_shared<session::LoginChainHooks>());
  }
  void TearDown() override {
    SessionE2E::TearDown();
    session::setLoginChainHooks(nullptr);
    OrvixDAO::getDatabase()->closeSqliteDatabase();
    OrvixDAO::getDatabase()->setLastUserId("");
  }

  std::shared_ptr<MassDAO> mass() { return MassDAO::getDatabase(); }

  // A conversation to department 3 (1003 and 1004) and employee 1002,
  // and one text record in it as the chat screen stores it.
  std::shared_ptr<ConvRecord> storeMassText(const std::string& convId, const std::string& text) {
    // The directory part the receivers come from (the chain here syncs none).
    auto db = OrvixDAO::getDatabase();
    db->querySql("insert or replace into department(dept_id, dept_name, dept_parent, sub_dept) values (3, 'Sales', 1, '3')");
    db->querySql("insert or replace into emp_dept(emp_id, dept_id, rank_id) values (1003, 3, 8), (1004, 3, 8)");
    mass()->addConvMember(nlohmann::json::array({{{"conv_id", convId}, {"member_type", 0}, {"member_id", 3}},
                                                 {{"conv_id", convId}, {"member_type", 1}, {"member_id", 1002}}}));
    mass()->addConversation({{"conv_id", convId}, {"conv_title", ""}, {"create_emp_id", kMyEmpId},
                             {"create_time", c->getSCurrentTime()}, {"last_msg_id", -1}, {"emp_count", 3}});
    auto stored = mass()->addConvRecord({{"conv_id", convId}, {"emp_id", kMyEmpId}, {"msg_type", 0}, {"msg_body", text},
                                         {"msg_time", c->getSCurrentTime()}, {"msg_flag", 0}, {"send_flag", 0},
                                         {"read_flag", 0}});
    if (!stored) return nullptr;
    return mass()->getConvRecordByMsgId(std::to_string((*stored)["msg_id"].get<int>()));
  }
  int32_t sendStateOf(const ConvRecord& r) {
    return mass()->getConvRecordByMsgId(std::to_string(r.msgId.get()))->send_flag.get();
  }
  std::vector<Seen> massNotices(int cmdId) {
    std::vector<Seen> out;
    for (const Seen& s : seenNamed("CONVERSATION_NOTIFICATION")) {
      if (s.cmdId == cmdId && s.info.contains("mass_msg_id")) out.push_back(s);
    }
    return out;
  }
};

TEST_F(MassMessage, EveryReceiverGetsOneCopyAndTheRecordIsAcknowledgedOnceAllAre) {
  ASSERT_TRUE(loginToState4());
  auto record = storeMassText("mass-1", "to everyone");
  ASSERT_TRUE(record);
  EXPECT_EQ(mass()->getReceiverEmpIdsByConvId("mass-1"), (std::vector<int32_t>{1002, 1003, 1004}));
  ASSERT_TRUE(c->sendMassMsgAndConvRecord({}, *record));
  ASSERT_TRUE(pumpUntil([&] { return !massNotices(13).empty(); }));
  EXPECT_EQ(massNotices(13)[0].info["mass_msg_id"], record->msgId.get());
  EXPECT_EQ(sendStateOf(*record), 1);
  auto copies = im().requests().withCommand(61);
  ASSERT_EQ(copies.size(), 3u);
  std::set<int> receivers;
  for (const auto& copy : copies) {
    receivers.insert(copy.fields["receiverId"].get<int>());
    EXPECT_EQ(copy.fields["text"], "to everyone");
    EXPECT_EQ(copy.fields["receiptFlag"], 2);
    EXPECT_EQ(copy.fields["srcMsgId"], static_cast<uint64_t>(record->origin_msg_id.get()));
    EXPECT_EQ(copy.fields["msgId"], static_cast<uint64_t>(record->origin_msg_id.get()));
  }
  EXPECT_EQ(receivers, (std::set<int>{1002, 1003, 1004}));
  EXPECT_EQ(massNotices(14).size(), 0u);
  EXPECT_EQ(session::MassSendTracker::shared().pending(), 0u);
}

TEST_F(MassMessage, ARefusedOfflineOrUnansweredMassRecordIsMarkedFailed) {
  ASSERT_TRUE(loginToState4());
  // The server refuses the copies.
  im().setMessageAckResult(5);
  auto refused = storeMassText("mass-2", "refused");
  ASSERT_TRUE(c->sendMassMsgAndConvRecord({}, *refused));
  ASSERT_TRUE(pumpUntil([&] { return !massNotices(14).empty(); }));
  EXPECT_EQ(massNotices(14)[0].info["mass_msg_id"], refused->msgId.get());
  EXPECT_EQ(sendStateOf(*refused), -1);
  ASSERT_TRUE(pumpUntil([&] { return session::MassSendTracker::shared().pending() == 0; }));
  EXPECT_EQ(massNotices(14).size(), 1u);  // once, however many copies were refused
  EXPECT_EQ(massNotices(13).size(), 0u);

  // No answer at all: the deadline fails it.
  im().setMessageAckResult(0);
  im().silence(61);
  auto unanswered = storeMassText("mass-3", "unanswered");
  ASSERT_TRUE(c->sendMassMsgAndConvRecord({}, *unanswered));
  ASSERT_TRUE(im().requests().waitFor(61, 3s, 6));
  EXPECT_EQ(sendStateOf(*unanswered), 0);
  clock->advance(std::chrono::seconds(session::kMassSendAckTimeoutSeconds));
  ASSERT_TRUE(pumpUntil([&] { return massNotices(14).size() == 2; }));
  EXPECT_EQ(sendStateOf(*unanswered), -1);

  // Offline, nothing goes out and the record fails at once.
  const size_t before = im().requests().count(61);
  c->userStatus = 2;
  auto offline = storeMassText("mass-4", "offline");
  EXPECT_FALSE(c->sendMassMsgAndConvRecord({}, *offline));
  EXPECT_EQ(sendStateOf(*offline), -1);
  EXPECT_EQ(im().requests().count(61), before);
  // No receivers: the same.
  c->userStatus = 0;
  auto self = std::make_shared<Emp>();
  self->setEmpId(kMyEmpId);
  EXPECT_FALSE(c->sendMassMsgAndConvRecord({self}, *offline));
  EXPECT_EQ(im().requests().count(61), before);
}

// Receivers answer a copy with receipt flag 2 and the mass message's network
// id as source id. Each answer is an ordinary single-chat message; an answer
// from a receiver also becomes a reply row of the mass record, counted once
// per receiver however often they answer.
TEST_F(MassMessage, RepliesFromReceiversCountOncePerReceiverAndOthersStayOrdinaryMessages) {
  ASSERT_TRUE(loginToState4());
  auto record = storeMassText("mass-r", "lunch at noon");
  ASSERT_TRUE(record);
  const uint64_t source = static_cast<uint64_t>(record->origin_msg_id.get());
  auto orvix = OrvixDAO::getDatabase();
  auto chatRecords = [&](int32_t from) {
    return orvix->querySql({"select count(*) as n from conv_records where conv_id = ? and msg_flag = 1",
                            {std::to_string(from)}})[0]
        .value("n", -1);
  };
  auto replyRows = [&] {
    return mass()->querySql({"select emp_id, send_msg_id, msg_flag, read_flag, conv_id, msg_body from "
                             "mass_conv_records where msg_flag = 1 order by id"});
  };
  auto replyNotices = [&] {
    std::vector<Seen> out;
    for (const Seen& s : seenNamed("CONVERSATION_NOTIFICATION")) {
      if (s.cmdId == session::kMassReplyStoredCmd) out.push_back(s);
    }
    return out;
  };

  struct Case {
    const char* what;
    int32_t sender;
    uint64_t srcMsgId;
    int32_t counted;  // repliers counted afterwards
    size_t rows;      // reply rows afterwards
  };
  const Case cases[] = {
      {"a named receiver", 1002, source, 1, 1},
      {"the same receiver again", 1002, source, 1, 2},
      {"a receiver through the department", 1003, source, 2, 3},
      {"someone who is no receiver", 1005, source, 2, 3},
      {"a receiver, unknown source", 1004, source + 7, 2, 3},
      {"a receiver, no source", 1004, 0, 2, 3},
  };
  uint64_t msgId = 9100000000001ULL;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const int32_t before = chatRecords(k.sender);
    imserver::MsgNotice n;
    n.senderId = static_cast<uint32_t>(k.sender);
    n.receiverId = kMyEmpId;
    n.msgId = msgId++;
    n.time = 1700000200;
    n.receiptFlag = 2;
    n.srcMsgId = k.srcMsgId;
    n.content = imserver::textContent(std::string("reply ") + k.what);
    ASSERT_NE(im().pushMessageTo(kMyEmpId, n), 0u);
    ASSERT_TRUE(pumpUntil([&] { return chatRecords(k.sender) == before + 1; }));
    EXPECT_EQ(mass()->getReplyEmpCountByMsgId(record->msgId.get()), k.counted);
    EXPECT_EQ(replyRows().size(), k.rows);
    EXPECT_EQ(replyNotices().size(), k.rows);
  }
  const nlohmann::json rows = replyRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["emp_id"], 1002);
  EXPECT_EQ(rows[0]["send_msg_id"], record->msgId.get());
  EXPECT_EQ(rows[0]["read_flag"], 1);
  EXPECT_EQ(rows[0]["conv_id"], "mass-r");
  EXPECT_EQ(rows[0]["msg_body"], "reply a named receiver");
  EXPECT_EQ(rows[2]["emp_id"], 1003);
  EXPECT_EQ(mass()->getUnReadNumByMsgId(record->msgId.get()), 3);
  const Seen notice = replyNotices().back();
  EXPECT_EQ(notice.info["conv_id"], "mass-r");
  EXPECT_EQ(notice.info["mass_msg_id"], record->msgId.get());
  // The user's own records are not replies; the mass chat lists only them.
  EXPECT_EQ(mass()->getConvRecordCountBy("mass-r"), 1);

  // A repeat of a stored reply (its acknowledgement was lost) adds nothing.
  imserver::MsgNotice again;
  again.senderId = 1003;
  again.receiverId = kMyEmpId;
  again.msgId = 9100000000003ULL;
  again.time = 1700000200;
  again.receiptFlag = 2;
  again.srcMsgId = source;
  again.content = imserver::textContent("reply a receiver through the department");
  const size_t acks = im().receiveAcks().size();
  ASSERT_NE(im().pushMessageTo(kMyEmpId, again), 0u);
  ASSERT_TRUE(pumpUntil([&] { return im().receiveAcks().size() > acks; }));
  EXPECT_EQ(replyRows().size(), 3u);
  EXPECT_EQ(mass()->getReplyEmpCountByMsgId(record->msgId.get()), 2);
}

}  // namespace
}  // namespace sessiontest
