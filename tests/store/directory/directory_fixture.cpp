/*
 * Gives a directory test its own store database in a temporary home folder and takes the
 * process-wide hooks away afterwards. SetUp creates the DAO that db(), scalar() and exec() go
 * through, so none of them works before it. loadFixture() is a separate step that a test calls
 * when it needs the sample organisation.
 */
#include "directory_fixture.h"

#include "platform/paths.h"
#include "store/store_log.h"
#include "store/store_test_util.h"

using nlohmann::json;

namespace dirtest {

EmpDeptDL link(int32_t emp, int32_t dept, const std::string& code, const std::string& name, int32_t sort,
               int32_t update_type) {
  EmpDeptDL l;
  l.empId = emp;
  l.deptId = dept;
  l.empCode = code;
  l.empName = name;
  l.empSort = sort;
  l.updateType = update_type;
  return l;
}

void DirectoryTest::SetUp() {
  // The home folder moves to the temporary directory before any folder or database is created.
  platform::Paths::setHomeFolder(dir_.path());
  store::setSessionContext(session_);
  store::setStoreLogSink([this](const std::string& line) { log_.push_back(line); });
  std::filesystem::create_directories(store::userFolder(session_->user));
  dao_ = std::make_unique<OrgDAO>();
  dao_->initDatabase(session_->user);
  // A fatal failure here makes gtest skip the test body, so tests may use the handle unchecked.
  ASSERT_NE(dao_->getDbHandle(), nullptr);
}

void DirectoryTest::TearDown() {
  // The DAO goes while the session and the log sink, which captures this, are still installed.
  dao_.reset();
  store::setStoreLogSink(nullptr);
  store::setSessionContext(nullptr);
}

std::string DirectoryTest::scalar(const std::string& sql) const { return storetest::scalar(db(), sql); }
int DirectoryTest::exec(const std::string& sql) const { return storetest::exec(db(), sql); }

json DirectoryTest::deptRecord(int32_t id, const std::string& name, int32_t parent, int32_t sort,
                               int32_t update_type) const {
  return {{"dept_id", id},        {"dept_name", name},    {"dept_name_eng", name + " en"},
          {"dept_parent", parent}, {"dept_sort", sort},   {"dept_tel", "010"},
          {"sub_dept", ""},        {"update_type", update_type}};
}

void DirectoryTest::loadFixture() {
  json depts = json::array({deptRecord(1, "集团总部", 0, 1), deptRecord(11, "研发中心", 1, 2),
                            deptRecord(111, "平台组", 11, 1), deptRecord(12, "市场部", 1, 1),
                            deptRecord(13, "保密部", 1, 3), deptRecord(2, "Second Co", 0, 2)});
  ASSERT_TRUE(dao_->addDept(depts));
  ASSERT_EQ(exec("insert into employee(emp_id, emp_name, emp_code, emp_mail, emp_status, emp_info_flag) "
                 "values (1001, '我', 'me', 'me@example.com', 0, 'Y')"),
            SQLITE_OK);
  // Eight links for seven employees, because 2002 belongs to 11 and 12; in-memory tables therefore
  // hold 8 records.
  std::vector<EmpDeptDL> links = {
      link(1001, 11, "me", "我"),          link(2001, 11, "zhangsan", "张三"), link(2002, 11, "lisi", "李四"),
      link(2002, 12, "lisi", "李四"),      link(2003, 111, "wangwu", "王五"), link(2004, 12, "zhang", "张"),
      link(2005, 12, "lizhang", "李张"),   link(2006, 11, "hidden", "隐身"),
  };
  ASSERT_TRUE(dao_->saveEmpDepts(links));
}

}  // namespace dirtest
