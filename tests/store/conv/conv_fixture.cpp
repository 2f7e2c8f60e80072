#include "conv_fixture.h"

#include "platform/notification_center.h"
#include "platform/paths.h"
#include "store/conv/conv_wiring.h"
#include "store/records/session_records.h"
#include "store/side/conv_ops.h"
#include "store/side/side_services.h"
#include "store/store_log.h"
#include "store/store_test_util.h"
#include "util/background_tasks.h"
#include "util/im_services.h"

using nlohmann::json;

namespace convtest {
namespace {

class TestServices : public util::ImServices {
 public:
  std::string userId() const override { return "1001"; }
};

}  // namespace

void ConvTest::SetUp() {
  platform::Paths::setHomeFolder(dir_.path());
  store::setSessionContext(session_);
  store::setConvConn(conn_);
  util::setImServices(std::make_shared<TestServices>());
  store::setStoreLogSink([this](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back(line);
  });
  std::filesystem::create_directories(store::userFolder("1001"));
  OrvixDAO::releaseDatabase();
  db_ = OrvixDAO::getDatabase();
  db_->initDatabase("1001");
  ASSERT_NE(db_->getDbHandle(), nullptr);
  exec("PRAGMA synchronous=OFF");  // no fsync per statement: quick tests
  store::installConversationStore();
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "NEW_CONVERSATION_NOTIFICATION", [this](const platform::Notification& n) {
        const auto* object = std::any_cast<std::shared_ptr<OrvixNotification>>(&n.object);
        ASSERT_NE(object, nullptr);
        std::lock_guard<std::mutex> lock(mutex_);
        changes_.push_back({(*object)->cmdId, (*object)->info});
      });
}

void ConvTest::TearDown() {
  EXPECT_TRUE(util::BackgroundTasks::shared().waitUntilIdle(testsupport::kWaitLimit))
      << "the logo drawings the conversations started did not end";
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  store::setConvOps(nullptr);
  store::setSideDirectory(nullptr);
  store::setConvNeighbours(nullptr);
  db_.reset();
  OrvixDAO::releaseDatabase();
  store::setStoreLogSink(nullptr);
  store::setConvConn(nullptr);
  store::setSessionContext(nullptr);
  util::setImServices(nullptr);
}

void ConvTest::addEmp(int32_t id, const std::string& name, const std::string& code, int32_t status,
                      int32_t login_type, bool with_dept) {
  std::string sql = "insert or replace into employee(emp_id, emp_name, emp_code, emp_status, emp_login_type, "
                    "emp_info_flag, emp_logo, emp_name_eng) values (" +
                    std::to_string(id) + ", '" + name + "', '" + code + "', " + std::to_string(status) + ", " +
                    std::to_string(login_type) + ", 'Y', '', '" + code + " en')";
  ASSERT_EQ(exec(sql), SQLITE_OK);
  if (with_dept) {
    ASSERT_EQ(exec("insert or replace into emp_dept(emp_id, dept_id, emp_sort) values (" + std::to_string(id) +
                   ", 11, 0)"),
              SQLITE_OK);
  }
}

void ConvTest::addManyEmps(int32_t first_id, int32_t count, const std::string& name_prefix) {
  ASSERT_EQ(exec("with recursive n(i) as (select " + std::to_string(first_id) + " union all select i + 1 from n "
                 "where i < " + std::to_string(first_id + count - 1) + ") "
                 "insert or replace into employee(emp_id, emp_name, emp_code, emp_status, emp_login_type, "
                 "emp_info_flag, emp_logo, emp_name_eng) "
                 "select i, '" + name_prefix + "' || i, 'code' || i, 0, 1, 'Y', '', 'code' || i from n"),
            SQLITE_OK);
  ASSERT_EQ(exec("insert or replace into emp_dept(emp_id, dept_id, emp_sort) select emp_id, 11, 0 from employee "
                 "where emp_id between " + std::to_string(first_id) + " and " + std::to_string(first_id + count - 1)),
            SQLITE_OK);
}

void ConvTest::addEmployees() {
  addEmp(1001, "我", "me");
  addEmp(2001, "张三", "zhangsan");
  addEmp(2002, "李四", "lisi");
  addEmp(2003, "王五", "wangwu");
}

void ConvTest::addGroup(const std::string& conv_id, const std::string& title, const std::vector<int32_t>& members,
                        const std::string& create_time, int32_t creator) {
  db_->addConversation(json::array({{{"conv_id", conv_id},
                                     {"conv_type", 1},
                                     {"conv_title", title},
                                     {"create_emp_id", creator},
                                     {"create_time", create_time},
                                     {"last_msg_id", 0}}}));
  json list = json::array();
  for (int32_t m : members) list.push_back({{"conv_id", conv_id}, {"emp_id", m}});
  db_->addConvEmp(list);
}

void ConvTest::addSingle(const std::string& peer, const std::string& create_time) {
  db_->addConversation(
      json::array({{{"conv_id", peer}, {"conv_type", 0}, {"conv_title", "old title"}, {"create_time", create_time}}}));
}

json ConvTest::record(const std::string& conv_id, int32_t emp_id, const std::string& body, const std::string& time,
                      int32_t msg_flag) const {
  return {{"conv_id", conv_id},     {"emp_id", emp_id},      {"msg_type", 0},
          {"msg_body", body},       {"msg_time", time},      {"read_flag", msg_flag == 1 ? 1 : 0},
          {"msg_flag", msg_flag},   {"send_flag", msg_flag == 1 ? 1 : 0}, {"file_size", ""},
          {"file_name", ""},        {"receipt_msg_flag", 0}};
}

int32_t ConvTest::store(const json& rec) {
  auto result = db_->addConvRecord(json::array({rec}));
  return result ? (*result)["msg_id"].get<int32_t>() : 0;
}

std::string ConvTest::scalar(const std::string& sql) const { return storetest::scalar(db_->getDbHandle(), sql); }
int ConvTest::exec(const std::string& sql) const { return storetest::exec(db_->getDbHandle(), sql); }

std::vector<int> ConvTest::kinds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int> out;
  for (const auto& c : changes_) out.push_back(c.kind);
  return out;
}

std::vector<Change> ConvTest::changesOf(int kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Change> out;
  for (const auto& c : changes_) {
    if (c.kind == kind) out.push_back(c);
  }
  return out;
}

bool ConvTest::logged(const std::string& part) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& line : log_) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace convtest
