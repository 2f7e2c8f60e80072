// Employee-department links, presence and the in-memory employee table.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <set>

#include "directory_fixture.h"
#include "platform/clock.h"
#include "store/status_dao.h"
#include "store/transaction_gate.h"

using nlohmann::json;

namespace dirtest {
namespace {

class OrgLinksTest : public DirectoryTest {};

TEST_F(OrgLinksTest, ResyncClearsDetailsButKeepsTheCurrentUserAndTheMarks) {
  loadFixture();
  exec("update employee set emp_mail = 'z@example.com', emp_info_flag = 'Y', emp_status = 0, emp_title = 'boss' "
       "where emp_id = 2001");
  exec("update emp_dept set permission = 1, is_special = 1 where emp_id = 2006");
  ASSERT_TRUE(dao_->saveEmpDepts({link(2001, 11, "zhangsan", "张三", 5), link(2006, 11, "hidden", "隐身"),
                                  link(1001, 12, "me", "我")}));
  EXPECT_EQ(scalar("select ifnull(emp_mail, 'null') || '|' || emp_info_flag || '|' || emp_status || '|' || "
                   "ifnull(emp_title, 'null') from employee where emp_id = 2001"),
            "null|N|2|null");
  EXPECT_EQ(scalar("select emp_sort from emp_dept where emp_id = 2001 and dept_id = 11"), "5");
  // The permission store's marks survive the re-sync.
  EXPECT_EQ(scalar("select permission || '|' || is_special from emp_dept where emp_id = 2006"), "1|1");
  // The current user's row keeps its details; only the department moves.
  EXPECT_EQ(scalar("select emp_mail || '|' || emp_info_flag || '|' || emp_dept_id from employee where emp_id = 1001"),
            "me@example.com|Y|12");
}

TEST_F(OrgLinksTest, FailingLinkBatchRollsBackAndAnswersNo) {
  loadFixture();
  ASSERT_EQ(exec("create trigger refuse_link before insert on emp_dept when new.dept_id = 99 "
                 "begin select raise(abort, 'refused'); end"),
            SQLITE_OK);
  EXPECT_FALSE(dao_->saveEmpDepts({link(3001, 12, "new", "新人"), link(3002, 99, "bad", "坏")}));
  EXPECT_EQ(scalar("select count(*) from employee where emp_id in (3001, 3002)"), "0");
  EXPECT_EQ(scalar("select count(*) from emp_dept where emp_id = 3001"), "0");
  EXPECT_TRUE(sqlite3_get_autocommit(db()));
}

TEST_F(OrgLinksTest, DeletionsAndLookups) {
  loadFixture();
  // Only deletions: YES, and the employee rows stay.
  EXPECT_TRUE(dao_->saveEmpDepts({link(2002, 12, "lisi", "李四", 0, 3)}));
  EXPECT_FALSE(dao_->searchEmpDept("2002", "12"));
  EXPECT_TRUE(dao_->searchEmpDept("2002", "11"));
  EXPECT_EQ(scalar("select count(*) from employee where emp_id = 2002"), "1");
  dao_->delEmpDepts(json::array({{{"emp_id", 2002}, {"dept_id", 11}}, {{"emp_id", 9}, {"dept_id", 9}}}));
  EXPECT_FALSE(dao_->searchEmpDept("2002", "11"));
  EXPECT_FALSE(dao_->searchEmpDept("", "11"));
  // 1001 is linked but its row came first; every link here has a row.
  EXPECT_EQ(dao_->getDeptEmpCount(), 6);
}

TEST_F(OrgLinksTest, PresenceWrites) {
  loadFixture();
  dao_->updateEmpStatus(json::array({{{"emp_id", 2001}, {"emp_status", 0}, {"emp_login_type", 3}},
                                     {{"emp_id", 2002}, {"emp_status", 1}, {"emp_login_type", 1}}}));
  dao_->updateEmpStatus(json::array({{{"emp_id", 2003}, {"emp_status", 0}, {"emp_login_type", 2}}}));
  dao_->updateEmpStatus(json::array());
  EXPECT_EQ(scalar("select group_concat(emp_status || ':' || emp_login_type) from employee "
                   "where emp_id in (2001, 2002, 2003) order by emp_id"),
            "0:3,1:1,0:2");
  exec("update employee set emp_status = 3 where emp_id = 2004");
  exec("update employee set emp_status = NULL where emp_id = 2005");
  dao_->setAllEmpsToOffline();
  EXPECT_EQ(scalar("select group_concat(ifnull(emp_status, 'null')) from employee "
                   "where emp_id between 2001 and 2005 order by emp_id"),
            "2,2,2,3,null");
  dao_->updateUserStatusAndStatus("2003", 1);
  EXPECT_EQ(scalar("select emp_status || ':' || emp_login_type from employee where emp_id = 2003"), "1:3");
}

// Another store's transaction holds the connection until the page's begin
// gives up: the page is written record by record once it is free, not
// dropped.
TEST_F(OrgLinksTest, APresencePageWhoseBeginGivesUpIsStillWritten) {
  loadFixture();
  platform::ScopedManualClock clock;
  StatusDAO other;
  other.setDbHandle(db());
  ASSERT_TRUE(other.beginTransaction());
  std::atomic<bool> done{false};
  testsupport::TestThread page("writes a presence page", [&] {
    dao_->updateEmpStatus(json::array({{{"emp_id", 2001}, {"emp_status", 1}, {"emp_login_type", 1}},
                                       {{"emp_id", 2002}, {"emp_status", 1}, {"emp_login_type", 2}}}));
    done = true;
  });
  page.unblockWith([&] { other.rollbackTransaction(); });
  const auto limit = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
  while (!done && store::writeTurnWaiters(db()) == 0 && std::chrono::steady_clock::now() < limit) {
    if (clock->waitForSleepers(1, std::chrono::milliseconds(50))) clock->advance(std::chrono::seconds(1));
  }
  ASSERT_TRUE(other.commitTransaction());
  page.join();
  EXPECT_TRUE(std::any_of(log_.begin(), log_.end(),
                          [](const std::string& l) { return l.starts_with("beginTransaction gave up after"); }));
  EXPECT_EQ(scalar("select group_concat(emp_status || ':' || emp_login_type) from employee "
                   "where emp_id in (2001, 2002) order by emp_id"),
            "1:1,1:2");
}

TEST_F(OrgLinksTest, InMemoryTableHasOneRecordPerLinkWithItsOwnSpecialMark) {
  loadFixture();
  exec("update emp_dept set emp_sort = 9 where emp_id = 2005");
  exec("update emp_dept set is_special = 1, permission = 4 where emp_id = 2002 and dept_id = 12");
  dao_->getEmployeeList();
  auto list = dao_->conn()->allEmpArray();
  ASSERT_EQ(list->size(), 8u);
  EXPECT_EQ((*list)[0]->empCode, "lizhang");  // emp_sort descending first
  EXPECT_EQ((*list)[1]->empCode, "hidden");   // then by account
  auto table = dao_->conn()->allEmpsDic();
  ASSERT_TRUE(table->count("2002_11") && table->count("2002_12"));
  EXPECT_FALSE(table->at("2002_11")->isSpecial);
  EXPECT_TRUE(table->at("2002_12")->isSpecial);
  EXPECT_TRUE(table->at("2002_12")->permission->hideState());
  EXPECT_EQ(table->at("2002_12")->emp_name(), "李四");
  EXPECT_EQ(table->at("2002_12")->emp_status(), 2);
  EXPECT_EQ(dao_->conn()->getEmpByEmpId(2002).size(), 2u);
  EXPECT_EQ(dao_->conn()->empCodeAndEmpDic()->count("wangwu"), 1u);
}

// What a reader sees at the moment the robot marks go on: by then the
// special marks must be set, and nothing of the load may be published yet.
class WatchingConn : public store::DirectoryConn {
 public:
  void initRobots(const store::EmpTable& table) override {
    publishedEarly = allEmpArray()->size() > 1 || !allEmpsDic()->empty();
    auto it = table.find("2002_12");
    markedBeforeRobots = it != table.end() && it->second->isSpecial && it->second->permission &&
                         it->second->permission->hideState();
    for (const auto& [key, emp] : table) emp->isRobot = key == "2003_111";
  }
  bool publishedEarly = true;
  bool markedBeforeRobots = false;
};

TEST_F(OrgLinksTest, HiddenAndRobotMarksAreOnTheRecordsBeforeTheTablesArePublished) {
  loadFixture();
  exec("update emp_dept set is_special = 1, permission = 4 where emp_id = 2002 and dept_id = 12");
  auto watching = std::make_shared<WatchingConn>();
  watching->setAllEmpArray(std::make_shared<store::EmpList>(store::EmpList{std::make_shared<Emp>()}));
  dao_->setConn(watching);
  dao_->getEmployeeList();
  EXPECT_FALSE(watching->publishedEarly);
  EXPECT_TRUE(watching->markedBeforeRobots);
  auto table = watching->allEmpsDic();
  EXPECT_TRUE(table->at("2002_12")->permission->hideState());
  EXPECT_TRUE(table->at("2003_111")->isRobot);
}

// Every link finds its own record; an employee in two departments is found
// by his account as the last of his records in the list's order.
TEST_F(OrgLinksTest, TablesFindEachLinkAndTheLastRecordOfAnAccount) {
  loadFixture();
  dao_->getEmployeeList();
  auto list = dao_->conn()->allEmpArray();
  auto byLink = dao_->conn()->allEmpsDic();
  auto byCode = dao_->conn()->empCodeAndEmpDic();
  std::shared_ptr<Emp> lastLisi;
  for (const auto& emp : *list) {
    const std::string key = std::to_string(emp->emp_id()) + "_" + std::to_string(emp->emp_dept);
    ASSERT_TRUE(byLink->count(key)) << key;
    EXPECT_EQ(byLink->at(key), emp) << key;
    if (emp->empCode == "lisi") lastLisi = emp;
  }
  EXPECT_EQ(byLink->size(), list->size());
  ASSERT_TRUE(lastLisi);
  EXPECT_EQ(byCode->at("lisi"), lastLisi);
  EXPECT_EQ(byCode->find("nobody"), byCode->end());
  EXPECT_EQ(byLink->count("2002_99"), 0u);
  EXPECT_THROW(byLink->at("2002_99"), std::out_of_range);
}

// An employee's memberships come from the membership table: every
// department of the employee, none of an employee whose id starts with the
// same digits, and still while a reload has emptied the list.
TEST(DirectoryConnTest, AnEmployeesRecordsAreHisMembershipsAlsoDuringAReload) {
  store::DirectoryConn dir;
  auto record = [](int32_t id, int32_t dept) {
    auto emp = std::make_shared<Emp>();
    emp->setEmpId(id);
    emp->emp_dept = dept;
    return emp;
  };
  std::vector<store::EmpTable::value_type> pairs;
  store::EmpList list;
  for (auto [id, dept] : {std::pair{1, 2}, {1, 10}, {10, 2}, {11, 3}, {2, 1}, {100, 1}}) {
    list.push_back(record(id, dept));
    pairs.emplace_back(std::to_string(id) + "_" + std::to_string(dept), list.back());
  }
  dir.setAllEmpArray(std::make_shared<store::EmpList>(list));
  dir.setAllEmpsDic(std::make_shared<store::EmpTable>(pairs));
  struct Case {
    int32_t id;
    std::set<int32_t> depts;
  };
  const Case cases[] = {{1, {2, 10}}, {10, {2}}, {2, {1}}, {100, {1}}, {3, {}}, {0, {}}};
  auto deptsOf = [&](int32_t id) {
    std::set<int32_t> depts;
    for (const auto& emp : dir.getEmpByEmpId(id)) {
      EXPECT_EQ(emp->emp_id(), id);
      depts.insert(emp->emp_dept);
    }
    return depts;
  };
  for (const Case& k : cases) EXPECT_EQ(deptsOf(k.id), k.depts) << k.id;
  // A reload empties the list (its placeholder) and keeps the table.
  dir.setAllEmpArray(std::make_shared<store::EmpList>(store::EmpList{std::make_shared<Emp>()}));
  for (const Case& k : cases) EXPECT_EQ(deptsOf(k.id), k.depts) << k.id;
}

// Put in one by one (as the fixtures do), the records are found as well,
// and a key given again replaces its record.
TEST(EmpTableTest, RecordsPutInOneByOneAreFoundAndAKeyGivenAgainReplacesItsRecord) {
  store::EmpTable table;
  std::vector<std::shared_ptr<Emp>> emps;
  for (const char* key : {"b", "d", "a", "c", "b"}) {
    emps.push_back(std::make_shared<Emp>());
    table[key] = emps.back();
  }
  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(table.at("a"), emps[2]);
  EXPECT_EQ(table.at("b"), emps[4]);
  EXPECT_EQ(table.at("c"), emps[3]);
  EXPECT_EQ(table.at("d"), emps[1]);
  std::string keys;
  for (const auto& [key, emp] : table) keys += key;
  EXPECT_EQ(keys, "abcd");
}

// Keys are held in place up to fifteen bytes and on the heap beyond; both
// kinds sort, compare and survive the table's moves and copies alike.
TEST(EmpTableTest, ShortAndLongKeysAreFoundAfterTheTableIsSortedAndCopied) {
  const std::string keys[] = {"", "7", "123456789_12345", "123456789_123456", std::string(300, 'k'),
                              "zh.wang@example.com.cn", "\xe5\xbc\xa0\xe4\xb8\x89_1"};
  std::vector<store::EmpTable::value_type> pairs;
  std::vector<std::shared_ptr<Emp>> emps;
  for (const std::string& key : keys) {
    emps.push_back(std::make_shared<Emp>());
    pairs.emplace_back(key, emps.back());
  }
  // The same keys again, in reverse, last one winning.
  for (size_t i = std::size(keys); i-- > 0;) {
    emps.push_back(std::make_shared<Emp>());
    pairs.emplace_back(keys[i], emps.back());
  }
  store::EmpTable table(std::move(pairs));
  const store::EmpTable copy = table;
  ASSERT_EQ(copy.size(), std::size(keys));
  for (size_t i = 0; i < std::size(keys); ++i) {
    SCOPED_TRACE(keys[i].size());
    EXPECT_EQ(copy.at(keys[i]), emps[2 * std::size(keys) - 1 - i]);
    EXPECT_EQ(table.find(keys[i])->first, keys[i]);
  }
  EXPECT_EQ(copy.count("123456789_1234"), 0u);
  EXPECT_EQ(copy.count(std::string(299, 'k')), 0u);
  std::vector<std::string> order;
  for (const auto& [key, emp] : copy) order.push_back(key.str());
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  // Reassigning keys of either kind over each other leaves each whole.
  store::TableKey a(std::string(40, 'a')), b("b");
  a = b;
  b = store::TableKey(std::string(20, 'c'));
  store::TableKey c = std::move(b);
  EXPECT_EQ(a, "b");
  EXPECT_EQ(c, std::string(20, 'c'));
}

TEST(OrgLinksCountTest, SumsTheCountsOfTheNamedDepartments) {
  json counts = {{"1", 3}, {"2", "4"}};
  EXPECT_EQ(OrgDAO::getDeptEmpNumByAndSubDept(counts, "1,2,9"), 7);
  EXPECT_EQ(OrgDAO::getDeptEmpNumByAndSubDept(counts, ""), 0);
}

}  // namespace
}  // namespace dirtest
