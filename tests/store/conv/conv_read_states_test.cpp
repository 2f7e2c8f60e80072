// Reading records (pages, ranges, counts, the unread total) and their read,
// played, send and draft states.
#include <algorithm>
#include <set>

#include "conv_fixture.h"

using nlohmann::json;

namespace convtest {
namespace {

std::vector<std::string> bodies(const store::RecordList& list) {
  std::vector<std::string> out;
  for (const auto& r : list) out.push_back(r->msg_body.get());
  return out;
}

class BroadcastCounts : public store::ConvNeighbours {
 public:
  int32_t getAllNoReadBroadcastNum(int32_t type) override { return type == 2 ? 2 : 0; }
};

TEST_F(ConvTest, PagesAndRangesOfAChat) {
  addEmployees();
  addSingle("2001");
  for (int i = 0; i < 45; ++i) store(record("2001", 2001, "m" + std::to_string(i), std::to_string(2000 + i)));
  store(record("2001", 4242, "sender not in the directory", "2100"));
  EXPECT_EQ(db_->getConvRecordCountBy("2001"), 45);
  EXPECT_EQ(bodies(db_->getConvRecordListByAndPage("2001", 0)), bodies(db_->getConvRecordListByAndPage("2001", 1)));
  auto page3 = db_->getConvRecordListByAndPage("2001", 3);
  ASSERT_EQ(page3.size(), 5u);
  EXPECT_EQ(page3[0]->msg_body.get(), "m40");
  EXPECT_EQ(page3[0]->emp_name(), "张三");
  EXPECT_EQ(page3[0]->conv_type.get(), 0);
  EXPECT_EQ(bodies(db_->getConvRecordByAndLimitAndOffset("2001", 2, 10)), (std::vector<std::string>{"m10", "m11"}));
  auto one = db_->getConvRecordByMsgId(std::to_string(page3[0]->msgId.get()));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->emp_code.get(), "zhangsan");
  std::string orphan = scalar("select id from conv_records where emp_id = 4242");
  EXPECT_FALSE(db_->getConvRecordByMsgId(orphan));
  EXPECT_EQ(db_->getNotReadMsgId("2001").size(), 46u);
  EXPECT_TRUE(db_->getPicConvRecordBy("2001").empty());
}

TEST_F(ConvTest, UnreadTotalCountsShownConversationsAndNotices) {
  store::setConvNeighbours(std::make_shared<BroadcastCounts>());
  addEmployees();
  addSingle("2001");
  addSingle("2002");
  EXPECT_EQ(db_->getAllNumNotReadedMessge(), 2);  // two unread IM notices
  EXPECT_EQ(conn_->no_read_count, 2);
  store(record("2001", 2001, "a", "2000"));
  store(record("2002", 2002, "b", "2001"));
  store(record("2001", 1001, "own", "2002", 0));
  db_->updateDisplayFlagAndFlag("2002", 1);
  EXPECT_EQ(db_->getAllNumNotReadedMessge(), 3);
}

// The total counts the conversations the list loads: an old top-marked one
// is among them, an old one beyond the list is not.
TEST_F(ConvTest, UnreadTotalCountsTheConversationsTheListLoads) {
  addEmployees();
  for (int i = 0; i < 100; ++i) addSingle(std::to_string(5000 + i), std::to_string(1000100 + i));
  addSingle("4001", "1000001");
  addSingle("4002", "1000002");
  store(record("4001", 4001, "old top", "1000001"));
  store(record("4002", 4002, "old", "1000002"));
  db_->SetTopFlagAndConv(1, "4001");
  const auto list = db_->getRecentConversation();
  ASSERT_EQ(list.size(), 100u);
  EXPECT_EQ(list.front()->conv_id.get(), "4001");
  EXPECT_EQ(db_->getAllNumNotReadedMessge(), 1);
  // More top-marked conversations than the list holds: the oldest of them
  // is beyond the list, as are the unmarked ones.
  for (int i = 0; i < 100; ++i) db_->SetTopFlagAndConv(1, std::to_string(5000 + i));
  const auto tops = db_->getRecentConversation();
  ASSERT_EQ(tops.size(), 100u);
  EXPECT_TRUE(std::none_of(tops.begin(), tops.end(), [](const auto& c) { return c->conv_id.get() == "4001"; }));
  EXPECT_EQ(db_->getAllNumNotReadedMessge(), 0);
  // One newer mark taken off: the hundred marked ones fill the list, 4001
  // among them.
  db_->SetTopFlagAndConv(0, "5000");
  EXPECT_EQ(db_->getAllNumNotReadedMessge(), 1);
  // Two more off: the list's last rows are the newest unmarked ones, and
  // neither old conversation is among them.
  db_->SetTopFlagAndConv(0, "4001");
  db_->SetTopFlagAndConv(0, "5001");
  EXPECT_EQ(db_->getAllNumNotReadedMessge(), 0);
  db_->SetTopFlagAndConv(1, "4002");
  EXPECT_EQ(db_->getAllNumNotReadedMessge(), 1) << "4002 is top-marked and listed, 4001 is not";
}

TEST_F(ConvTest, ReadAndPlayedStates) {
  addEmployees();
  addSingle("2001");
  int32_t a = store(record("2001", 2001, "a", "2000"));
  json voice = record("2001", 2001, "clip", "2001");
  voice["msg_type"] = 2;
  voice["is_set_redstate"] = 1;
  std::string v = std::to_string(store(voice));
  json own_voice = record("2001", 1001, "mine", "2002", 0);
  own_voice["msg_type"] = 2;
  own_voice["is_set_redstate"] = 1;
  own_voice["read_flag"] = 1;
  std::string ov = std::to_string(store(own_voice));

  db_->updateReadStatusByMsgIdSendRead(std::to_string(a));
  ASSERT_EQ(changesOf(12).size(), 1u);
  EXPECT_EQ(changesOf(12)[0].info, (json{{"conv_id", "2001"}}));
  db_->updateReadStatusByMsgIdSendRead("99999");
  EXPECT_EQ(changesOf(12).size(), 1u);

  EXPECT_EQ(db_->getIsRedStateByMsgID(v), 1);
  db_->updateMessageToReadState(v);
  db_->updateMessageToReadState(ov);  // an own clip keeps its mark
  EXPECT_EQ(db_->getIsRedStateByMsgID(v), 0);
  EXPECT_EQ(db_->getIsRedStateByMsgID(ov), 1);

  EXPECT_EQ(db_->updateTextMessageToReadState("2001"), 0);
  EXPECT_EQ(scalar("select count(*) from conv_records where read_flag = 1"), "0");  // own ones too
  EXPECT_EQ(changesOf(13).size(), 1u);
  exec("update conv_records set read_flag = 1");
  db_->updateSendMsgReadStatusAndConvIdAndSenderId(v, "2001", "1001");  // wrong sender: nothing
  EXPECT_EQ(scalar("select read_flag from conv_records where id = " + v), "1");
  db_->setAllUnReadToReaded();
  EXPECT_EQ(scalar("select count(*) from conv_records where read_flag = 1"), "0");
  EXPECT_EQ(changesOf(12).size(), 1u);
}

TEST_F(ConvTest, SendStatesAndNetworkIds) {
  addEmployees();
  addSingle("2001");
  addSingle("2002");
  json own = record("2001", 1001, "sending", "2000", 0);
  own["origin_msg_id"] = "555";
  std::string mine = std::to_string(store(own));
  json theirs = record("2001", 2001, "same id, other sender", "2001");
  theirs["origin_msg_id"] = "555";
  store(theirs);
  EXPECT_EQ(db_->getMsgIdByOriginMsgId("555"), mine);
  EXPECT_FALSE(db_->getMsgIdByOriginMsgId("556"));
  // A read notice names one message: its record and the parts of a split
  // text, never a longer id that starts with the same digits.
  std::vector<std::string> parts{mine};
  for (const char* origin : {"555|2", "555|1", "5551", "55"}) {
    json more = record("2001", 1001, origin, "2003", 0);
    more["origin_msg_id"] = origin;
    more["send_flag"] = 1;
    std::string id = std::to_string(store(more));
    if (std::string(origin).rfind("555|", 0) == 0) parts.push_back(id);
  }
  auto notified = db_->getMsgIdArrayByOriginMsgIdAndSenderId("555", 1001);
  ASSERT_TRUE(notified);
  std::sort(notified->begin(), notified->end());
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(*notified, parts);
  EXPECT_EQ(db_->getMsgIdArrayByOriginMsgIdAndSenderId("5", 1001), std::nullopt);
  EXPECT_EQ(db_->getMsgIdArrayByOriginMsgIdAndSenderId("5_5", 1001), std::nullopt);
  EXPECT_FALSE(db_->getMsgIdArrayByOriginMsgIdAndSenderId("555", 2002));
  // A notice about an own message: the record under the plain id comes
  // first; the parts only when there is none.
  EXPECT_EQ(db_->getOwnMsgIdArrayOfReadNotice("555"), (std::vector<int32_t>{std::stoi(mine)}));

  EXPECT_EQ(db_->getAllSendingRecords().size(), 1u);
  db_->updateSendFlagByMsgIdAndSendFlag(mine, 1);
  EXPECT_EQ(changesOf(14)[0].info, (json{{"conv_id", "2001"}, {"msg_id", mine}, {"send_flag", "1"}}));
  EXPECT_TRUE(db_->getAllSendingRecords().empty());
  db_->updateSendFlagByMsgIdAndSendFlag("99999", 1);
  EXPECT_EQ(changesOf(14).size(), 1u);

  for (const char* conv : {"2001", "2001", "2002"}) {
    json up = record(conv, 1001, "file", "2010", 0);
    up["send_flag"] = 2;
    store(up);
  }
  db_->updateSendFlagToUploadFailIfUploading();
  auto moved = changesOf(14);
  ASSERT_EQ(moved.size(), 4u);
  std::set<std::string> failed;
  for (size_t i = 1; i < moved.size(); ++i) {
    EXPECT_EQ(moved[i].info["send_flag"], "3");
    const std::string id = std::to_string(moved[i].info["msg_id"].get<int64_t>());
    EXPECT_EQ(scalar("select conv_id || '|' || send_flag from conv_records where id = " + id),
              moved[i].info["conv_id"].get<std::string>() + "|3");
    failed.insert(id);
  }
  EXPECT_EQ(failed.size(), 3u);
  EXPECT_EQ(scalar("select count(*) from conv_records where send_flag = 3"), "3");
  db_->updateSendFlagToUploadFailIfUploading();
  EXPECT_EQ(changesOf(14).size(), 4u);
}

TEST_F(ConvTest, DraftsAndTheLastMessageTime) {
  addEmployees();
  addSingle("2001");
  EXPECT_EQ(db_->getLastInputMsgByConvId("nope"), std::string());
  EXPECT_FALSE(db_->getLastInputMsgByConvId("2001"));
  db_->updateLastInputMsgByConvIdLastInputMsg("2001", std::string("half typed"));
  EXPECT_EQ(db_->getLastInputMsgByConvId("2001"), "half typed");
  db_->updateLastInputMsgByConvIdLastInputMsg("2001", std::nullopt);
  EXPECT_FALSE(db_->getLastInputMsgByConvId("2001"));
  auto drafts = changesOf(8);
  ASSERT_EQ(drafts.size(), 2u);
  EXPECT_EQ(drafts[0].info, (json{{"conv_id", "2001"}, {"conv_draft", "half typed"}}));
  EXPECT_EQ(drafts[1].info, (json{{"conv_id", "2001"}}));
  db_->updateDisplayFlagAndFlag("2001", 1);
  db_->updateLastInputMsgTimeByConvIdNowTime("2001", "3000");
  EXPECT_EQ(scalar("select last_msg_time || '|' || display_flag from conversation"), "3000|0");
  EXPECT_EQ(changesOf(9)[0].info, (json{{"conv_id", "2001"}, {"last_msg_time", "3000"}}));
}

TEST_F(ConvTest, AReadNoticeFindsTheOwnRecordOrEveryPartOfAnOwnSplitText) {
  addEmployees();
  addSingle("2001");
  auto add = [&](int32_t sender, const std::string& origin) {
    json r = record("2001", sender, "part " + origin, "2000", sender == 1001 ? 0 : 1);
    r["origin_msg_id"] = origin;
    return store(r);
  };
  const int32_t plain = add(1001, "700");
  const int32_t first = add(1001, "800|2");
  const int32_t second = add(1001, "800|1");
  add(2001, "800|3");   // a received part with the same id is no own record
  add(1001, "8001|1");  // a longer id that starts with the same digits
  struct Case {
    std::string origin;
    std::vector<int32_t> ids;
  };
  for (const Case& k : std::vector<Case>{{"700", {plain}},
                                         {"800", {first, second}},
                                         {"80", {}},
                                         {"8", {}},
                                         {"", {}},
                                         {"701", {}}}) {
    EXPECT_EQ(db_->getOwnMsgIdArrayOfReadNotice(k.origin), k.ids) << k.origin;
  }
}

}  // namespace
}  // namespace convtest
