/*
 * Tests how the robot store replaces its list, marks robots in the employee table and the loaded
 * directory, and writes greeting messages. A test feeds JSON rows to a RobotDAO on the fixture's
 * connection and mostly reads the tables back with plain SQL, so the checks don't lean on the
 * store's own answers alone. Order matters: a greeting comes from the list saved last, and the
 * in-memory marks need loadMemory() to fill the table before initRobots() runs.
 */
#include "platform/clock.h"
#include "store/side/robot_dao.h"
#include "side_fixture.h"

using nlohmann::json;

namespace sidetest {
namespace {

json robot(int32_t id, const std::string& greeting) {
  return {{"robot_id", id}, {"robot_type", 1}, {"robot_attr", 7}, {"robot_greetings", greeting}};
}

class RobotTest : public SideTest {
 protected:
  void SetUp() override {
    SideTest::SetUp();
    robots_ = make<RobotDAO>();
  }
  std::unique_ptr<RobotDAO> robots_;
};

TEST_F(RobotTest, SavedListReplacesTheOldOneAndShowsRobotsPresentAtAComputer) {
  ASSERT_TRUE(robots_->saveRobotInfo(json::array({robot(2001, "hi"), robot(9999, "no employee row")})));
  // 9999 is in both lists, so the second save also shows that an id from the old list can be
  // inserted again. An id without an employee row must not make the save fail.
  ASSERT_TRUE(robots_->saveRobotInfo(json::array({robot(2002, "hello"), robot(9999, "")})));
  EXPECT_FALSE(robots_->isRobotUser(2001));
  EXPECT_TRUE(robots_->isRobotUser(2002));
  EXPECT_FALSE(robots_->isRobotUser(4242));
  EXPECT_EQ(scalar("select emp_status || ',' || emp_login_type from employee where emp_id = 2002"), "0,3");
  // A robot that left the list keeps what was written last.
  EXPECT_EQ(scalar("select emp_status || ',' || emp_login_type from employee where emp_id = 2001"), "0,3");
  // 2003 was in neither list: a save marks the listed employees and leaves the others' status
  // alone.
  EXPECT_EQ(scalar("select emp_status from employee where emp_id = 2003"), "2");

  ASSERT_TRUE(robots_->saveRobotInfo(json::array()));
  EXPECT_EQ(scalar("select count(*) from robot"), "0");
}

TEST_F(RobotTest, AFailingInsertKeepsThePreviousRobots) {
  ASSERT_TRUE(robots_->saveRobotInfo(json::array({robot(2001, "hi"), robot(2003, "yo")})));
  // The trigger fires for 666, the second row, so 2004 may already be written when the save fails.
  // Both the robot rows and the employee status of 2004 must then be as before.
  ASSERT_EQ(exec("create trigger no_666 before insert on robot when new.robot_id = 666 "
                 "begin select raise(abort, 'injected'); end"),
            SQLITE_OK);
  EXPECT_FALSE(robots_->saveRobotInfo(json::array({robot(2004, "new"), robot(666, "bad")})));
  EXPECT_EQ(scalar("select group_concat(robot_id) from (select robot_id from robot order by robot_id)"), "2001,2003");
  EXPECT_EQ(scalar("select emp_status from employee where emp_id = 2004"), "2");
  // SQLite answers non-zero here when the connection is outside a transaction.
  EXPECT_TRUE(sqlite3_get_autocommit(db())) << "no transaction left open";
}

TEST_F(RobotTest, InitRobotsMarksEveryMembershipOfARobot) {
  ASSERT_TRUE(robots_->saveRobotInfo(json::array({robot(2002, "hi")})));
  loadMemory();
  robots_->initRobots();
  auto table = dao_->conn()->allEmpsDic();
  // 2002 has two entries in the table, one for each membership, and both must carry the mark.
  for (const char* key : {"2002_11", "2002_12"}) {
    ASSERT_TRUE(table->count(key)) << key;
    EXPECT_TRUE(table->at(key)->isRobot) << key;
    EXPECT_EQ(table->at(key)->loginType(), 3);
    EXPECT_EQ(table->at(key)->emp_status(), 0);
  }
  EXPECT_FALSE(table->at("2001_11")->isRobot);
}

TEST_F(RobotTest, GreetingIsAddedOnceThenMovedToTheEnd) {
  // The clock stands at 1700000000000 ms, which msg_time stores in seconds as 1700000000.
  platform::ScopedManualClock clock(1700000000000LL);
  ASSERT_TRUE(robots_->saveRobotInfo(json::array({robot(2001, "您好"), robot(2003, "")})));
  robots_->initGreetingsWithRobotIdAndRobotName(2001, "张三");
  EXPECT_EQ(scalar("select conv_type || ',' || conv_title from conversation where conv_id = '2001'"), "0,张三");
  EXPECT_EQ(scalar("select emp_id || ',' || msg_flag || ',' || send_flag || ',' || read_flag || ',' || msg_time "
                   "from conv_records where conv_id = '2001'"),
            "2001,1,1,0,1700000000");

  clock->advance(std::chrono::seconds(60));
  robots_->initGreetingsWithRobotIdAndRobotName(2001, "张三");
  // The same text 60 s later adds no row; the existing one moves to 1700000000 + 60 = 1700000060.
  EXPECT_EQ(scalar("select count(*) || ',' || max(msg_time) from conv_records where conv_id = '2001'"),
            "1,1700000060");

  ASSERT_TRUE(robots_->saveRobotInfo(json::array({robot(2001, "新的问候")})));
  robots_->initGreetingsWithRobotIdAndRobotName(2001, "张三");
  // A changed text counts as a new message, and the old one stays before it.
  EXPECT_EQ(scalar("select group_concat(msg_body, '|') from (select msg_body from conv_records order by id)"),
            "您好|新的问候");

  // A greeting with line breaks at its ends is stored trimmed and found
  // again at the next opening.
  for (const char* greeting : {"\n欢迎\n", "欢迎\r\n\r\n", "\n\r\n欢迎"}) {
    SCOPED_TRACE(greeting);
    ASSERT_TRUE(robots_->saveRobotInfo(json::array({robot(2001, greeting)})));
    robots_->initGreetingsWithRobotIdAndRobotName(2001, "张三");
    robots_->initGreetingsWithRobotIdAndRobotName(2001, "张三");
    // Six calls with three spellings of the line breaks must end in one row.
    EXPECT_EQ(scalar("select count(*) from conv_records where msg_body = '欢迎'"), "1");
  }

  // No greeting, or no robot: nothing.
  robots_->initGreetingsWithRobotIdAndRobotName(2003, "王五");
  robots_->initGreetingsWithRobotIdAndRobotName(4242, "x");
  // The three rows are 您好, 新的问候 and 欢迎; the last two calls added none.
  EXPECT_EQ(scalar("select count(*) from conv_records"), "3");
}

}  // namespace
}  // namespace sidetest
