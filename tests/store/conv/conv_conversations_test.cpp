// Conversations: creation, the receive setting, titles, the list order,
// searches, paging and deleting everything, with their change kinds.
#include "conv_fixture.h"
#include "platform/notification_center.h"

using nlohmann::json;

namespace convtest {
namespace {

std::vector<std::string> ids(const store::ConvList& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c->conv_id.get());
  return out;
}

TEST_F(ConvTest, AddConversationKeepsAnExistingRowAndStillAddsTheSingleChatPeer) {
  addEmployees();
  addSingle("2001", "500");
  EXPECT_EQ(scalar("select last_msg_time from conversation where conv_id = '2001'"), "500");
  EXPECT_EQ(scalar("select count(*) from conv_emp where conv_id = '2001' and emp_id = 2001"), "1");
  exec("delete from conv_emp");
  db_->addConversation(json::array({{{"conv_id", "2001"}, {"conv_type", 0}, {"conv_title", "new"}}}));
  EXPECT_EQ(scalar("select conv_title from conversation where conv_id = '2001'"), "old title");
  EXPECT_TRUE(logged("-[ConvDAO addConversation:],exe state is"));
  EXPECT_EQ(scalar("select count(*) from conv_emp where conv_id = '2001'"), "1");
  EXPECT_TRUE(kinds().empty());
}

TEST_F(ConvTest, ReceiveSettingTitleRemarkAndCreatorWithTheirChangeKinds) {
  addGroup("g1", "Team", {1001, 2001});
  EXPECT_FALSE(db_->getRcvMsgFlagOfConvByConvId("g1"));
  EXPECT_FALSE(db_->getRcvMsgFlagOfConvByConvId("nope"));
  db_->updateRcvMsgFlagOfConvByConvIdAndRcvMsgFlag("g1", 1);
  EXPECT_TRUE(db_->getRcvMsgFlagOfConvByConvId("g1"));
  db_->updateConvInfoAndTypeAndNewValue("g1", 1, "a remark");
  db_->updateConvInfoAndTypeAndNewValue("g1", 0, "Renamed");
  db_->updateConversationAndValues("g1", {{"conv_title", "Third"}, {"create_emp_id", 2001}, {"create_time", "77"}});
  EXPECT_EQ(kinds(), (std::vector<int>{0, 5, 3}));
  EXPECT_EQ(changesOf(0)[0].info, (json{{"conv_id", "g1"}, {"rcv_msg_flag", "1"}}));
  EXPECT_EQ(changesOf(5)[0].info, (json{{"conv_id", "g1"}, {"conv_title", "Renamed"}}));
  EXPECT_EQ(changesOf(3)[0].info["conv_id"], "g1");
  EXPECT_EQ(scalar("select conv_remark || '/' || conv_title || '/' || create_time from conversation"),
            "a remark/Third/77");
  EXPECT_EQ(db_->getConvCreateEmpIdByConvId("g1"), 2001);
  EXPECT_EQ(db_->getConvCreateEmpIdByConvId("nope"), 0);
  ASSERT_TRUE(db_->searchConversationBy("g1"));
  EXPECT_FALSE(db_->searchConversationBy("nope"));
}

TEST_F(ConvTest, RecentListPutsTopMarkedFirstByTheLaterOfTopAndLastTimeThenByLastTime) {
  addEmployees();
  // last-message times: a 100, b 400, c 300, d 200, hidden 900
  addGroup("a", "A", {1001}, "100");
  addGroup("b", "B", {1001}, "400");
  addGroup("c", "C", {1001}, "300");
  addGroup("d", "D", {1001}, "200");
  addGroup("hidden", "H", {1001}, "900");
  db_->updateDisplayFlagAndFlag("hidden", 1);
  conn_->now = 250;
  db_->SetTopFlagAndConv(1, "a");  // top time 250 beats its last time 100
  conn_->now = 50;
  db_->SetTopFlagAndConv(1, "c");  // its last time 300 counts
  EXPECT_EQ(ids(db_->getRecentConversation()), (std::vector<std::string>{"c", "a", "b", "d"}));
  db_->SetTopFlagAndConv(0, "c");
  EXPECT_EQ(scalar("select set_top_time from conversation where conv_id = 'c'"), "50");
  EXPECT_FALSE(db_->isSetTopWithConvId("c"));
  EXPECT_EQ(ids(db_->getRecentConversation()), (std::vector<std::string>{"a", "b", "c", "d"}));
  auto top = changesOf(17);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[2].info, (json{{"conv_id", "c"}, {"setTop_Flag", 0}}));
  EXPECT_EQ(db_->getAllConvCount(), 5);
}

TEST_F(ConvTest, SearchesFindByTitleAndByMembersEvenRemovedOnes) {
  addEmployees();
  addGroup("g1", "Alpha team", {1001, 2001});
  addGroup("g2", "Beta", {1001, 2002});
  addGroup("g3", "Gamma 张三", {1001, 2001});
  db_->deleteConvEmp(json::array({{{"conv_id", "g1"}, {"emp_id", 2001}}}));
  db_->getEmployeeList();  // the in-memory directory the member search reads
  auto found = ids(db_->getConversationBy("张三"));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"g1", "g3"}));
  EXPECT_TRUE(db_->getConversationBy("nothing like it").empty());
  EXPECT_EQ(ids(db_->searchChatRecordByConvName("et")), (std::vector<std::string>{"g2"}));
  // "%" and "_" in a search text stand for themselves
  addGroup("g4", "50%_off", {1001});
  for (const char* wildcard : {"%", "_"}) {
    EXPECT_EQ(ids(db_->searchChatRecordByConvName(wildcard)), (std::vector<std::string>{"g4"})) << wildcard;
    EXPECT_EQ(ids(db_->getConversationBy(wildcard)), (std::vector<std::string>{"g4"})) << wildcard;
  }
  // a search text is a value, never statement text
  EXPECT_TRUE(db_->searchChatRecordByConvName("' or 1=1 --").empty());
}

// A short common text can find more members than a statement takes
// placeholders: their conversations are still found, each once.
TEST_F(ConvTest, SearchesByMemberFindConversationsOfMoreMembersThanAStatementTakesPlaceholders) {
  addEmployees();
  addManyEmps(100000, 40000, "成员");
  // SQLite's own default limit on bound variables (this system's build
  // raises it).
  sqlite3_limit(db_->getDbHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, 32766);
  addGroup("g1", "Alpha", {1001, 100005, 139999});
  addGroup("g2", "Beta", {1001, 2001});
  addGroup("g3", "成员们", {1001});
  db_->getEmployeeList();
  auto found = ids(db_->getConversationBy("成员"));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"g1", "g3"}));
}

TEST_F(ConvTest, PagesCountBackFromTheLastPage) {
  for (int i = 0; i < 45; ++i) {
    std::string id = (i < 10 ? "g0" : "g") + std::to_string(i);
    addGroup(id, id, {1001}, std::to_string(1000 + i));
  }
  EXPECT_EQ(ids(db_->getConvsOfPageAndAllPageNum(3, 3)).front(), "g44");  // row 0
  EXPECT_EQ(ids(db_->getConvsOfPageAndAllPageNum(2, 3)).front(), "g24");  // row 20
  EXPECT_EQ(db_->getConvsOfPageAndAllPageNum(1, 3).size(), 5u);           // rows 40..44
  EXPECT_EQ(db_->getRecentConvForTransMsg().size(), 45u);
}

TEST_F(ConvTest, TheForwardingListHoldsShownSingleAndGroupChatsNewestFirst) {
  addEmployees();
  addSingle("2001", "300");
  addGroup("shown", "S", {1001, 2002}, "200");
  addGroup("hidden", "H", {1001, 2002}, "400");
  db_->updateDisplayFlagAndFlag("hidden", 1);
  ASSERT_EQ(exec("insert into conversation(conv_id, conv_type, conv_title, last_msg_time) values "
                 "('im_notice', 5, 'n', '500'), ('ps', 2, 'p', '600')"),
            SQLITE_OK);
  EXPECT_EQ(ids(db_->getRecentConvForTransMsg()), (std::vector<std::string>{"2001", "shown"}));
}

TEST_F(ConvTest, DeleteAllKeepsSystemAndCommonGroupsHiddenAndRemovesTheRest) {
  addEmployees();
  addSingle("2001");
  addGroup("plain", "P", {1001, 2002});
  addGroup("system", "S", {1001, 2002});
  addGroup("common", "C", {1001, 2003});
  db_->updateGroupTypeOfConvAndGroupType("system", 1);
  db_->updateGroupTypeOfConvAndGroupType("common", 2);
  db_->updateGroupTypeOfConvAndGroupType("2001", 2);  // a single chat is not a group
  store(record("system", 2002, "hi", "2000"));
  int refreshes = 0;  // the app notices' list is read again
  platform::NotificationCenter::defaultCenter().addObserver(
      &refreshes, "APP_PUSH_REFRESH_NOTIFICATION", [&refreshes](const platform::Notification&) { ++refreshes; });
  db_->deleteAllConversation();
  platform::NotificationCenter::defaultCenter().removeObserver(&refreshes);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(scalar("select group_concat(x) from (select conv_id || ':' || display_flag as x from conversation "
                   "order by conv_id)"),
            "common:1,system:1");
  EXPECT_EQ(scalar("select count(*) from conv_records"), "0");
  EXPECT_EQ(scalar("select count(*) from conv_emp where conv_id in ('plain', '2001')"), "0");
  EXPECT_EQ(scalar("select count(*) from conv_emp where conv_id = 'system'"), "2");
  ASSERT_EQ(changesOf(4).size(), 1u);
  EXPECT_TRUE(changesOf(4)[0].info.is_null());
}

}  // namespace
}  // namespace convtest
