// Virtual groups: entries of the common contacts and groups, the directory
// listing by presence, and the record pages of a conversation read as a
// virtual group.
#include "conv_fixture.h"

using nlohmann::json;

namespace convtest {
namespace {

TEST_F(ConvTest, VirtualGroupEntriesAndTheirDirectoryListing) {
  addEmployees();
  addEmp(2004, "赵六", "aaa", 2);
  addEmp(2005, "孙七", "bbb", 4);  // a presence value outside 0 to 3
  addEmp(2006, "周八", "ccc", 3);
  exec("update employee set emp_status = 1 where emp_id = 2003");

  db_->insertContactPersonToVirGroup(2001);
  db_->insertContactPersonToVirGroup(2001);
  EXPECT_EQ(scalar("select count(*) from vir_group_emps where virgroup_id = '-1'"), "1");
  db_->addVirGroupEmp(json::array({{{"virgroup_id", "7"}, {"virgroup_emp_id", "2006"}, {"conv_title", "x"}},
                                   {{"virgroup_id", "7"}, {"virgroup_emp_id", "2003"}, {"conv_title", "x"}},
                                   {{"virgroup_id", "7"}, {"virgroup_emp_id", "2005"}, {"conv_title", "x"}},
                                   {{"virgroup_id", "7"}, {"virgroup_emp_id", "2004"}, {"conv_title", "x"}},
                                   {{"virgroup_id", "7"}, {"virgroup_emp_id", "2001"}, {"conv_title", "old"}},
                                   {{"virgroup_id", "7"}, {"virgroup_emp_id", "2001"}, {"conv_title", "new"}}}));
  EXPECT_EQ(scalar("select conv_title from vir_group_emps where virgroup_id = '7' and virgroup_emp_id = '2001'"),
            "new");
  EXPECT_EQ(idsOf(db_->getEmpsFromVirGroupByVirgroupid("7")), (std::vector<int32_t>{2006, 2003, 2005, 2004, 2001}));

  // online and away by account, then offline by account; 2005 (status 4) is not listed
  store::MemberList listed = db_->getEmpFromVirGroupAndLevel("7", 3);
  EXPECT_EQ(idsOf(listed), (std::vector<int32_t>{2003, 2001, 2004, 2006}));
  for (const auto& e : listed) {
    EXPECT_EQ(e->deptName(), "7");
    EXPECT_EQ(e->emp_level, 3);
  }

  db_->deleteContactPersonFromVirGroup(2001);
  EXPECT_TRUE(db_->getEmpsFromVirGroupByVirgroupid("-1").empty());
  db_->addVirGroupEmp(json::array({{{"virgroup_id", "-2"}, {"virgroup_emp_id", "g1"}, {"conv_title", "组"}}}));
  db_->deleteOffenGroupFromVirGroup("g1");
  EXPECT_EQ(scalar("select count(*) from vir_group_emps where virgroup_id = '-2'"), "0");
  EXPECT_TRUE(db_->getVirGroups().empty());
  EXPECT_TRUE(db_->getOffenGroupAndLevel("7", 1).empty());
}

TEST_F(ConvTest, VirtualGroupRecordPagesKeepDirectorySendersOldestFirst) {
  addEmployees();
  addGroup("g1", "组", {1001, 2001});
  for (int i = 0; i < 45; ++i) {
    json rec = record("g1", i == 2 ? 9999 : 2001, "m" + std::to_string(i), std::to_string(1000 + i));
    if (i == 0) {
      rec["origin_msg_id"] = "-123456789012|3";
      rec["is_set_redstate"] = 1;
    }
    ASSERT_GT(store(rec), 0);
  }
  auto bodies = [](const store::RecordList& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r->msg_body.get());
    return out;
  };
  store::RecordList page0 = db_->getVirGroupConvRecordListByAndPage("g1", 0);
  ASSERT_EQ(page0.size(), 20u);
  EXPECT_EQ(bodies(page0), bodies(db_->getVirGroupConvRecordListByAndPage("g1", 1)));
  EXPECT_EQ(page0[0]->msg_body.get(), "m0");
  EXPECT_EQ(page0[2]->msg_body.get(), "m3");  // the record of a sender missing from the directory is left out
  EXPECT_EQ(page0[0]->origin_msg_id.get(), -123456789012LL);
  EXPECT_EQ(page0[0]->is_set_redstate.get(), 1);
  EXPECT_EQ(page0[0]->conv_type.get(), 1);
  EXPECT_EQ(db_->getVirGroupConvRecordListByAndPage("g1", 3).size(), 4u);
  EXPECT_TRUE(db_->getConvRecordByVirGroupAndLimitAndOffset("g1", -1, 0).empty());
  EXPECT_TRUE(db_->getVirGroupConvRecordListByAndPage("g1", 2000000000).empty());

  // A renamed group takes its new name into its common-groups entry; the
  // conversation row and entries of other virtual groups stay as they are.
  db_->addVirGroupEmp(json::array({{{"virgroup_id", "-2"}, {"virgroup_emp_id", "g1"}, {"conv_title", "组"}},
                                   {{"virgroup_id", "-2"}, {"virgroup_emp_id", "g2"}, {"conv_title", "other"}},
                                   {{"virgroup_id", "7"}, {"virgroup_emp_id", "g1"}, {"conv_title", "kept"}}}));
  db_->updateVirGroupTitleAndTitle("g1", "new title");
  EXPECT_EQ(scalar("select group_concat(virgroup_id || ':' || virgroup_emp_id || '=' || conv_title, ',') from "
                   "(select * from vir_group_emps order by virgroup_id, virgroup_emp_id)"),
            "-2:g1=new title,-2:g2=other,7:g1=kept");
  EXPECT_EQ(scalar("select conv_title from conversation where conv_id = 'g1'"), "组");
}

}  // namespace
}  // namespace convtest
