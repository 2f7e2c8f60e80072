// Members: adding, removing and revalidating with flags kept, counts, the
// display order, mention candidates, the member-set search and the upkeep
// flags of conversations.
#include "conv_fixture.h"

using nlohmann::json;

namespace convtest {
namespace {

TEST_F(ConvTest, MembersAreMarkedRemovedAndComeBackWithTheirFlags) {
  addEmployees();
  addEmp(2005, "赵六", "zhaoliu", 0, 1, /*with_dept=*/false);
  addGroup("g1", "G", {1001, 2001});
  json again = db_->addConvEmp(json::array({{{"conv_id", "g1"}, {"emp_id", 2002}},
                                            {{"conv_id", "g1"}, {"emp_id", 2002}},
                                            {{"conv_id", "g1"}, {"emp_id", 1001}},
                                            {{"conv_id", "g1"}, {"emp_id", 2005}}}));
  EXPECT_EQ(again, (json{{"2002", "1"}, {"2005", "1"}}));
  EXPECT_EQ(db_->getAllConvEmpNumByConvId("g1"), 3);  // 2005 has no department link
  EXPECT_EQ(db_->getConvEmpBy("g1"), "1001,2001,2002,2005");
  db_->setAdminFlagOfConvAndEmpAndFlag("g1", 2002, 1);
  db_->setRcvMsgFlagOfConvAndEmpAndFlag("g1", 2002, 1);
  db_->deleteConvEmp(json::array({{{"conv_id", "g1"}, {"emp_id", 2002}}}));
  EXPECT_EQ(db_->getAllConvEmpNumByConvId("g1"), 2);
  EXPECT_EQ(db_->getOnlineEmpNumByConvId("g1"), 4);  // removed and unlinked members still counted
  EXPECT_EQ(db_->addConvEmp(json::array({{{"conv_id", "g1"}, {"emp_id", "2002"}}})), (json{{"2002", "1"}}));
  EXPECT_EQ(db_->getAdminFlagOfConvAndEmp("g1", 2002), 1);
  EXPECT_EQ(db_->getAdminFlagOfConvAndEmp("g1", 9999), 0);
  auto members = db_->getAllConvEmpBy("g1");
  auto it = std::find_if(members.begin(), members.end(), [](auto& e) { return e->emp_id() == 2002; });
  ASSERT_NE(it, members.end());
  EXPECT_TRUE((*it)->isAdmin);
  EXPECT_TRUE((*it)->isNotRcvMsg);
  EXPECT_TRUE(db_->userExistInConvEmp("g1"));
  db_->deleteGroupMemberEmpid("g1", 1001);
  EXPECT_FALSE(db_->userExistInConvEmp("g1"));
  db_->deleteConvEmpBy("g1");
  EXPECT_EQ(db_->getConvEmpBy("g1"), "");
  EXPECT_EQ(scalar("select count(*) from conv_emp where conv_id = 'g1'"), "4");  // rows stay
}

TEST_F(ConvTest, DisplayOrderAndMentionCandidates) {
  addEmp(1001, "我", "me", 0, 3);
  addEmp(2001, "A", "a_phone", 0, 1);
  addEmp(2002, "B", "b_away", 1, 1);
  addEmp(2003, "C", "c_pc", 0, 3);
  addEmp(2004, "D", "d_off", 2, 1);
  addEmp(2005, "E", "e_absent", 3, 1);
  addEmp(2006, "F", "f_other", 7, 1);
  addGroup("g1", "G", {1001, 2001, 2002, 2003, 2004, 2005, 2006});
  EXPECT_EQ(idsOf(db_->getAllConvEmpBy("g1")), (std::vector<int32_t>{2003, 1001, 2002, 2001, 2004, 2005, 2006}));
  // never the user; online and away by account, then offline and absent
  EXPECT_EQ(idsOf(db_->getChooseTipEmp("g1")), (std::vector<int32_t>{2001, 2002, 2003, 2004, 2005}));
  EXPECT_EQ(db_->getGroupLogoEmpArrayBy("g1").size(), 4u);
}

TEST_F(ConvTest, GroupFoundByExactlyItsMembersAmongTheUsersOwn) {
  addEmployees();
  addEmp(2004, "X", "x");
  addGroup("same_old", "old", {1001, 2001, 2002}, "100");
  addGroup("same_new", "new", {2002, 1001, 2001}, "200");
  addGroup("bigger", "big", {1001, 2001, 2002, 2003}, "300");
  addGroup("theirs", "theirs", {1001, 2001, 2002}, "400", /*creator=*/2001);
  db_->updateDisplayFlagAndFlag("same_new", 1);
  auto emp = [](int32_t id) {
    auto e = std::make_shared<Emp>();
    e->setEmpId(id);
    return e;
  };
  auto found = db_->searchConvsationByConvEmps({emp(2002), emp(1001), emp(2001)});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->conv_id.get(), "same_new");
  EXPECT_EQ(scalar("select display_flag from conversation where conv_id = 'same_new'"), "0");
  EXPECT_EQ(changesOf(11).back().info, (json{{"conv_id", "same_new"}}));
  EXPECT_FALSE(db_->searchConvsationByConvEmps({}));
  EXPECT_FALSE(db_->searchConvsationByConvEmps({emp(1001), emp(2003)}));
  exec("delete from employee where emp_id = 2003");
  EXPECT_FALSE(db_->searchConvsationByConvEmps({emp(1001), emp(2001), emp(2002), emp(2003)}));
}

TEST_F(ConvTest, UpkeepFlagsAndTheListsForTheSession) {
  addEmployees();
  addSingle("2001", "100");
  addGroup("g1", "G", {1001, 2002});
  // Stored as a message for a group not yet known stores it: creator "0",
  // creation time given empty. A service row, which has no creation time
  // at all, is no group to ask about.
  db_->addConversation(
      json::array({{{"conv_id", "unknown"}, {"conv_type", "1"}, {"create_emp_id", "0"}, {"create_time", ""}}}));
  db_->addConversation(json::array({{{"conv_id", "5001"}, {"conv_type", "2"}, {"conv_title", "news"}}}));
  EXPECT_EQ(db_->selectConvNeedGetGroupInfo(), (std::vector<std::string>{"unknown"}));
  exec("delete from conversation where conv_id = '5001'");
  db_->updateConversationTimeAndTime("unknown", 1234);
  EXPECT_EQ(scalar("select create_time || '|' || msg_group_time from conversation where conv_id = 'unknown'"),
            "1234|1234");
  EXPECT_EQ(db_->getGroupTypeOfConv("nope"), 0);
  db_->updateGroupTypeOfConvAndGroupType("2001", 2);
  EXPECT_EQ(db_->getGroupTypeOfConv("2001"), 0);
  exec("insert into vir_group_emps(virgroup_id, virgroup_emp_id) values('-1', '2003')");
  auto logos = db_->selectContactNeedDownLoadLogo();
  ASSERT_TRUE(logos);
  EXPECT_EQ(*logos, (json{{"2001", "Y"}, {"1001", "Y"}, {"2002", "Y"}, {"2003", "Y"}}));
  EXPECT_EQ(db_->getRecentContact().size(), 3u);
  // hidden conversations are not shown by id
  db_->updateDisplayFlagAndFlag("g1", 1);
  EXPECT_FALSE(db_->getConversationByConvId("g1"));
  ASSERT_TRUE(db_->getConversationByConvId("2001"));
  exec("delete from conversation");
  exec("delete from vir_group_emps");
  EXPECT_FALSE(db_->selectContactNeedDownLoadLogo());
}

TEST_F(ConvTest, LastRecordIsChosenAgainAfterDeletes) {
  addEmployees();
  addSingle("2001");
  int32_t a = store(record("2001", 2001, "first", "2000"));
  int32_t b = store(record("2001", 2001, "second", "2001"));
  db_->deleteOneMsg(std::to_string(a));  // an older record: last message stays
  EXPECT_EQ(scalar("select last_msg_id from conversation"), std::to_string(b));
  EXPECT_TRUE(changesOf(7).empty());
  int32_t c = store(record("2001", 2001, "third", "2002"));
  db_->deleteOneMsg(std::to_string(c));
  EXPECT_EQ(scalar("select last_msg_id || '|' || last_msg_body from conversation"), std::to_string(b) + "|second");
  db_->deleteOneMsg(std::to_string(b));
  EXPECT_EQ(scalar("select last_msg_body || '|' || last_msg_type from conversation"), "|0");
  EXPECT_EQ(changesOf(7).size(), 2u);
  db_->deleteOneMsg("123456");  // unknown id: nothing
  EXPECT_EQ(changesOf(7).size(), 2u);
}

}  // namespace
}  // namespace convtest
