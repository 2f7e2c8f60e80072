// Tree and picker queries in their fixed orders.
#include <gtest/gtest.h>

#include "directory_fixture.h"

using nlohmann::json;

namespace dirtest {
namespace {

// Checks the department tree, member lists and picker queries against rows in the database. SetUp
// loads the fixture and hides department 13 before each test, so expected lists leave it out.
// Tests change rows with exec and query again without reloading, which works because these queries
// read the database. The exception is getParentDeptListName, which answers from memory and needs
// getAllDeptId first.
class OrgTreeTest : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    loadFixture();
    exec("update department set dept_permission = 1 where dept_id = 13");
  }
  template <typename T>
  static std::vector<int32_t> deptIds(const T& nodes) {
    // Keeps the order of the nodes, since the order is what most callers check.
    std::vector<int32_t> ids;
    for (const auto& n : nodes) ids.push_back(n->dept_id);
    return ids;
  }
  static std::vector<std::string> codes(const OrgDAO::EmpNodes& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n->empCode);
    return out;
  }
};

TEST_F(OrgTreeTest, ChildrenFollowSortAndLeaveOutHiddenDepartments) {
  auto top = dao_->getLocalNextDeptInfoWithLevelAndLevel("0", 0);
  // Parent "0" stands for the top of the tree, so this gives the root departments.
  EXPECT_EQ(deptIds(top), (std::vector<int32_t>{1, 2}));
  auto children = dao_->getLocalNextDeptInfoWithSelectedAndLevelAndSelected("1", 1, true);
  // 12 stands before 11, which shows that the stored sort value decides and not the id.
  EXPECT_EQ(deptIds(children), (std::vector<int32_t>{12, 11}));  // 13 is hidden
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[1]->dept_name(), "研发中心");
  EXPECT_EQ(children[1]->dept_parent, 1);
  EXPECT_EQ(children[1]->dept_level, 1);
  EXPECT_TRUE(children[1]->isChecked);
  EXPECT_TRUE(dao_->getLocalNextDeptInfoWithLevelAndLevel("13", 2).empty());
  // A department whose only child is hidden has no children; NULL marks count as visible.
  exec("update department set dept_permission = 1 where dept_id = 111");
  EXPECT_TRUE(dao_->getLocalNextDeptInfoWithLevelAndLevel("11", 2).empty());
  exec("update department set dept_permission = NULL where dept_id = 111");
  EXPECT_EQ(deptIds(dao_->getLocalNextDeptInfoWithLevelAndLevel("11", 2)), (std::vector<int32_t>{111}));
  std::vector<int32_t> all = deptIds(dao_->getDeptList());
  // Department 111 is listed because its mark is NULL at this point; the full list runs by id, not
  // by tree position.
  EXPECT_EQ(all, (std::vector<int32_t>{1, 2, 11, 12, 111}));
}

TEST_F(OrgTreeTest, MembersComeOnlineThenAbsentEachByAccount) {
  // Department 11: me, zhangsan, lisi, hidden; add accounts 10 and 9 to show text order.
  ASSERT_TRUE(dao_->saveEmpDepts({link(2010, 11, "10", "十"), link(2009, 11, "9", "九")}));
  exec("update employee set emp_status = 0 where emp_id in (2009, 2010)");
  exec("update employee set emp_status = 1 where emp_id = 2002");
  exec("update employee set emp_status = 3 where emp_id = 2001");
  exec("update employee set emp_status = NULL where emp_id = 2006");
  // me is 0 (online), zhangsan 3, lisi 1, hidden NULL (not listed), 10 and 9 online.
  auto members = dao_->getDeptEmpInfoWithSelectedAndLevelAndSelected("11", 2, true);
  // lisi has status 1 yet stands before me with status 0, so both statuses form one group sorted
  // by account. Status 3 follows.
  EXPECT_EQ(codes(members), (std::vector<std::string>{"10", "9", "lisi", "me", "zhangsan"}));
  ASSERT_FALSE(members.empty());
  EXPECT_EQ(members[0]->emp_dept, 11);
  EXPECT_EQ(members[0]->emp_level, 2);
  EXPECT_TRUE(members[0]->isSelected);
}

TEST_F(OrgTreeTest, RecentContactsGroupsAndPickerHeaders) {
  EXPECT_TRUE(dao_->getChooseArray().empty());  // no single chats yet
  exec("insert into conversation(conv_id, conv_type, conv_title, last_msg_time) values "
       "('2001', 0, '张三', '100'), ('g1', 1, '讨论组一', '200'), ('g2', 1, '讨论组二', '300')");
  // Both conversations have one member with is_valid 0, so the two queries below can show that
  // they treat the mark differently.
  exec("insert into conv_emp(conv_id, emp_id, is_valid) values ('2001', 2001, 1), ('2001', 2003, 0), "
       "('g1', 2002, 0), ('g1', 2004, 1)");
  exec("update employee set emp_status = 0 where emp_id = 2003");
  auto recent = dao_->getRecentEmpInfoWithSelectedAndLevelAndSelected("2", 1, false);
  // wangwu is found although is_valid is 0 in the single chat; the group query below does respect
  // the mark.
  EXPECT_EQ(codes(recent), (std::vector<std::string>{"wangwu", "zhangsan"}));  // any member of a single chat
  EXPECT_EQ(recent[0]->emp_dept, 2);
  auto members = dao_->getRecentGroupMemberWithSelectedAndLevelAndSelectedAndConvId("1", 2, true, "g1");
  EXPECT_EQ(codes(members), (std::vector<std::string>{"lisi"}));  // the one who left is not listed

  auto choose = dao_->getChooseArray();
  // One header and the two recent contacts.
  ASSERT_EQ(choose.size(), 3u);
  // The entries are variants, and std::get throws if the kind at a position is not the one
  // expected, so this checks the layout too.
  auto head = std::get<std::shared_ptr<RecentMember>>(choose[0]);
  EXPECT_EQ(head->type_name, "筛选结果");
  EXPECT_TRUE(head->isExtended);
  EXPECT_EQ(std::get<std::shared_ptr<Emp>>(choose[1])->emp_dept, 1);

  auto types = dao_->getTypeArray();
  ASSERT_EQ(types.size(), 2u);
  // Joining the two names checks both texts and their order at once.
  EXPECT_EQ(types[0]->type_name + types[1]->type_name, "最近讨论组最近联系人");
  auto groups = dao_->getGroupArray();
  ASSERT_EQ(groups.size(), 2u);
  // The group with the latest message comes first: g2 has 300, g1 has 200.
  EXPECT_EQ(groups[0]->conv_id, "g2");
  EXPECT_EQ(groups[0]->type_id, 11);
  EXPECT_EQ(groups[1]->type_name, "讨论组一");
}

TEST_F(OrgTreeTest, PathsNamesAndCounts) {
  EXPECT_EQ(dao_->getDeptNameByID(111), "集团总部/研发中心/平台组");
  EXPECT_EQ(dao_->getDeptNameByID(1), "集团总部");
  // An unknown id gives no value, not an empty path.
  EXPECT_FALSE(dao_->getDeptNameByID(404));
  // Now 111 leads to 11, 11 to 1 and 1 back to 111, so the walk up never meets a root and has to
  // stop by itself. Only the fact that it returns a path is checked, not its text.
  exec("update department set dept_parent = 111 where dept_id = 1");  // a damaged tree ends, too
  EXPECT_TRUE(dao_->getDeptNameByID(111));

  EXPECT_EQ(dao_->getParentDeptListName(12), "");  // not in memory yet
  dao_->getAllDeptId();
  // Unlike getDeptNameByID, this leaves out the top department: 12 lies under 1, but only its own
  // name appears.
  EXPECT_EQ(dao_->getParentDeptListName(12), "市场部");
  session_->chinese = false;
  EXPECT_EQ(dao_->getParentDeptListName(12), "市场部 en");
  session_->chinese = true;

  exec("update department set emp_count = 7 where dept_id = 12");
  // The stored emp_count is returned; members are not counted. An unknown department gives 0.
  EXPECT_EQ(dao_->getDeptNumBy(12), 7);
  EXPECT_EQ(dao_->getDeptNumBy(404), 0);
}

}  // namespace
}  // namespace dirtest
