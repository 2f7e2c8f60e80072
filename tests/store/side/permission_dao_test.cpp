/*
 * Checks how black list entries and white list rows turn into permissions on departments, on
 * employee links and on the employees held in memory. An entry hides its target unless a white
 * list row names the signed-in user, 1001; the entry is stored in both cases, with isblack telling
 * them apart. Tests look at the database and the memory together, because the two have to agree
 * after a change, after a failed write and after a repeated sync. Changes to what is hidden also
 * raise a flag that asks for the department counts to be computed again.
 */
#include "store/side/permission_dao.h"
#include "side_fixture.h"

namespace sidetest {
namespace {

// Type 0 stands for an employee and type 1 for a department; the id is read accordingly.
BlackListModel entry(int32_t id, int32_t type, int32_t hide) {
  BlackListModel m;
  m.userId = id;
  m.userType = type;
  m.setHideType(hide);
  return m;
}

class PermissionTest : public SideTest {
 protected:
  void SetUp() override {
    SideTest::SetUp();
    perms_ = make<PermissionDAO>();
    loadMemory();
  }
  // The key is the employee id and the department id joined by an underscore. An employee in two
  // departments has two objects here, and a change must reach both.
  std::shared_ptr<Emp> memory(const std::string& key) { return dao_->conn()->allEmpsDic()->at(key); }
  // Gives one department:permission pair per link, such as "11:1,12:1". The inner query sorts by
  // department so that the text can be compared.
  std::string linkPermissions(int32_t emp) {
    return scalar("select group_concat(p) from (select dept_id || ':' || permission as p from emp_dept where emp_id = " +
                  std::to_string(emp) + " order by dept_id)");
  }
  std::unique_ptr<PermissionDAO> perms_;
};

TEST_F(PermissionTest, HiddenEmployeeWithoutWhiteListIsHiddenEverywhere) {
  // 9 is hidden and sending forbidden: stored and applied as 1.
  BlackListModel m = entry(2002, 0, 9);
  perms_->addSpeicalUser(m);
  EXPECT_EQ(scalar("select hide_type || ',' || isblack from black_list where user_id = 2002"), "1,1");
  EXPECT_EQ(linkPermissions(2002), "11:1,12:1");
  EXPECT_TRUE(memory("2002_11")->permission->isHidden());
  EXPECT_TRUE(memory("2002_12")->permission->isHidden());
  EXPECT_TRUE(perms_->needReComputeDeptEmpCout());
}

TEST_F(PermissionTest, OnlyAWhiteListRowForTheSignedInUserExempts) {
  // The links below still read 12:1, so the 4 on the department does not find its way into the
  // employee's own permission.
  ASSERT_EQ(exec("update department set dept_permission = 4 where dept_id = 12"), SQLITE_OK);
  // The fields are the entry's id, its type, the user who is exempted, and the update type, where
  // 1 adds the row and 3 removes it.
  perms_->addWhiteUser({2002, 0, 3333, 1});  // someone else
  BlackListModel other = entry(2002, 0, 1);
  perms_->addSpeicalUser(other);
  EXPECT_EQ(scalar("select isblack from black_list where user_id = 2002"), "1");
  EXPECT_EQ(linkPermissions(2002), "11:1,12:1");

  perms_->addWhiteUser({2003, 0, 1001, 1});  // me
  BlackListModel mine = entry(2003, 0, 1);
  perms_->addSpeicalUser(mine);
  // The hide type stays 1 although the entry does not apply. Keeping it lets the entry take effect
  // later, once the white list row is gone.
  EXPECT_EQ(scalar("select hide_type || ',' || isblack from black_list where user_id = 2003"), "1,0");
  EXPECT_EQ(linkPermissions(2003), "111:0");
  EXPECT_FALSE(memory("2003_111")->permission->isHidden());
}

TEST_F(PermissionTest, EntriesForTheUserOrHisDepartmentsAreNotStored) {
  struct Case {
    int32_t id, type;
  } cases[] = {{1001, 0}, {11, 1}, {1, 1}};
  for (const Case& c : cases) {
    BlackListModel m = entry(c.id, c.type, 1);
    perms_->addSpeicalUser(m);
    EXPECT_EQ(scalar("select count(*) from black_list"), "0") << c.id;
  }
  EXPECT_EQ(linkPermissions(1001), "11:0");
  EXPECT_EQ(scalar("select max(dept_permission) from department"), "0");
  // A department below the user's is stored.
  ASSERT_EQ(exec("update department set sub_dept = '111' where dept_id = 111"), SQLITE_OK);
  BlackListModel child = entry(111, 1, 1);
  perms_->addSpeicalUser(child);
  EXPECT_EQ(scalar("select dept_permission from department where dept_id = 111"), "1");
}

TEST_F(PermissionTest, HiddenDepartmentSparesItsSpecialEmployees) {
  // Hiding department 2 is expected to reach the departments listed in sub_dept, so the list is
  // filled before the entry is added.
  ASSERT_EQ(exec("update department set sub_dept = '12,13' where dept_id = 2"), SQLITE_OK);
  // The special mark has to be there before the department is hidden; it is what makes 2004 keep
  // 12:0 while 2005 in the same department gets 12:1.
  perms_->saveIfIsSpecial({2004, 0, 1, 0});
  BlackListModel dept = entry(2, 1, 1);
  perms_->addSpeicalUser(dept);
  EXPECT_EQ(scalar("select group_concat(dept_permission) from (select dept_permission from department "
                   "where dept_id in (12, 13) order by dept_id)"),
            "1,1");
  EXPECT_EQ(linkPermissions(2005), "12:1");
  EXPECT_EQ(linkPermissions(2004), "12:0");
  EXPECT_TRUE(memory("2005_12")->permission->isHidden());
  // An employee who was never given a permission may have none in memory, which counts as not
  // hidden here.
  EXPECT_FALSE(memory("2004_12")->permission && memory("2004_12")->permission->isHidden());

  // Removing the entry brings the normal permissions back.
  BlackListModel removed = entry(2, 1, 1);
  perms_->deleteSpecialUser(removed);
  EXPECT_EQ(scalar("select count(*) from black_list"), "0");
  EXPECT_EQ(scalar("select max(dept_permission) from department"), "0");
  EXPECT_EQ(linkPermissions(2005), "12:0");
  EXPECT_FALSE(memory("2005_12")->permission->isHidden());
}

TEST_F(PermissionTest, SpecialMarksFollowTheUpdateType) {
  struct Case {
    int32_t user_type, update_type;
    const char* mark;
  } cases[] = {{0, 1, "1"}, {0, 2, "1"}, {0, 3, "0"}, {1, 1, "0"}};
  for (const Case& c : cases) {
    // This resets the database but not the memory, which still holds true from the case before.
    // When type 3 runs, the memory check below therefore shows the mark really being cleared.
    ASSERT_EQ(exec("update emp_dept set is_special = 0"), SQLITE_OK);
    perms_->saveIfIsSpecial({c.user_type == 0 ? 2002 : 11, c.user_type, c.update_type, 1});
    EXPECT_EQ(scalar("select group_concat(is_special) from emp_dept where emp_id = 2002"),
              std::string(c.mark) + "," + c.mark)
        << c.user_type << "/" << c.update_type;
    EXPECT_EQ(memory("2002_12")->isSpecial, std::string(c.mark) == "1");
  }
}

TEST_F(PermissionTest, RemovingTheLastWhiteEntryMakesTheEntryBlackAgain) {
  // Both lists arrive in one call, and the white list row already counts for the entry that came
  // with it: the entry ends up with isblack 0.
  perms_->applySpecialAndWhiteLists({{2002, 0, 1, 1}}, {{2002, 0, 1001, 1}});
  EXPECT_EQ(scalar("select isblack from black_list where user_id = 2002"), "0");
  EXPECT_EQ(linkPermissions(2002), "11:0,12:0");

  // Another user's white entry going away changes nothing for this user.
  perms_->applySpecialAndWhiteLists({}, {{2002, 0, 3333, 3}});
  EXPECT_EQ(scalar("select isblack from black_list where user_id = 2002"), "0");

  // With the user's own row gone, the stored hide type is applied again to the links and to the
  // memory, without the entry being sent a second time.
  perms_->applySpecialAndWhiteLists({}, {{2002, 0, 1001, 3}});
  EXPECT_EQ(scalar("select isblack from black_list where user_id = 2002"), "1");
  EXPECT_EQ(linkPermissions(2002), "11:1,12:1");
  EXPECT_TRUE(memory("2002_11")->permission->isHidden());
  EXPECT_TRUE(perms_->needReComputeDeptEmpCout());
}

TEST_F(PermissionTest, JoiningAHiddenEntrysWhiteListClearsTheMarkAndAsksForARecount) {
  perms_->applySpecialAndWhiteLists({{2002, 0, 1, 1}}, {});
  ASSERT_EQ(scalar("select isblack from black_list where user_id = 2002"), "1");
  // Hiding 2002 above has raised the flag. Without this reset the final check could pass on that
  // old value instead of on the white list change.
  perms_->setNeedReComputeDeptEmpCout(false);
  std::vector<std::string> lines;
  std::vector<int32_t> entries;
  PermissionDAO::ApplyTrace trace;
  trace.line = [&](const char* line) { lines.push_back(line); };
  trace.entry = [&](int32_t id, int32_t) { entries.push_back(id); };
  // A row for a special entry the device does not have is skipped.
  perms_->applySpecialAndWhiteLists({}, {{2002, 0, 1001, 1}, {4040, 0, 1001, 1}}, trace);
  EXPECT_EQ(scalar("select isblack from black_list where user_id = 2002"), "0");
  EXPECT_EQ(linkPermissions(2002), "11:0,12:0");
  // The hide type is read before the mark is cleared, which clears it too.
  EXPECT_TRUE(perms_->needReComputeDeptEmpCout());
  EXPECT_EQ(entries, (std::vector<int32_t>{2002, 4040}));
  // Both lists are saved before either is walked. The texts are compared word for word and in
  // order, so a change to a trace message or to the sequence of steps has to be repeated here. The
  // last one belongs to 4040.
  EXPECT_EQ(lines, (std::vector<std::string>{"保存特殊用户名单到数据库", "保存白名单到数据库", "遍历特殊名单列表",
                                             "遍历白名单", "原来不在白名单里，现在加入了白名单", "hideType是隐藏",
                                             "某特殊用户的白名单修改了，但是本地没有这个特殊用户，直接返回"}));
}

TEST_F(PermissionTest, ChangingAWhiteListedEntryOnlyUpdatesItsRow) {
  perms_->addWhiteUser({2002, 0, 1001, 1});
  BlackListModel m = entry(2002, 0, 16);
  perms_->addSpeicalUser(m);
  // Hide type 1 would hide 2002 if the white list row were ignored, so links that stay at 0 show
  // that the exemption survives the change.
  BlackListModel changed = entry(2002, 0, 1);
  perms_->updateSpecialUser(changed);
  EXPECT_EQ(scalar("select hide_type || ',' || isblack from black_list"), "1,0");
  EXPECT_EQ(linkPermissions(2002), "11:0,12:0");
}

TEST_F(PermissionTest, AFailedDirectoryWriteLeavesTheMemoryAsItWas) {
  // The memory may change only after the database write has succeeded; otherwise it would show
  // marks that are lost at the next load. Both the permission and the special mark are tried.
  failOn("emp_dept", "update");
  BlackListModel m = entry(2002, 0, 1);
  perms_->addSpeicalUser(m);
  EXPECT_EQ(linkPermissions(2002), "11:0,12:0");
  EXPECT_FALSE(memory("2002_11")->permission && memory("2002_11")->permission->isHidden());
  perms_->saveIfIsSpecial({2002, 0, 1, 1});
  EXPECT_FALSE(memory("2002_11")->isSpecial);
}

TEST_F(PermissionTest, AResyncKeepsPermissionHiddenAndSpecialMarks) {
  ASSERT_EQ(exec("update department set sub_dept = '13' where dept_id = 13"), SQLITE_OK);
  perms_->applySpecialAndWhiteLists({{2002, 0, 1, 1}, {13, 1, 1, 1}}, {});
  ASSERT_EQ(scalar("select dept_permission from department where dept_id = 13"), "1");
  ASSERT_EQ(linkPermissions(2002), "11:1,12:1");

  // The same departments and links arrive again.
  ASSERT_TRUE(dao_->addDept(nlohmann::json::array({deptRecord(13, "保密部", 1, 3), deptRecord(12, "市场部", 1, 1)})));
  ASSERT_TRUE(dao_->saveEmpDepts({dirtest::link(2002, 11, "lisi", "李四"), dirtest::link(2002, 12, "lisi", "李四")}));
  EXPECT_EQ(scalar("select dept_permission from department where dept_id = 13"), "1");
  EXPECT_EQ(linkPermissions(2002), "11:1,12:1");
  EXPECT_EQ(scalar("select group_concat(is_special) from emp_dept where emp_id = 2002"), "1,1");
  // Reloading builds the memory from the database, so the marks checked next come from the stored
  // columns and are not left over from the first call.
  loadMemory();
  EXPECT_TRUE(memory("2002_12")->isSpecial);
  EXPECT_TRUE(memory("2002_12")->permission->isHidden());
}

}  // namespace
}  // namespace sidetest
