/*
 * Tests the user's own data: common contacts, common departments, and the system and common groups
 * kept in the conversation table. The tests call UserDataDAO and compare the rows or returned
 * lists, often after a second copy of the same data, because replacing a list must not lose what
 * belongs to another one. Contacts carry a number that tells chosen from default ones, and groups
 * carry group_type, 1 for system groups and 0 for normal ones.
 */
#include "store/side/user_data_dao.h"
#include "side_fixture.h"

using nlohmann::json;

namespace sidetest {
namespace {

class UserDataTest : public SideTest {
 protected:
  void SetUp() override {
    SideTest::SetUp();
    data_ = make<UserDataDAO>();
  }
  // Gives the contacts as "id:is_default" pairs. The inner query sorts by id so that the joined
  // text is stable, and an empty table reads as "".
  std::string defaults() {
    return scalar("select group_concat(r) from (select emp_id || ':' || is_default as r from common_emp order by emp_id)");
  }
  // Returns void because ASSERT_EQ needs it; a failed insert leaves this helper, not the calling
  // test.
  void group(const std::string& id, const std::string& title, int32_t group_type, const std::string& last = "0") {
    ASSERT_EQ(exec("insert into conversation(conv_id, conv_type, conv_title, group_type, last_msg_time) values ('" + id +
                   "', 1, '" + title + "', " + std::to_string(group_type) + ", '" + last + "')"),
              SQLITE_OK);
  }
  std::unique_ptr<UserDataDAO> data_;
};

TEST_F(UserDataTest, DefaultAndChosenContactsStayConsistentThroughFullCopies) {
  // Ids may come as text or as numbers, even mixed in one array.
  data_->addCommonEmpAndIsDefault(json::array({"2001", 2002}), false);
  data_->removeAllDefaultCommonEmp();
  data_->addDefalutCommonEmp(json::array({"2002", "2003"}));
  // 0 is chosen by the user, 1 is a default, 2 is both: 2001 was only chosen, 2003 only a default,
  // and 2002 came in both lists.
  EXPECT_EQ(defaults(), "2001:0,2002:2,2003:1");
  EXPECT_TRUE(data_->isCommonEmp(2002));
  EXPECT_TRUE(data_->isDefaultCommonEmp(2002));
  EXPECT_FALSE(data_->isDefaultCommonEmp(2001));

  // A full copy of the user's own list: chosen rows go, the others stay.
  data_->removeAllCommonEmps(false);
  EXPECT_EQ(defaults(), "2002:2,2003:1");
  data_->addCommonEmpAndIsDefault(json::array({"2002"}), false);
  // Choosing 2002 again writes 0 over its 2.
  EXPECT_EQ(defaults(), "2002:0,2003:1");

  // A new copy of the defaults keeps the user's choice as a plain one.
  data_->addDefalutCommonEmp(json::array({"2002"}));
  // 2002 goes from 0 to 2 when it becomes a default and back to 0 here, while 2003, a default
  // only, is deleted.
  data_->removeAllDefaultCommonEmp();
  EXPECT_EQ(defaults(), "2002:0");

  data_->addCommonEmpAndIsDefault(json::array(), false);
  data_->removeCommonEmps(json::array({"2002"}));
  EXPECT_EQ(defaults(), "");
}

TEST_F(UserDataTest, CommonContactsComeByPresenceAndLeaveOutMissingEmployees) {
  ASSERT_EQ(exec("update employee set emp_status = 0, emp_login_type = 3 where emp_id = 2001"), SQLITE_OK);
  ASSERT_EQ(exec("update employee set emp_status = 2 where emp_id = 2003"), SQLITE_OK);
  ASSERT_EQ(exec("update employee set emp_status = 1 where emp_id = 2004"), SQLITE_OK);
  ASSERT_EQ(exec("update employee set emp_status = 0, emp_login_type = 1 where emp_id = 2005"), SQLITE_OK);
  data_->addCommonEmpAndIsDefault(json::array({"2003", "2005", "2004", "2001", "4242"}), false);
  std::vector<int32_t> ids;
  for (const auto& emp : data_->getAllCommonEmp()) ids.push_back(emp->emp_id());
  // Status alone doesn't give the order: 2004 with status 1 comes before 2005 with status 0 and
  // login type 1. 2001 with status 0 and login type 3 leads, 2003 with status 2 ends the list, and
  // 4242 has no employee to return.
  EXPECT_EQ(ids, (std::vector<int32_t>{2001, 2004, 2005, 2003}));
}

TEST_F(UserDataTest, CommonDepartmentsComeBySortThenName) {
  // Equal sort values for 12 and 13 leave the name to decide between them.
  ASSERT_EQ(exec("update department set dept_sort = 5 where dept_id in (12, 13)"), SQLITE_OK);
  data_->addCommonDept(json::array({"13", 12, "11", "777"}));
  std::vector<int32_t> ids;
  for (const auto& dept : data_->getAllCommonDept()) ids.push_back(dept->dept_id);
  EXPECT_EQ(ids, (std::vector<int32_t>{11, 13, 12}));  // 保密部 sorts before 市场部
  EXPECT_EQ(data_->getAllCommonDeptDic(), (json{{"11", "YES"}, {"12", "YES"}, {"13", "YES"}}));
  data_->removeCommonDepts(json::array({"13"}));
  EXPECT_FALSE(data_->isCommonDept(13));
  // 777 stays stored although no department matches it, so it is missing from both the list and
  // the dictionary above.
  EXPECT_TRUE(data_->isCommonDept(777));
  data_->removeAllCommonDepts();
  EXPECT_FALSE(data_->isCommonDept(12));
}

TEST_F(UserDataTest, SystemGroupCreateNoticeReplacesDataAndMembers) {
  json values = {{"conv_id", "s1"}, {"conv_title", "全员群"}, {"create_emp_id", 2001}, {"create_time", "100"}};
  data_->addSystemGroupAndValues(values, json::array({{{"conv_id", "s1"}, {"emp_id", 1001}, {"is_admin", 1}},
                                                      {{"conv_id", "s1"}, {"emp_id", 2001}, {"is_admin", 1}},
                                                      {{"conv_id", "s1"}, {"emp_id", 2002}, {"is_admin", 0}}}));
  EXPECT_TRUE(data_->isSystemGroup("s1"));
  EXPECT_TRUE(data_->isAdminOfConv("s1"));
  ASSERT_EQ(exec("insert into conv_records(conv_id, emp_id, msg_type, msg_body) values ('s1', 2001, 0, 'kept')"),
            SQLITE_OK);

  values["conv_title"] = "新名字";
  values["create_time"] = "200";
  data_->addSystemGroupAndValues(values, json::array({{{"conv_id", "s1"}, {"emp_id", 2001}, {"is_admin", 0}},
                                                      {{"conv_id", "s1"}, {"emp_id", 2003}, {"is_admin", 1}}}));
  EXPECT_EQ(scalar("select conv_title || ',' || create_time || ',' || group_type from conversation where conv_id = 's1'"),
            "新名字,200,1");
  // The second notice is the whole member list: 1001 and 2002 drop out, 2003 joins, and 2001 loses
  // its admin mark.
  EXPECT_EQ(scalar("select group_concat(r) from (select emp_id || ':' || is_admin as r from conv_emp "
                   "where conv_id = 's1' and is_valid = 0 order by emp_id)"),
            "2001:0,2003:1");
  EXPECT_FALSE(data_->isAdminOfConv("nosuch"));
  // Replacing the group must keep its messages; deleting it below takes them along.
  EXPECT_EQ(scalar("select count(*) from conv_records where conv_id = 's1'"), "1");
  auto all = data_->getALlSystemGroup();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->totalEmpCount, 2);

  data_->deleteSystemGroup("s1");
  EXPECT_EQ(scalar("select count(*) from conversation"), "0");
  EXPECT_EQ(scalar("select count(*) from conv_records"), "0");
}

TEST_F(UserDataTest, GroupKindsChangeOnlyOnGroups) {
  group("s1", "b", 1);
  ASSERT_EQ(exec("insert into conversation(conv_id, conv_type, conv_title) values ('2001', 0, 'single')"), SQLITE_OK);
  data_->addOneCommonGroup("s1");
  EXPECT_TRUE(data_->isCommonGroup("s1"));
  EXPECT_FALSE(data_->isSystemGroup("s1"));
  data_->removeOneCommonGroup("s1");
  EXPECT_EQ(scalar("select group_type from conversation where conv_id = 's1'"), "0");
  // 2001 is a single conversation and "missing" has no row. Neither may be turned into a group or
  // created.
  data_->addCommonGroups({"2001", "missing"});
  EXPECT_FALSE(data_->isCommonGroup("2001"));
  EXPECT_FALSE(data_->isCommonGroup("missing"));
}

TEST_F(UserDataTest, RenameByTheUserAddsTheNoticeWithYouAsActor) {
  group("s1", "old", 1);
  data_->updateSystemGroupName({{"conv_id", "s1"}, {"conv_name", "新群名"}, {"create_time", "300"}, {"modify_id", 1001}});
  EXPECT_EQ(scalar("select conv_title || ',' || create_time from conversation where conv_id = 's1'"), "新群名,300");
  EXPECT_EQ(scalar("select msg_type || ',' || msg_time || ',' || msg_body from conv_records where conv_id = 's1'"),
            "8,300,你将群名称修改为“新群名”");
  // 1001 is the signed-in user, so the first notice starts with 你; another employee is given by
  // name.
  data_->updateSystemGroupName({{"conv_id", "s1"}, {"conv_name", "再改"}, {"create_time", "301"}, {"modify_id", 2001}});
  EXPECT_EQ(scalar("select msg_body from conv_records where msg_time = '301'"), "张三将群名称修改为“再改”");
}

TEST_F(UserDataTest, RecentNormalGroupsAreTheHundredLatest) {
  // One transaction spares a commit for each of the 150 inserts.
  ASSERT_EQ(exec("begin"), SQLITE_OK);
  for (int i = 0; i < 150; ++i) group("n" + std::to_string(i), "g", 0, std::to_string(1000 + i));
  ASSERT_EQ(exec("commit"), SQLITE_OK);
  // With time 9999 this group would come first if system groups were not left out.
  group("sys", "s", 1, "9999");
  auto recent = data_->getRecentNormalGroups();
  ASSERT_EQ(recent.size(), 100u);
  EXPECT_EQ(recent.front()->conv_id.get(), "n149");
  // The times run from 1000 to 1149, so the latest hundred are 1149 down to 1050, that is n149 to
  // n50.
  EXPECT_EQ(recent.back()->conv_id.get(), "n50");
}

}  // namespace
}  // namespace sidetest
