// The robots of the directory: employee accounts the server lists as
// robots, each with a type, attributes and a greeting. The store shows
// every robot as present at a computer, marks them in the in-memory
// directory, answers whether an id is a robot and greets the user in a
// new chat with a robot.
//
// The list is replaced as a whole inside one transaction: a failing insert
// rolls everything back, so the previous robots stay.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "store/directory/directory_conn.h"
#include "store/side/side_store.h"

namespace store {
class DirectoryConn;
}

class RobotDAO : public store::SideStore {
 public:
  static std::shared_ptr<RobotDAO> getDatabase();

  void createTable() { createRobotTable(); }
  // Dictionaries with "robot_id", "robot_type", "robot_attr" and
  // "robot_greetings". YES when the new list is stored.
  bool saveRobotInfo(const nlohmann::json& robots);
  // Every robot present (0) at a computer (3) in the stored directory.
  bool updateRobotStatus();
  // Marks the robots among the in-memory employees of the connection
  // object (the side directory's when none is given).
  void initRobots(store::DirectoryConn* conn = nullptr);
  // The same on employee records that are not yet published.
  void markRobots(const store::EmpTable& table);
  bool isRobotUser(int32_t emp_id);
  // Puts the robot's greeting at the end of its chat: the stored greeting
  // record moves to the current time, else a new record is added.
  void initGreetingsWithRobotIdAndRobotName(int32_t robot_id, const std::string& robot_name);
};
