// The mass-message store: conversations, receivers, records and replies,
// their conversion, the upload and send-state updates and the copy of mass
// records into single chats.
#include "conv_fixture.h"
#include "store/conv/mass_dao.h"

using nlohmann::json;

namespace convtest {
namespace {

// Runs the mass store and the single-chat store on one database handle, since copying mass records
// into single chats works on the tables of both.
class MassTest : public ConvTest {
 protected:
  void SetUp() override {
    ConvTest::SetUp();
    mass_ = MassDAO::getDatabase();
    ASSERT_EQ(mass_->getDbHandle(), db_->getDbHandle());
  }

  void addMassConv(const std::string& id, int32_t emp_count = 3) {
    // The last_msg_id of -1 says that nothing has been sent yet, and the titling by the first
    // record depends on it.
    mass_->addConversation({{"conv_id", id}, {"conv_title", ""}, {"create_emp_id", 1001},
                            {"create_time", "100"}, {"last_msg_id", -1}, {"emp_count", emp_count}});
  }
  // A msg_flag of 0 makes it the user's own record. No origin_msg_id is given, so a test that
  // checks network ids must set one.
  json massRecord(const std::string& conv, int32_t type, const std::string& body, const std::string& time) const {
    return {{"conv_id", conv}, {"emp_id", 1001}, {"msg_type", type}, {"msg_body", body}, {"msg_time", time},
            {"msg_flag", 0},   {"send_flag", 0}, {"read_flag", 0}};
  }
  // The answers argument is the row id of the record replied to. A msg_flag of 1 marks the reply
  // as received, a read_flag of 1 as still unread. One sender needs a different origin for each
  // reply, because a repeated one is refused.
  json reply(const std::string& conv, int32_t emp, int32_t answers, const std::string& origin) const {
    return {{"conv_id", conv},   {"emp_id", emp},    {"msg_type", 0},          {"msg_body", "ok"},
            {"msg_time", "900"}, {"msg_flag", 1},    {"read_flag", 1},         {"send_msg_id", answers},
            {"origin_msg_id", origin}};
  }
  int32_t storeMass(const json& d) {
    auto r = mass_->addConvRecord(d);
    return r ? (*r)["msg_id"].get<int32_t>() : 0;
  }
  std::string massRow(const std::string& conv, const std::string& columns) const {
    return scalar("select " + columns + " from mass_conversation where conv_id = '" + conv + "'");
  }

  std::shared_ptr<MassDAO> mass_;
};

TEST_F(MassTest, TheFirstStoredRecordTitlesTheConversationAndEachOneBecomesItsLastMessage) {
  EXPECT_TRUE(mass_->isFirstSendMsg("m1"));  // no row yet
  addMassConv("m1");
  mass_->addConvMember(json::array({{{"conv_id", "m1"}, {"member_type", 0}, {"member_id", 10}},
                                    {{"conv_id", "m1"}, {"member_type", 1}, {"member_id", 2001}},
                                    {{"conv_id", "m1"}, {"member_type", 1}, {"member_id", 2001}},
                                    {{"conv_id", "m1"}, {"member_type", 1}, {"member_id", 2002}}}));
  EXPECT_EQ(scalar("select count(*) from mass_conv_member where conv_id = 'm1'"), "3");  // the twice-listed one once
  auto members = mass_->getConvMemberByConvId("m1");
  ASSERT_EQ(members.size(), 3u);
  // The member_type picks the alternative: 0 gives a Dept, 1 an Emp. Asking std::get for the wrong
  // one throws, so these lines check the type as well as the id.
  EXPECT_EQ(std::get<std::shared_ptr<Dept>>(members[0])->dept_id, 10);
  EXPECT_EQ(std::get<std::shared_ptr<Emp>>(members[2])->emp_id(), 2002);

  json tip = massRecord("m1", 8, "tips: 3 receivers", "100");
  tip["origin_msg_id"] = "";
  auto stored = mass_->addConvRecord(tip);
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["origin_msg_id"], std::to_string(conn_->next_id - 1));  // a fresh id
  EXPECT_FALSE(mass_->isFirstSendMsg("m1"));
  EXPECT_EQ(massRow("m1", "conv_title"), "");  // a tip never titles

  // The tip has already replaced the -1 in last_msg_id, so this text comes too late to title m1,
  // although it is the first one.
  json text = massRecord("m1", 0, "hello all", "200");
  text["origin_msg_id"] = "777";
  stored = mass_->addConvRecord(text);
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["origin_msg_id"], "777");
  EXPECT_EQ(massRow("m1", "conv_title"), "");  // only while last_msg_id is -1
  EXPECT_EQ(massRow("m1", "last_msg_id || '/' || last_msg_body || '/' || last_msg_time || '/' || last_msg_type"),
            std::to_string((*stored)["msg_id"].get<int>()) + "/hello all/200/0");
  EXPECT_FALSE(mass_->addConvRecord(text));  // same sender and network id

  json file = massRecord("m1", 4, "key", "300");
  file["file_name"] = "plan.pdf";
  ASSERT_GT(storeMass(file), 0);
  EXPECT_EQ(massRow("m1", "last_msg_body"), "plan.pdf");
  // A reply moves only the time: 900 replaces 300, while the id, body and sender still describe
  // the file sent before it.
  const std::string before = massRow("m1", "last_msg_id || '/' || last_msg_body || '/' || last_emp_id");
  ASSERT_GT(storeMass(reply("m1", 2001, 1, "r1")), 0);
  EXPECT_EQ(massRow("m1", "last_msg_id || '/' || last_msg_body || '/' || last_emp_id"), before);
  EXPECT_EQ(massRow("m1", "last_msg_time"), "900");

  // Without a tip line the first text titles the conversation.
  addMassConv("m2");
  ASSERT_GT(storeMass(massRecord("m2", 0, "first words", "10")), 0);
  ASSERT_GT(storeMass(massRecord("m2", 0, "second", "11")), 0);
  EXPECT_EQ(massRow("m2", "conv_title"), "first words");
  EXPECT_EQ(mass_->getConvRecordCountBy("m1"), 3);  // the user's records, the reply left out
  EXPECT_EQ(mass_->getConvRecordCountBy("none"), 0);
  // At times 100, 200 and 300, skipping one record leaves the middle one first whichever way the
  // list is sorted; the limit of 2 takes the rest.
  auto page = mass_->getConvRecordByAndLimitAndOffset("m1", 2, 1);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0]->msg_body.get(), "hello all");
  EXPECT_EQ(page[0]->recordType.get(), 2);
  EXPECT_EQ(page[0]->mass_total_emp_count.get(), 3);
}

TEST_F(MassTest, RowsConvertWithTheirDefaultsAndReplyCountsCountReceiversOnce) {
  addMassConv("m1", 5);
  int32_t sent = storeMass(massRecord("m1", 0, "hi", "100"));
  // This row goes in past the store, with most columns null and a network id in two parts, so the
  // conversion has to supply defaults and read 6014 out of 6014|2.
  exec("insert into mass_conv_records(id, conv_id, emp_id, msg_type, msg_flag, origin_msg_id) "
       "values (500, 'm1', 1001, 0, 0, '6014|2')");
  ASSERT_GT(storeMass(reply("m1", 2001, sent, "a")), 0);
  ASSERT_GT(storeMass(reply("m1", 2001, sent, "b")), 0);
  ASSERT_GT(storeMass(reply("m1", 2002, sent, "c")), 0);
  auto odd = mass_->getConvRecordByMsgId("500");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->origin_msg_id.get(), 6014);
  EXPECT_EQ(odd->is_set_redstate.get(), 0);
  EXPECT_EQ(odd->file_size.get(), "0");
  EXPECT_EQ(odd->mass_total_emp_count.get(), 5);
  // 2001 answered twice and 2002 once: three reply rows but two receivers.
  EXPECT_EQ(mass_->getReplyEmpCountByMsgId(sent), 2);
  EXPECT_EQ(mass_->getConvRecordByMsgId(std::to_string(sent))->mass_reply_emp_count.get(), 2);
  EXPECT_FALSE(mass_->getConvRecordByMsgId("9999"));
  EXPECT_EQ(mass_->getTotalEmpCountByConvId("none"), 0);

  // The network-id lookup finds only the user's own record, and only one.
  json own = massRecord("m1", 0, "x", "1");
  own["origin_msg_id"] = "42";
  int32_t own_id = storeMass(own);
  EXPECT_EQ(mass_->getMsgIdByOriginMsgId("42"), std::to_string(own_id));
  EXPECT_FALSE(mass_->getMsgIdByOriginMsgId("a"));  // a reply's id
  exec("insert into mass_conv_records(conv_id, emp_id, msg_flag, origin_msg_id) values ('m2', 1001, 0, '6014')");
  // Row 500 holds 6014|2 and would match if the lookup compared only the leading number; the
  // answer must be the m2 row, whose network id is exactly 6014.
  EXPECT_EQ(mass_->getMsgIdByOriginMsgId("6014"), scalar("select id from mass_conv_records where conv_id = 'm2'"));
  mass_->updateSendFlagByMsgIdAndSendFlag(std::to_string(own_id), 1);
  EXPECT_EQ(mass_->getConvRecordByMsgId(std::to_string(own_id))->send_flag.get(), 1);
}

// A type 4 upload adds an underscore to the key and keeps the stored file name even when another
// is passed. Types 1 and 2 store the key as it is; passing no name leaves orig.doc, and a given
// name replaces it.
TEST_F(MassTest, AnUploadStoresTheKeyByMessageTypeAndResetsTheSendState) {
  addMassConv("m1");
  struct Case {
    int32_t type;
    std::optional<std::string> name;
    std::string body, file_name;
  } cases[] = {
      {4, std::string("ignored.doc"), "key4_", "orig.doc"},
      {1, std::nullopt, "key1", "orig.doc"},
      {2, std::string("voice.amr"), "key2", "voice.amr"},
  };
  for (const Case& c : cases) {
    json d = massRecord("m1", c.type, "local", "5");
    d["file_name"] = "orig.doc";
    d["send_flag"] = 2;
    int32_t id = storeMass(d);
    // The key handed in is the first four characters of the expected body: key4_ gives key4, while
    // key1 and key2 pass unchanged.
    std::string key = c.body.substr(0, 4);
    mass_->updateConvRecordAndMSGAndFileNameAndMsgType(std::to_string(id), key, c.name, c.type);
    auto r = mass_->getConvRecordByMsgId(std::to_string(id));
    EXPECT_EQ(r->msg_body.get(), c.body) << c.type;
    EXPECT_EQ(r->file_name.get(), c.file_name) << c.type;
    EXPECT_EQ(r->send_flag.get(), 0) << c.type;
  }
}

TEST_F(MassTest, CopyingIntoTheSingleChatGivesEachCopyItsOwnIdAndMarksTheRepliesRead) {
  addEmployees();
  addMassConv("m1");
  json tip = massRecord("m1", 8, "tips", "100");
  ASSERT_GT(storeMass(tip), 0);
  json a = massRecord("m1", 0, "first", "200");
  a["origin_msg_id"] = "5000";
  int32_t first = storeMass(a);
  json b = massRecord("m1", 0, "second", "300");
  b["origin_msg_id"] = "0";
  ASSERT_GT(storeMass(b), 0);
  ASSERT_GT(storeMass(reply("m1", 2001, first, "r1")), 0);

  // Reply count 0: copies, but no single chat is made for them.
  mass_->transferMassMsgByMsgIdAndEmpIdAndReplyCount(first, 2002, 0);
  EXPECT_EQ(scalar("select count(*) from conversation where conv_id = '2002'"), "0");
  // A copy's network id is the distance between the mass record's id and the employee id: 5000 -
  // 2002 = 2998, and for the id 0 it is 2002 without a sign. For 2001 below the same sum gives
  // 2999 and 2001.
  EXPECT_EQ(scalar("select group_concat(origin_msg_id) from conv_records where conv_id = '2002'"), "2998,2002");

  // With a reply count of 1 the single chat is made too, titled with the employee's name from the
  // directory. The two texts are copied with send_flag 1; the tip and the reply are not copied.
  mass_->transferMassMsgByMsgIdAndEmpIdAndReplyCount(first, 2001, 1);
  EXPECT_EQ(scalar("select conv_type || '/' || conv_title from conversation where conv_id = '2001'"), "0/张三");
  EXPECT_EQ(scalar("select group_concat(msg_body || ':' || origin_msg_id || ':' || send_flag || ':' || read_flag) "
                   "from conv_records where conv_id = '2001'"),
            "first:2999:1:0,second:2001:1:0");
  EXPECT_EQ(scalar("select last_msg_body from conversation where conv_id = '2001'"), "second");
  // The reply of 2001 was stored unread, so a count of 0 shows that the transfer marked it read.
  EXPECT_EQ(mass_->getUnReadNumByConvId("m1"), 0);

  // An existing single chat is left as it is; an unknown record does nothing.
  exec("update conversation set last_msg_body = 'kept', display_flag = 1 where conv_id = '2001'");
  mass_->createSingleConversation(2001);
  EXPECT_EQ(scalar("select last_msg_body || display_flag from conversation where conv_id = '2001'"), "kept1");
  const std::string count = scalar("select count(*) from conv_records");
  // The reply count of 1 would allow a chat to be made, so it is the unknown record id that stops
  // it.
  mass_->transferMassMsgByMsgIdAndEmpIdAndReplyCount(9999, 2003, 1);
  EXPECT_EQ(scalar("select count(*) from conv_records"), count);
  EXPECT_EQ(scalar("select count(*) from conversation where conv_id = '2003'"), "0");
}

}  // namespace
}  // namespace convtest
