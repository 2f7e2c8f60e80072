/*
 * Stores the robot list and carries it into the employee data, both the database rows and the
 * records in memory. Saving replaces the robot table in one transaction and then writes the fixed
 * presence into the employee rows. The records in memory change only through initRobots or
 * markRobots, which read the robot table, so the list has to be stored before they run. The
 * greeting comes from the same table and ends up as an ordinary chat record of the conversation
 * store.
 */
#include "store/side/robot_dao.h"

#include "store/conv/conv_dao.h"
#include "store/directory/directory_conn.h"
#include "store/directory/org_dao.h"
#include "store/records/record_fields.h"
#include "store/side/side_services.h"
#include "store/store_env.h"
#include "store/store_log.h"
#include "platform/checked_numbers.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

std::shared_ptr<RobotDAO> RobotDAO::getDatabase() {
  static std::shared_ptr<RobotDAO> shared = [] {
    auto dao = std::make_shared<RobotDAO>();
    Orvix::registerConnectionBorrower("RobotDAO", dao);
    return dao;
  }();
  return shared;
}

// An empty array, or a value that is not an array, leaves the table empty, since the delete is
// still committed.
bool RobotDAO::saveRobotInfo(const json& robots) {
  TransactionScope transaction(*this);
  if (!transaction.begun()) {
    storeLog("-[RobotDAO saveRobotInfo:],could not begin the transaction");
    return false;
  }
  bool ok = run("delete from robot");
  if (ok && robots.is_array()) {
    for (const json& r : robots) {
      if (!run({"insert into robot(robot_id, robot_type, robot_attr, robot_greetings) values (?, ?, ?, ?)",
                {rowInt(r, "robot_id"), rowInt(r, "robot_type"), rowInt(r, "robot_attr"),
                 rowText(r, "robot_greetings")}})) {
        ok = false;
        break;
      }
    }
  }
  if (!ok) {
    storeLog("-[RobotDAO saveRobotInfo:],exe state is error; the previous robots stay");
    rollbackTransaction();
    return false;
  }
  if (!commitTransaction()) return false;
  // Runs after the commit because it opens a transaction of its own. Its result is not passed on:
  // the answer here tells only whether the list was stored.
  updateRobotStatus();
  return true;
}

// Having no robots counts as success and opens no transaction. Otherwise the updates stand or fall
// together: the first failing one rolls back those before it.
bool RobotDAO::updateRobotStatus() {
  json rows = querySql("select robot_id from robot");
  for (const json& row : rows) storeLog("-[RobotDAO updateRobotStatus]," + platform::dumpReplacing(row));
  if (rows.empty()) return true;
  TransactionScope transaction(*this);
  if (!transaction.begun()) return false;
  for (const json& row : rows) {
    if (!run({"update employee set emp_status = 0, emp_login_type = 3 where emp_id = ?", {rowInt(row, "robot_id")}})) {
      rollbackTransaction();
      return false;
    }
  }
  return commitTransaction();
}

void RobotDAO::initRobots(store::DirectoryConn* conn) {
  // Declared outside the branch so that the directory store stays alive while the raw connection
  // pointer taken from it is in use.
  std::shared_ptr<OrgDAO> dir;
  if (!conn) {
    dir = store::sideDirectory();
    if (!dir) return;
    conn = dir->conn().get();
  }
  markRobots(*conn->allEmpsDic());
}

// The table is keyed by employee and department, so a robot has a record for each department it
// belongs to: employee 15 in departments 4 and 9 is looked up as "15_4" and "15_9". Pairs without
// a loaded record are skipped.
void RobotDAO::markRobots(const store::EmpTable& table) {
  json rows = querySql("select emp_id, dept_id from emp_dept where emp_id in (select robot_id from robot)");
  for (const json& row : rows) {
    auto it = table.find(std::to_string(rowInt(row, "emp_id")) + "_" + std::to_string(rowInt(row, "dept_id")));
    if (it == table.end() || !it->second) continue;
    it->second->isRobot = true;
    // The same login type and status that updateRobotStatus writes to the database, so both copies
    // agree; change them together.
    it->second->setLoginType(3);
    it->second->setEmp_status(0);
  }
}

bool RobotDAO::isRobotUser(int32_t emp_id) {
  return queryInt({"select count(*) from robot where robot_id = ?", {emp_id}}) > 0;
}

void RobotDAO::initGreetingsWithRobotIdAndRobotName(int32_t robot_id, const std::string& robot_name) {
  json rows = querySql({"select robot_greetings from robot where robot_id = ?", {robot_id}});
  // Also the way out for an id that is not a robot.
  if (rows.empty()) return;
  // Kept as the record store keeps bodies, with the line breaks at either
  // end trimmed, so that the look-up below finds it again and a greeting
  // ending in a newline is not added at every opening.
  const std::string greeting = ConvDAO::removeBackspaceLineOfMsgBody(rowText(rows[0], "robot_greetings"));
  if (greeting.empty()) return;
  const std::string conv_id = std::to_string(robot_id);
  const int32_t now = store::session().currentServerTime();
  // Looks for the oldest text record with exactly this body. When the server changes the greeting
  // nothing matches, so the new text is added and the old record stays in the chat.
  json found = querySql({"select id from conv_records where conv_id = ? and msg_type = 0 and msg_body = ? "
                         "order by id limit 1",
                         {conv_id, greeting}});
  if (!found.empty()) {
    // Only the time changes; the record keeps its id and its other fields.
    run({"update conv_records set msg_time = ? where id = ?", {std::to_string(now), rowInt(found[0], "id")}});
    return;
  }
  auto ops = convOps();
  // The conversation is created before the record that belongs to it; an existing one is left as
  // it is.
  store::sideServices()->createSingleConversation(*ops, conv_id, robot_name);
  // The sender is the robot itself, whose id is also the conversation id.
  ops->addConvRecord(json::array({{{"conv_id", conv_id},
                                   {"emp_id", conv_id},
                                   {"msg_type", "0"},
                                   {"msg_body", greeting},
                                   {"msg_time", std::to_string(now)},
                                   {"read_flag", "0"},
                                   {"msg_flag", "1"},
                                   {"send_flag", "1"},
                                   {"file_name", ""},
                                   {"file_size", "0"},
                                   {"origin_msg_id", std::to_string(store::sideServices()->newMsgId())},
                                   {"msg_group_time", "0"},
                                   {"receipt_msg_flag", "0"}}}));
}
