// Employee rows: profile writes, the details flag, look-ups, paths, field
// updates and the manual refresh.
#include <gtest/gtest.h>

#include "directory_fixture.h"
#include "store/directory/name_pinyin.h"
#include "store/records/record_fields.h"

using nlohmann::json;

namespace dirtest {
namespace {

// Adds a predictable pinyin converter to the directory fixture and builds profile records for the
// write tests. For 新人 the converter gives py(新人), s(新人) and sp(新人), so a stored column shows both
// which form it received and which name it was made from.
class OrgEmpTest : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    store::setDirectoryPinyinConverter([](const std::string& name) {
      return store::NamePinyin{"py(" + name + ")", "s(" + name + ")", "sp(" + name + ")"};
    });
  }
  void TearDown() override {
    // The converter is set for the whole process, so it is removed before the next test can meet
    // it.
    store::setDirectoryPinyinConverter(nullptr);
    DirectoryTest::TearDown();
  }
  // Status, login type and home telephone are left out on purpose: an insert must give 0, 0 and
  // NULL for them, and an update must not touch the stored status and login type.
  static json profile(int32_t id, const std::string& name, const std::string& title) {
    return {{"emp_id", id},         {"emp_name", name},     {"emp_sex", 1},       {"emp_mail", "m@x"},
            {"emp_title", title},   {"emp_info_flag", "Y"}, {"emp_logo", "0"},    {"emp_code", "acc"},
            {"emp_birthday", 19900101}};
  }
};

TEST_F(OrgEmpTest, ProfileAnswersInsertAndUpdateWithPinyin) {
  dao_->addEmp(json::array({profile(3001, "新人", "O'Neil \"dev\"")}));
  EXPECT_EQ(scalar("select emp_status || ':' || emp_login_type || ':' || emp_title || ':' || emp_pinyin_all "
                   "from employee where emp_id = 3001"),
            "0:0:O'Neil \"dev\":py(新人)");
  EXPECT_EQ(scalar("select emp_hometel is null from employee where emp_id = 3001"), "1");

  // Values other than the insert defaults show that the profile update leaves presence alone: 1
  // and 3 must still be there afterwards.
  exec("update employee set emp_status = 1, emp_login_type = 3 where emp_id = 3001");
  dao_->updateEmp(json::array({profile(3001, "改名", "lead"), profile(4040, "无此人", "x")}));
  EXPECT_EQ(scalar("select emp_name || ':' || emp_status || ':' || emp_login_type || ':' || emp_pinyin_simple "
                   "from employee where emp_id = 3001"),
            "改名:1:3:s(改名)");
  EXPECT_EQ(scalar("select count(*) from employee where emp_id = 4040"), "0");  // update creates nothing
  // An empty list must not leave a transaction open, which the autocommit check would reveal.
  dao_->addEmp(json::array());
  EXPECT_TRUE(sqlite3_get_autocommit(db()));
}

TEST_F(OrgEmpTest, DetailsFlagFollowsTheChangeList) {
  loadFixture();
  dao_->getEmployeeList();
  // 2002 has one record for each of two departments, and the reset has to reach both.
  for (const auto& e : dao_->conn()->getEmpByEmpId(2002)) e->info_flag = true;
  exec("update employee set emp_info_flag = 'Y' where emp_id = 2002");
  dao_->updateEmpInfoFlag("2002");
  EXPECT_EQ(scalar("select emp_info_flag from employee where emp_id = 2002"), "N");
  for (const auto& e : dao_->conn()->getEmpByEmpId(2002)) EXPECT_FALSE(e->info_flag);
  // A row already without details is left alone, records too.
  for (const auto& e : dao_->conn()->getEmpByEmpId(2003)) e->info_flag = true;
  dao_->updateEmpInfoFlag("2003");
  for (const auto& e : dao_->conn()->getEmpByEmpId(2003)) EXPECT_TRUE(e->info_flag);
  // 1001 is stored with "Y", which makes 2001 the first employee without details.
  EXPECT_EQ(dao_->selectFirstNoDetailEmpId(), 2001);
}

TEST_F(OrgEmpTest, SearchEmpPrefersAPermissionAndFillsTheRecord) {
  loadFixture();
  EXPECT_EQ(store::rowInt(*dao_->searchEmp("2002"), "permission"), 0);
  // Only one of the two links of 2002 gets a permission, so the look-up has to choose the link to
  // 12 over the one to 11, which has none.
  exec("update emp_dept set permission = 4, is_special = 1 where emp_id = 2002 and dept_id = 12");
  auto row = dao_->searchEmp("2002");
  ASSERT_TRUE(row);
  EXPECT_EQ(store::rowInt(*row, "permission"), 4);
  auto emp = dao_->getEmployeeById("2002");
  ASSERT_TRUE(emp);
  EXPECT_TRUE(emp->isSpecial);
  EXPECT_TRUE(emp->permission->hideState());
  EXPECT_FALSE(emp->info_flag);  // "N" from the sync
  // Without a link the row has no permission key at all, so callers must test for it. The flag is
  // NULL here and reads as true, the opposite of a stored "N".
  exec("insert into employee(emp_id, emp_name) values (5001, '无部门')");
  auto lone = dao_->searchEmp("5001");
  ASSERT_TRUE(lone);
  EXPECT_FALSE(lone->contains("permission"));
  EXPECT_TRUE(dao_->getEmployeeById("5001")->info_flag);  // no flag reads as YES
  // Many at once choose the same rows.
  auto many = dao_->getEmployeesByIds({2002, 5001, 9999});
  ASSERT_EQ(many.size(), 2u);
  EXPECT_TRUE(many.at(2002)->isSpecial);
  EXPECT_TRUE(many.at(2002)->permission->hideState());
  EXPECT_TRUE(many.at(5001)->info_flag);
  EXPECT_EQ(many.at(5001)->storedName(), "无部门");
  // Every field as the one-by-one look-up fills it, for every employee.
  exec("update employee set emp_mail = 'a@b', emp_tel = '1', emp_mobile = '2', emp_hometel = '3', "
       "emp_emergencytel = '4', emp_pinyin = 'py', emp_title = 't', emp_signature = 's', emp_fax = 'f', "
       "emp_address = 'ad', emp_postcode = 'pc', emp_name_eng = 'en', emp_comp_id = 3, emp_birthday = 19900101, "
       "emp_sex = 1, emp_status = 2, emp_login_type = 1, emp_logo = '9' where emp_id = 2003");
  std::vector<int64_t> ids;
  for (const json& row : dao_->querySql({"select emp_id from employee"})) ids.push_back(store::rowInt(row, "emp_id"));
  const auto all = dao_->getEmployeesByIds(ids);
  ASSERT_EQ(all.size(), ids.size());
  // Turns a record into a list of strings, so that one comparison covers the fields and a failure
  // prints the values that differ.
  auto fields = [](const Emp& e) {
    const PermissionModel& p = *e.permission;
    return std::vector<std::string>{
        std::to_string(e.emp_id()), e.storedName(), std::to_string(e.emp_sex), std::to_string(e.emp_status()),
        std::to_string(e.loginType()), e.emp_mail(), e.emp_tel(), e.emp_mobile(), e.emp_hometel(),
        e.emp_emergencytel(), e.empPinyin(), std::to_string(e.info_flag), std::to_string(e.comp_id), e.titleName(),
        e.empCode, e.signature(), std::to_string(e.birthday), e.empNameEng, e.empFax(), e.empAddress(),
        e.empPostCode(), std::to_string(e.isSpecial),
        std::to_string(p.canSendMsg()) + std::to_string(p.hideState()) + std::to_string(p.isHidden())};
  };
  for (int64_t id : ids) {
    SCOPED_TRACE(id);
    const auto one = dao_->getEmployeeById(std::to_string(id));
    ASSERT_TRUE(one);
    EXPECT_EQ(fields(*all.at(id)), fields(*one));
  }
  EXPECT_FALSE(dao_->searchEmp(""));
  EXPECT_FALSE(dao_->searchEmp("9999"));
}

TEST_F(OrgEmpTest, DepartmentPathsInBothLanguages) {
  loadFixture();
  // With no English name, 11 appears under its Chinese name inside the otherwise English path, so
  // no level is dropped.
  exec("update department set dept_name_eng = NULL where dept_id = 11");
  auto emp = dao_->getEmpInfo("2003");
  ASSERT_TRUE(emp);
  EXPECT_EQ(emp->deptName(), "集团总部/研发中心/平台组");
  // An employee in two departments gets one full path for each, separated by a line break.
  EXPECT_EQ(dao_->getEmpInfo("2002")->deptName(), "集团总部/研发中心\n集团总部/市场部");
  session_->chinese = false;
  EXPECT_EQ(dao_->getEmpInfo("2003")->deptName(), "集团总部 en/研发中心/平台组 en");
  session_->chinese = true;
  exec("insert into employee(emp_id, emp_name, emp_code) values (5001, '', '')");
  // An employee without a link is still found and has an empty path; only an unknown id gives no
  // record.
  EXPECT_EQ(dao_->getEmpInfo("5001")->deptName(), "");
  EXPECT_FALSE(dao_->getEmpInfo("9999"));
  EXPECT_EQ(dao_->getEmpInfoByUsercode("wangwu")->emp_id(), 2003);
  // 5001 is stored with an empty account, so an empty code must be turned down rather than matched
  // against that row.
  EXPECT_FALSE(dao_->getEmpInfoByUsercode(""));
  EXPECT_EQ(store::rowText(*dao_->searchEmpInfoByUsercode("wangwu"), "emp_dept"), "集团总部/研发中心/平台组");
}

TEST_F(OrgEmpTest, NamesAndAccounts) {
  loadFixture();
  exec("insert into employee(emp_id, emp_name, emp_code) values (5001, '', '')");
  exec("update employee set emp_name_eng = 'Zhang San' where emp_id = 2001");
  EXPECT_EQ(dao_->getEmpNameByEmpId("2001"), "张三");
  // An unknown id is answered with the id itself, and so is 5001, whose name and account are both
  // empty; the caller always has something to show.
  EXPECT_EQ(dao_->getEmpNameByEmpId("123"), "123");
  EXPECT_EQ(dao_->getEmpNameByEmpId("5001"), "5001");
  session_->chinese = false;
  EXPECT_EQ(dao_->getEmpNameByEmpId("2001"), "Zhang San");
  EXPECT_EQ(dao_->getEmpNameByEmpId("2003"), "wangwu");  // no English name: the account
  session_->chinese = true;
  EXPECT_EQ(dao_->getEmpIdByUserAccount("lisi"), 2002);
  EXPECT_EQ(dao_->getEmpIdByUserAccount("nobody"), -1);
  EXPECT_EQ(dao_->getEmpByUserAccount("lisi")->emp_name(), "李四");
  // The answer is for the session's user, 1001, who is linked to 11 alone.
  EXPECT_EQ(dao_->getUserDeptsArray(), (std::vector<int32_t>{11}));
  EXPECT_EQ(dao_->getDeptCountByEmpId(2002).size(), 2u);

  EXPECT_FALSE(dao_->getEmpFromMemoryByEmpCode("lisi"));  // memory not loaded yet
  dao_->getEmployeeList();
  auto found = dao_->getEmpFromMemoryByEmpCode("lisi");
  ASSERT_TRUE(found);
  // The look-up by account hands the record back with isSelected set.
  EXPECT_TRUE(found->isSelected);
}

// What a new single chat asks for the peer: his avatar when his details are
// stored, else his profile (whose answer brings the avatar key).
TEST_F(OrgEmpTest, ANewSingleChatFetchesTheAvatarOrTheProfile) {
  // Notes the requests instead of sending them. Comparing the whole list shows that exactly one
  // request was made and that it was of the right kind.
  struct Recorder : store::DirectoryConn {
    std::vector<std::string> calls;
    void downloadUserLogo(const std::string& id, const std::string& logo) override {
      calls.push_back("logo " + id + " " + logo);
    }
    void getUserInfoAuto(int32_t id) override { calls.push_back("profile " + std::to_string(id)); }
  };
  loadFixture();
  exec("update employee set emp_info_flag = 'Y', emp_logo = 'k7' where emp_id = 2001");
  exec("update employee set emp_info_flag = null where emp_id = 2003");
  struct Case {
    const char* id;
    const char* call;
  };
  for (Case c : {Case{"2001", "logo 2001 k7"}, Case{"2002", "profile 2002"},  // flag "N"
                 Case{"2003", "profile 2003"},                                 // no flag
                 Case{"9999", "profile 9999"}}) {                              // no row
    // A new recorder for each case keeps the calls of the previous one out of the comparison.
    auto recorder = std::make_shared<Recorder>();
    dao_->setConn(recorder);
    dao_->getUserInfoAndDownloadLogo(c.id);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{c.call})) << c.id;
  }
}

// A server-built database may hold REAL values in integer columns: each
// counts by its whole part when that fits, else as missing.
TEST_F(OrgEmpTest, RealValuesOfADownloadedDatabaseReadAsTheirWholePartOrNotAtAll) {
  // 1e30 does not fit an integer and 'nan' is text, so status and login type read as 0. The others
  // are cut toward zero: 1.9 gives 1, and -3.5 gives -3, not -4.
  ASSERT_EQ(exec("insert into employee(emp_id, emp_name, emp_status, emp_sex, emp_birthday, emp_login_type) "
                 "values (5002, 'r', 1e30, 1.9, -3.5, 'nan')"),
            SQLITE_OK);
  auto emp = dao_->getEmployeeById("5002");
  ASSERT_TRUE(emp);
  EXPECT_EQ(emp->emp_status(), 0);
  EXPECT_EQ(emp->emp_sex, 1);
  EXPECT_EQ(emp->birthday, -3);
  EXPECT_EQ(emp->loginType(), 0);
}

TEST_F(OrgEmpTest, RemovedEmployeesMoveToDepartmentZero) {
  loadFixture();
  dao_->delEmps(json::array({{{"emp_id", 2003}}, {{"emp_id", 9999}}}));
  EXPECT_EQ(scalar("select count(*) from emp_dept where emp_id = 2003 and dept_id = 0 and emp_sort = 0"), "1");
  // The old link to 111 stays beside the new one to department 0, which makes two. 9999 has no
  // employee row and gets no link.
  EXPECT_EQ(scalar("select count(*) from emp_dept where emp_id = 2003"), "2");
  EXPECT_EQ(scalar("select count(*) from emp_dept where emp_id = 9999"), "0");
}

TEST_F(OrgEmpTest, CurrentUserBriefRow) {
  Emp me;
  me.setEmpId(1002);
  me.setEmp_name("本人");
  me.empNameEng = "Me";
  me.emp_sex = 1;
  me.setEmp_status(0);
  session_->chinese = false;  // the stored Chinese name is written whatever the language
  dao_->saveCurUserBriefInfo(me);
  EXPECT_EQ(scalar("select emp_name || ':' || emp_name_eng || ':' || (emp_info_flag is null) from employee "
                   "where emp_id = 1002"),
            "本人:Me:1");
  // Saving the same id again must change the existing row, so the count stays 1 while the name is
  // new.
  me.setEmp_name("改名");
  dao_->saveCurUserBriefInfo(me);
  EXPECT_EQ(scalar("select count(*) || ':' || emp_name from employee where emp_id = 1002"), "1:改名");
}

TEST_F(OrgEmpTest, FieldUpdatesChangeMemoryOnlyWhenStored) {
  loadFixture();
  dao_->getEmployeeList();
  EXPECT_TRUE(dao_->updateUserSignature("it's \"me\"", "2002"));
  EXPECT_EQ(scalar("select emp_signature from employee where emp_id = 2002"), "it's \"me\"");
  // Both records of 2002 must carry the new text, not just the first one found.
  for (const auto& e : dao_->conn()->getEmpByEmpId(2002)) EXPECT_EQ(e->signature(), "it's \"me\"");
  EXPECT_TRUE(dao_->updateUserMobile("138", "2002"));
  EXPECT_TRUE(dao_->updateUserSex(1, "2002"));
  // Mobile and sex are checked together as joined text: "138" and 1 give "1381".
  for (const auto& e : dao_->conn()->getEmpByEmpId(2002)) EXPECT_EQ(e->emp_mobile() + std::to_string(e->emp_sex), "1381");

  // The trigger makes the title update fail in the database, so the call must answer false and the
  // records must keep their empty title.
  ASSERT_EQ(exec("create trigger refuse_title before update of emp_title on employee "
                 "begin select raise(abort, 'refused'); end"),
            SQLITE_OK);
  EXPECT_FALSE(dao_->updateUserPosition("CEO", "2002"));
  for (const auto& e : dao_->conn()->getEmpByEmpId(2002)) EXPECT_EQ(e->titleName(), "");
}

TEST_F(OrgEmpTest, ManualRefreshKeepsOnlyTheCurrentUser) {
  loadFixture();
  dao_->refreshOrgByHand();
  EXPECT_EQ(scalar("select group_concat(emp_id) from employee"), "1001");
  // The two counts are joined as text, so "00" means that both tables are empty.
  EXPECT_EQ(scalar("select count(*) from department") + scalar("select count(*) from emp_dept"), "00");
}

}  // namespace
}  // namespace dirtest
