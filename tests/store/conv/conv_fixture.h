// A fresh main database object in a temporary user folder for the
// conversation store tests, with a recording connection and a recorder of
// the change notifications. Directory: 1001 the user (我, "me"), 2001 张三
// "zhangsan", 2002 李四 "lisi", 2003 王五 "wangwu"; each in department 11.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "store/conv/conv_env.h"
#include "store/conv/orvix_dao.h"
#include "store/store_env.h"
#include "support/bounded_wait.h"
#include "support/test_support.h"

namespace convtest {

class TestSession : public store::SessionContext {
 public:
  std::string currentUserId() const override { return "1001"; }
  int32_t currentServerTime() const override { return 1700000000; }
};

class TestConn : public store::ConvConn {
 public:
  std::string userId() const override { return "1001"; }
  std::string userName() const override { return name; }
  int32_t getCurrentTime() const override { return now; }
  int64_t getNewMsgId() override { return next_id++; }
  bool isOfflineMsgFinish() const override { return offline_finished; }
  void createLocalNotification(const MsgNotice& notice) override { alerts.push_back(notice.msgId); }
  void sendRcvMsgAckWithMsgIdAndNetId(int64_t msg_id, int32_t net_id) override { acks.push_back({msg_id, net_id}); }
  void addOffLineMsgs(const nlohmann::json& rows) override {
    for (const auto& r : rows) offline_list.push_back(r);
  }
  nlohmann::json takeMsgReadArray() override {
    nlohmann::json out = read_sync;
    read_sync = nlohmann::json::array();
    return out;
  }
  void setNoReadCount(int32_t count) override { no_read_count = count; }

  std::string name = "我";
  int32_t now = 1700000000;
  int64_t next_id = 900000000001;
  bool offline_finished = true;
  std::vector<int64_t> alerts;
  std::vector<std::pair<int64_t, int32_t>> acks;
  nlohmann::json offline_list = nlohmann::json::array();
  nlohmann::json read_sync = nlohmann::json::array();
  int32_t no_read_count = -1;
};

struct Change {
  int kind;
  nlohmann::json info;
};

class ConvTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Employees 1001, 2001, 2002, 2003 (status online by default).
  void addEmployees();
  // `count` employees from `first_id` on, named name_prefix + their number:
  // more than a statement takes placeholders (32,766) when searched by it.
  void addManyEmps(int32_t first_id, int32_t count, const std::string& name_prefix);
  void addEmp(int32_t id, const std::string& name, const std::string& code, int32_t status = 0,
              int32_t login_type = 1, bool with_dept = true);
  void addGroup(const std::string& conv_id, const std::string& title, const std::vector<int32_t>& members,
                const std::string& create_time = "1000", int32_t creator = 1001);
  void addSingle(const std::string& peer, const std::string& create_time = "1000");
  // A record dictionary with the common defaults.
  nlohmann::json record(const std::string& conv_id, int32_t emp_id, const std::string& body,
                        const std::string& time, int32_t msg_flag = 1) const;
  // Stores it and answers the new row id (0 when nothing was stored).
  int32_t store(const nlohmann::json& record);
  std::string scalar(const std::string& sql) const;
  int exec(const std::string& sql) const;
  std::vector<int> kinds() const;
  std::vector<Change> changesOf(int kind) const;
  bool logged(const std::string& part) const;

  testsupport::TempDir dir_;
  std::shared_ptr<TestSession> session_ = std::make_shared<TestSession>();
  std::shared_ptr<TestConn> conn_ = std::make_shared<TestConn>();
  std::shared_ptr<OrvixDAO> db_;
  std::vector<Change> changes_;
  std::vector<std::string> log_;
  mutable std::mutex mutex_;
};

// The employee ids of a list of employee records, in its order.
template <class List>
std::vector<int32_t> idsOf(const List& list) {
  std::vector<int32_t> out;
  for (const auto& e : list) out.push_back(e->emp_id());
  return out;
}

}  // namespace convtest
