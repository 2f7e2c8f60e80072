// A small organisation in a fresh IM database for the directory tests:
//   1 集团总部 (top)            sort 1
//     11 研发中心               sort 2
//       111 平台组              sort 1
//     12 市场部                 sort 1
//     13 保密部 (hidden later)  sort 3
//   2 Second Co (top)           sort 2
// Employees (id, account, name): 1001 the signed-in user, 2001 zhangsan 张三,
// 2002 lisi 李四 (in 11 and 12), 2003 wangwu 王五, 2004 zhang 张,
// 2005 lizhang 李张, 2006 hidden 隐身.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/directory/org_dao.h"
#include "store/store_env.h"
#include "support/test_support.h"

namespace dirtest {

class TestSession : public store::SessionContext {
 public:
  std::string user = "1001";
  bool chinese = true;
  std::string currentUserId() const override { return user; }
  bool isChinese() const override { return chinese; }
};

EmpDeptDL link(int32_t emp, int32_t dept, const std::string& code, const std::string& name, int32_t sort = 0,
               int32_t update_type = 1);

class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stores the fixture organisation through the sync path.
  void loadFixture();
  sqlite3* db() const { return dao_->getDbHandle(); }
  std::string scalar(const std::string& sql) const;
  int exec(const std::string& sql) const;
  nlohmann::json deptRecord(int32_t id, const std::string& name, int32_t parent, int32_t sort,
                            int32_t update_type = 1) const;

  testsupport::TempDir dir_;
  std::shared_ptr<TestSession> session_ = std::make_shared<TestSession>();
  std::unique_ptr<OrgDAO> dao_;
  std::vector<std::string> log_;
};

}  // namespace dirtest
