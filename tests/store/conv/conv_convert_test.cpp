// Rows to records: every field of a record row, and the derived fields of
// conversation rows by type.
#include "conv_fixture.h"

using nlohmann::json;

namespace convtest {
namespace {

class TipsNeighbours : public store::ConvNeighbours {
 public:
  std::string getReadStateOfMsg(int32_t msg_id) override { return "read " + std::to_string(msg_id); }
  int32_t getAllNoReadBroadcastNum(int32_t type) override { return type == 0 ? 3 : 5; }
};

TEST_F(ConvTest, RecordRowBecomesEveryField) {
  auto neighbours = std::make_shared<TipsNeighbours>();
  store::setConvNeighbours(neighbours);
  json row = {{"id", 17},           {"conv_id", "g1"},         {"emp_id", 2001},         {"msg_type", 4},
              {"msg_body", "key_1"}, {"msg_time", "2000"},      {"read_flag", 1},         {"emp_name", "张三"},
              {"emp_name_eng", "Zhang"}, {"msg_flag", 1},       {"send_flag", -1},        {"file_size", "99"},
              {"file_name", "a.pdf"}, {"emp_logo", "L"},        {"conv_type", 1},         {"emp_sex", 1},
              {"emp_code", "zhangsan"}, {"origin_msg_id", "4611686705622155521|2"}, {"receipt_msg_flag", 1},
              {"is_set_redstate", 1}, {"read_notice_flag", 1},  {"emp_status", 2},        {"emp_login_type", 3},
              {"conv_title", "Team"}};
  auto r = db_->getConvRecordByDicData(row);
  EXPECT_EQ(r->recordType.get(), 0);
  EXPECT_EQ(r->msgId.get(), 17);
  EXPECT_EQ(r->conv_id.get(), "g1");
  EXPECT_EQ(r->emp_id.get(), 2001);
  EXPECT_EQ(r->msg_type.get(), 4);
  EXPECT_EQ(r->msg_body.get(), "key_1");
  EXPECT_EQ(r->msg_time.get(), "2000");
  EXPECT_EQ(r->read_flag.get(), 1);
  EXPECT_EQ(r->emp_name(), "张三");
  EXPECT_EQ(r->emp_name_eng.get(), "Zhang");
  EXPECT_EQ(r->msg_flag.get(), 1);
  EXPECT_EQ(r->send_flag.get(), -1);
  EXPECT_EQ(r->file_size.get(), "99");
  EXPECT_EQ(r->file_name.get(), "a.pdf");
  EXPECT_EQ(r->emp_logo.get(), "L");
  EXPECT_EQ(r->conv_type.get(), 1);
  EXPECT_EQ(r->emp_sex.get(), 1);
  EXPECT_EQ(r->emp_code.get(), "zhangsan");
  EXPECT_EQ(r->origin_msg_id.get(), 4611686705622155521LL);
  EXPECT_EQ(r->receiptMsgFlag.get(), 1);
  EXPECT_EQ(r->receiptTips.get(), "read 17");
  EXPECT_EQ(r->is_set_redstate.get(), 1);
  EXPECT_EQ(r->readNoticeFlag.get(), 1);
  EXPECT_EQ(r->empStatus.get(), 2);
  EXPECT_EQ(r->empLoginType.get(), 3);
  EXPECT_EQ(r->conv_title.get(), "Team");

  auto empty = db_->getConvRecordByDicData(json::object());
  EXPECT_EQ(empty->origin_msg_id.get(), 0);
  EXPECT_EQ(empty->is_set_redstate.get(), 0);
  EXPECT_EQ(empty->receiptTips.get(), "");
  store::setConvNeighbours(nullptr);
}

TEST_F(ConvTest, ConversationRowsGetTitlesSendersMentionsAndUnreadCounts) {
  auto neighbours = std::make_shared<TipsNeighbours>();
  store::setConvNeighbours(neighbours);
  addEmployees();
  addEmp(2004, "", "nochinese");
  addSingle("2001");
  addSingle("2004");
  addSingle("3999");  // not in the directory
  addGroup("g1", "Team", {1001, 2001, 2002});
  db_->addConversation(json::array({{{"conv_id", "local"}, {"conv_type", 1}, {"last_msg_id", -1}}}));
  db_->addConversation(json::array({{{"conv_id", "svc"}, {"conv_type", 2}, {"last_msg_id", 0}},
                                    {{"conv_id", "bc"}, {"conv_type", 5}, {"last_msg_id", 0}},
                                    {{"conv_id", "7|2002"}, {"conv_type", 8}, {"conv_title", "pair"}}}));
  store(record("g1", 2002, "hello @我 there", "2000"));
  store(record("g1", 2001, "plain", "2001"));
  json own = record("2001", 1001, "sending", "2002", 0);
  own["send_flag"] = 0;
  store(own);
  db_->updateLastInputMsgByConvIdLastInputMsg("2001", std::string("draft text"));

  std::map<std::string, std::shared_ptr<Conversation>> by_id;
  for (auto& c : db_->getConvListByResult(db_->querySql("select * from conversation"))) by_id[c->conv_id.get()] = c;
  EXPECT_EQ(by_id.count("svc"), 0u);  // an empty service conversation is left out
  ASSERT_EQ(by_id.count("bc"), 1u);
  EXPECT_EQ(by_id["bc"]->unread.get(), 3);

  auto single = by_id.at("2001");
  EXPECT_EQ(single->conv_title.get(), "张三");
  ASSERT_TRUE(single->emp.get());
  EXPECT_EQ(single->emp.get()->emp_id(), 2001);
  EXPECT_EQ(single->lastInput_msg.get(), "draft text");
  EXPECT_EQ(single->last_record.get()->send_flag.get(), 0);  // read from the record itself
  EXPECT_EQ(by_id.at("2004")->conv_title.get(), "nochinese");
  EXPECT_EQ(by_id.at("3999")->conv_title.get(), "old title");
  EXPECT_EQ(by_id.at("3999")->emp.get()->emp_id(), 3999);
  EXPECT_EQ(by_id.at("7|2002")->conv_title.get(), "李四");

  auto group = by_id.at("g1");
  EXPECT_EQ(group->unread.get(), 2);
  EXPECT_TRUE(group->is_tip_me.get());
  EXPECT_EQ(group->last_record.get()->emp_code.get(), "zhangsan");
  EXPECT_EQ(group->last_record.get()->emp_name(), "张三");
  EXPECT_EQ(group->msg_time.get(), "2001");
  EXPECT_FALSE(group->displayMergeLogo);
  ASSERT_TRUE(group->groupLogoEmpArray);
  EXPECT_EQ(group->groupLogoEmpArray->size(), 3u);

  auto local = by_id.at("local");
  EXPECT_EQ(local->last_record.get()->send_flag.get(), 1);
  EXPECT_FALSE(local->is_tip_me.get());
  EXPECT_EQ(local->msg_time.get(), "");  // no last time and no creation time
  EXPECT_FALSE(db_->getStateUnreadTipMeAndTip("g1", "%"));  // a literal "%", not any unread text
  conn_->name = "";  // no user name yet: another member's mention is not the user's
  EXPECT_FALSE(db_->getConversationByDicData(*db_->searchConversationBy("g1"))->is_tip_me.get());
  conn_->name = "我";
  db_->updateTextMessageToReadState("g1");
  EXPECT_FALSE(db_->getStateUnreadTipMeAndTip("g1", "@我"));
  store::setConvNeighbours(nullptr);
}

}  // namespace
}  // namespace convtest
