// Companies, the department sync and the department tree.
#include <gtest/gtest.h>

#include "directory_fixture.h"
#include "platform/deployment_settings.h"

using nlohmann::json;

namespace dirtest {
namespace {

class OrgDeptTest : public DirectoryTest {};

TEST_F(OrgDeptTest, CompaniesAnswerOnlyAUniqueRow) {
  dao_->addCompany("7", "示例公司");
  EXPECT_EQ(dao_->getCompanyNameBy("7"), "示例公司");
  EXPECT_FALSE(dao_->getCompanyNameBy("8"));
  // Adding the same id again makes a second row instead of replacing the first, and the look-up
  // then answers nothing rather than picking one of the two.
  dao_->addCompany("7", "示例公司");
  EXPECT_FALSE(dao_->getCompanyNameBy("7"));
  // A name with quotes travels as a bound value.
  dao_->addCompany("9", "O'Brien \"Ltd\"");
  EXPECT_EQ(dao_->getCompanyNameBy("9"), "O'Brien \"Ltd\"");
}

TEST_F(OrgDeptTest, SyncWritesNamesShortFormsAndResetsDerivedColumns) {
  // The settings are shared by the whole process, so the original is kept here to be put back.
  const platform::DeploymentSettings original = platform::DeploymentSettings::current();
  platform::DeploymentSettings settings = original;
  // Both rules match 示例控股置业有限公司, so their order decides. The result is the whole short form 集团,
  // not the long name with the matching part replaced.
  settings.raw["dept_short_names"] = json::array({json::array({"示例控股", "集团"}), json::array({"置业", "示例置业"})});
  platform::DeploymentSettings::setCurrent(settings);

  json top = deptRecord(1, "示例控股置业有限公司", 0, 1);
  // The same name below a parent stays long: shortening applies to the row with parent 0, which
  // keeps its full name in dept_name_contain_parent, while this row gets an empty string there.
  json sub = deptRecord(2, "示例控股置业有限公司", 1, 1);
  // A missing key must be stored as NULL, unlike the empty string that deptRecord supplies.
  sub.erase("sub_dept");
  ASSERT_TRUE(dao_->addDept(json::array({top, sub})));
  EXPECT_EQ(scalar("select dept_name from department where dept_id = 1"), "集团");  // the first rule wins
  EXPECT_EQ(scalar("select dept_name_contain_parent from department where dept_id = 1"), "示例控股置业有限公司");
  EXPECT_EQ(scalar("select dept_name_contain_parent_eng from department where dept_id = 1"),
            "示例控股置业有限公司 en");
  EXPECT_EQ(scalar("select dept_name from department where dept_id = 2"), "示例控股置业有限公司");
  EXPECT_EQ(scalar("select dept_name_contain_parent from department where dept_id = 2"), "");
  EXPECT_EQ(scalar("select sub_dept is null from department where dept_id = 2"), "1");
  // A record without a sort number stores none (NULL), not 0.
  json unsorted = deptRecord(3, "无序", 1, 1);
  unsorted.erase("dept_sort");
  ASSERT_TRUE(dao_->addDept(json::array({unsorted})));
  EXPECT_EQ(scalar("select dept_sort is null from department where dept_id = 3"), "1");
  EXPECT_EQ(dao_->getDeptNameShortCut("无关名称"), "无关名称");
  EXPECT_FALSE(dao_->getDeptNameShortCut(std::nullopt));

  // Re-sync: derived columns return to their defaults, the hidden mark stays.
  exec("update department set emp_count = 9, online_emp_count = 4, dept_parent_dept = '1', "
       "dept_permission = 1 where dept_id = 2");
  ASSERT_TRUE(dao_->addDept(json::array({sub})));
  // NULL joined with || would turn the whole result into NULL, hence the ifnull.
  EXPECT_EQ(scalar("select emp_count || '|' || online_emp_count || '|' || ifnull(dept_parent_dept, 'null') || '|' "
                   "|| dept_permission from department where dept_id = 2"),
            "0|0|null|1");
  platform::DeploymentSettings::setCurrent(original);
}

TEST_F(OrgDeptTest, FailingBatchRollsBackAndAnswersNo) {
  ASSERT_TRUE(dao_->addDept(json::array({deptRecord(1, "旧名", 0, 1), deptRecord(5, "留下", 1, 1)})));
  // The trigger refuses id 99 alone, so the record before it in the batch is written first and
  // there is something to roll back.
  ASSERT_EQ(exec("create trigger refuse_dept before insert on department when new.dept_id = 99 "
                 "begin select raise(abort, 'refused'); end"),
            SQLITE_OK);
  // The write transaction fails on its last record: the rename before it is undone.
  EXPECT_FALSE(dao_->addDept(json::array({deptRecord(1, "新名", 0, 1), deptRecord(99, "坏", 1, 1)})));
  EXPECT_EQ(scalar("select dept_name from department where dept_id = 1"), "旧名");
  EXPECT_EQ(scalar("select count(*) from department where dept_id = 99"), "0");

  // A failing deletion stops the batch before any write.
  ASSERT_EQ(exec("create trigger refuse_delete before delete on department when old.dept_id = 5 "
                 "begin select raise(abort, 'refused'); end"),
            SQLITE_OK);
  // Update type 3 marks a deletion. The deletion of 5 is listed last but runs first, so its
  // failure keeps the rename of 1 from happening and both rows remain.
  EXPECT_FALSE(dao_->addDept(json::array({deptRecord(1, "又一名", 0, 1), deptRecord(5, "", 1, 1, 3)})));
  EXPECT_EQ(scalar("select dept_name from department where dept_id = 1"), "旧名");
  EXPECT_EQ(scalar("select count(*) from department"), "2");
  EXPECT_TRUE(sqlite3_get_autocommit(db()));  // no transaction left open
}

TEST_F(OrgDeptTest, DeletionsRunFirstAndOnlyDeletionsAnswerYes) {
  loadFixture();
  // Department 404 does not exist; deleting it counts as success, and so does a batch without any
  // writes.
  EXPECT_TRUE(dao_->addDept(json::array({deptRecord(12, "", 1, 1, 3), deptRecord(404, "", 1, 1, 3)})));
  EXPECT_FALSE(dao_->searchDept("12"));
  // The transactional delete keeps the links; delDepts removes them.
  EXPECT_EQ(scalar("select count(*) from emp_dept where dept_id = 12"), "3");
  dao_->delDepts(json::array({{{"dept_id", 111}}, {{"dept_id", 404}}}));
  EXPECT_FALSE(dao_->searchDept("111"));
  EXPECT_EQ(scalar("select count(*) from emp_dept where dept_id = 111"), "0");
  EXPECT_FALSE(dao_->searchDept(""));
}

TEST_F(OrgDeptTest, TreeWalksAndAncestorChain) {
  loadFixture();
  std::vector<int32_t> under;
  dao_->getAllDeptsUnderDeptIDAndChildDepts(1, under);
  // The walk goes depth first, so 111 follows its parent 11 before 12 is visited, and the starting
  // department is left out. Siblings come as 11, 12, 13 although their sort numbers are 2, 1, 3.
  EXPECT_EQ(under, (std::vector<int32_t>{11, 111, 12, 13}));
  under.clear();
  dao_->getAllDeptsUnderDeptIDAndChildDepts(111, under);
  EXPECT_TRUE(under.empty());

  exec("update department set dept_name_eng = NULL where dept_id = 11");
  std::vector<int32_t> parents;
  std::vector<std::string> names, names_eng;
  dao_->getDeptParentByDeptIdAndParentDeptArrayAndParentDeptNameArrayAndParentDeptNameEngArray("111", parents, names,
                                                                                                names_eng);
  // The parent ids begin with the direct parent, while both name lists begin with 111 itself, so
  // parents[i] belongs to names[i + 1]. The missing English name of 11 gives an empty entry, which
  // keeps the positions aligned.
  EXPECT_EQ(parents, (std::vector<int32_t>{11, 1}));
  EXPECT_EQ(names, (std::vector<std::string>{"平台组", "研发中心", "集团总部"}));
  EXPECT_EQ(names_eng, (std::vector<std::string>{"平台组 en", "", "集团总部 en"}));

  // A damaged tree with a cycle is walked once instead of forever.
  exec("update department set dept_parent = 111 where dept_id = 1");
  under.clear();
  dao_->getAllDeptsUnderDeptIDAndChildDepts(1, under);
  EXPECT_EQ(under.size(), 4u);
  parents.clear();
  names.clear();
  names_eng.clear();
  dao_->getDeptParentByDeptIdAndParentDeptArrayAndParentDeptNameArrayAndParentDeptNameEngArray("111", parents, names,
                                                                                                names_eng);
  EXPECT_EQ(names.size(), 3u);

  EXPECT_EQ(OrgDAO::getSubDeptsStr("5", {"7", "9"}), "5,7,9");
  EXPECT_EQ(OrgDAO::getSubDeptsStr("5", {}), "5");
  exec("update department set dept_parent_dept = '1,11' where dept_id = 111");
  EXPECT_EQ(dao_->getParentDepts("111"), (std::vector<std::string>{"1", "11"}));
  // 12 does have a parent, but the answer is read from the stored dept_parent_dept list, which
  // this test fills for 111 alone, and not from dept_parent.
  EXPECT_TRUE(dao_->getParentDepts("12").empty());
}

TEST_F(OrgDeptTest, InMemoryDepartmentTable) {
  loadFixture();
  // The two gaps read differently in memory: an empty English name becomes no value, while the
  // NULL name of 13 becomes an empty string.
  exec("update department set dept_name_eng = '' where dept_id = 12");
  exec("update department set dept_name = NULL where dept_id = 13");
  // This call fills the connection's department table, so the edits above have to come before it.
  dao_->getAllDeptId();
  auto list = dao_->conn()->onlineEmpCountArray();
  ASSERT_EQ(list->size(), 6u);
  EXPECT_EQ((*list)[0]->deptId, 1);  // by ascending id
  EXPECT_EQ((*list)[5]->deptId, 111);
  auto dept12 = dao_->conn()->getDeptInMemoryByDeptId(12);
  ASSERT_TRUE(dept12);
  EXPECT_EQ(dept12->deptName, "市场部");
  EXPECT_FALSE(dept12->deptNameEng);
  EXPECT_EQ(dao_->conn()->getDeptInMemoryByDeptId(13)->deptName, "");
  EXPECT_EQ(dao_->conn()->getDeptInMemoryByDeptId(11)->deptNameEng, "研发中心 en");
  // Department 1 has children in the tree, yet the answer comes from the subDept text of the
  // in-memory record, which is empty here. Setting that text on the record of 12 is enough to
  // change its answer, with no database write.
  EXPECT_TRUE(dao_->getChildDepts("1").empty());
  dept12->subDept = "121,122";
  EXPECT_EQ(dao_->getChildDepts("12"), (std::vector<std::string>{"121", "122"}));
}

TEST_F(OrgDeptTest, ContainParentIsCompletedForTopLevelRows) {
  loadFixture();
  // The sync has already filled this column for top-level rows, so it is emptied first to give the
  // calculation something to complete.
  exec("update department set dept_name_contain_parent = NULL where dept_parent = 0");
  dao_->calculateDeptNameContainParentOfDept();
  EXPECT_EQ(scalar("select dept_name_contain_parent from department where dept_id = 2"), "Second Co");
}

}  // namespace
}  // namespace dirtest
