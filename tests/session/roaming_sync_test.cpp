// Roaming lists, system groups and robots against the test IM server.
#include "session_fixture.h"

#include <cstring>
#include <memory>


#include "engine/commands/group.h"
#include "imserver/commands.h"
#include "platform/ui/alert_view.h"
#include "session/login_chain.h"
#include "session/roaming/roaming_tunables.h"
#include "session/roaming/user_data_conn.h"
#include "session/robots/robot_conn.h"
#include "store/conv/orvix_dao.h"
#include "store/side/robot_dao.h"
#include "store/side/user_data_dao.h"
#include "store/records/record_fields.h"

namespace sessiontest {
namespace {

// Each test logs in where it needs to, presets what the test server will answer, sets old and new
// stamps on the connection c and runs a sync step or sends a change. It then checks the requests
// the server saw, the rows in the store and the stamp saved with the user. A step asks the server
// when its two stamps differ, sends the old one, and saves the new one once the download is
// complete. The connection and the store objects are shared, so the fixture closes the database
// after each test.
class RoamingSync : public SessionE2E {
 protected:
  void SetUp() override {
    SessionE2E::SetUp();
    // Set before a test logs in, so that the login chain already runs with the quiet hooks.
    session::setLoginChainHooks(std::make_shared<QuietChain>());
    platform::NotificationCenter::defaultCenter().addObserver(this, "SYSTEM_GROUP_UPDATE_NOTIFICATION",
                                                              [this](const platform::Notification&) {
                                                                ++systemGroupUpdates;
                                                              });
  }
  void TearDown() override {
    // The observer's callback holds this fixture's pointer, so it must be gone before the fixture
    // is destroyed.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    SessionE2E::TearDown();
    session::setLoginChainHooks(nullptr);
    OrvixDAO::getDatabase()->closeSqliteDatabase();
    // Clearing the last user id along with closing the database keeps the shared object from
    // carrying this test's user into the next one.
    OrvixDAO::getDatabase()->setLastUserId("");
  }
  // One stored robot, as an earlier download left it (the message thread
  // may still be storing the login's presence: the store waits for that).
  static void storeOldRobot() {
    // Id 4999 lies just below the ids that robots() hands out, so a test can tell a replaced table
    // from one that was added to.
    RobotDAO::getDatabase()->saveRobotInfo(nlohmann::json::array(
        {{{"robot_id", 4999}, {"robot_type", 1}, {"robot_attr", 0}, {"robot_greetings", "old"}}}));
  }
  // Replaces the avatar download with nothing, so the login chain sends no such request during
  // these tests.
  struct QuietChain : session::LoginChainHooks {
    void downloadOwnAvatar() override {}
  };

  // A missing user row or column reads as 0, so a 0 in the tests below means that no stamp was
  // saved. The column may come back as a number or as text, and both are accepted.
  int64_t storedStamp(const char* column) {
    auto row = OrvixUser::getDatabase()->searchUserByUserid("1001");
    if (!row || !row->contains(column)) return 0;
    const auto& v = (*row)[column];
    return v.is_number() ? v.get<int64_t>() : std::atoll(v.get<std::string>().c_str());
  }
  // Arguments are bound as text, in the order of the question marks.
  nlohmann::json query(const std::string& sql, std::vector<std::string> args = {}) {
    SqlStatement st{sql, {}};
    for (auto& a : args) st.values.push_back(a);
    return OrvixDAO::getDatabase()->querySql(st);
  }
  size_t count(uint16_t command) { return im().requests().count(command); }

  // Runs a chain step; true once it called its continuation.
  bool runStep(const std::function<void(std::function<void()>)>& step, platform::Clock::Duration tick = 20ms) {
    // The counter is shared with the continuation, so a call that comes after the wait has given
    // up still finds it alive.
    auto done = std::make_shared<std::atomic<int>>(0);
    step([done] { ++*done; });
    bool ok = pumpUntil([&] { return done->load() > 0; }, 5s, tick);
    // Pumps a little longer so that a second call of the continuation would show: a step must go
    // on exactly once.
    pumpUntil([] { return false; }, 50ms);
    return ok && done->load() == 1;
  }

  std::atomic<int> systemGroupUpdates{0};
};

// Ids run from 5000, so 14 robots end at 5013 with the greeting "hello 13".
std::vector<imserver::RobotEntry> robots(size_t n) {
  std::vector<imserver::RobotEntry> out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back({static_cast<uint32_t>(5000 + i), static_cast<uint32_t>(i), 1, "hello " + std::to_string(i)});
  }
  return out;
}

TEST_F(RoamingSync, RobotsArriveInPagesOfSixAndReplaceTheTableOnce) {
  ASSERT_TRUE(loginToState4());
  storeOldRobot();
  // At six to a page, 14 robots arrive as 6, 6 and 2, all in answer to one request.
  im().roaming().setRobots(robots(14));
  c->oldRobotUpdateTime = 3;
  c->newRobotUpdateTime = 8;
  ASSERT_TRUE(runStep([&](auto next) { session::syncRobots(*c, next); }));
  EXPECT_EQ(count(imserver::cmd::kSyncRobot), 1u);
  // The request carries the old stamp, 3; the new one, 8, is saved after the last page.
  EXPECT_EQ(im().requests().withCommand(imserver::cmd::kSyncRobot)[0].fields["stamp"], 3);
  auto rows = query("select robot_id, robot_greetings from robot order by robot_id");
  ASSERT_EQ(rows.size(), 14u);
  EXPECT_EQ(rows[0]["robot_id"], 5000);
  EXPECT_EQ(rows[13]["robot_greetings"], "hello 13");
  EXPECT_TRUE(RobotDAO::getDatabase()->isRobotUser(5013));
  EXPECT_FALSE(RobotDAO::getDatabase()->isRobotUser(4999));
  EXPECT_EQ(storedStamp("robot_updatetime"), 8);
  // The list in which pages are gathered is empty again, so a later download does not start with
  // these robots.
  EXPECT_TRUE(RobotConn::getConn()->robotArray.is_null());
}

// An employee record made from a stored row asks the robot store: a robot
// reads as present at a computer whatever its row says.
TEST_F(RoamingSync, ARecordReadFromTheDirectoryKnowsItIsARobot) {
  ASSERT_TRUE(loginToState4());
  storeOldRobot();
  auto db = OrvixDAO::getDatabase();
  // Both rows get the same status 2 and login type 1. Only 4999 is in the robot table, so any
  // difference in the records read back comes from there.
  for (const char* id : {"4999", "4998"}) {
    ASSERT_TRUE(db->operateSqlDatabaseToResult(
        SqlStatement{"insert or replace into employee(emp_id, emp_name, emp_code, emp_status, emp_login_type) "
                     "values (?, 'r', ?, 2, 1)",
                     {std::stoi(id), std::string("acc") + id}},
        db->getDbHandle(), nullptr));
  }
  auto robot = db->getEmployeeById("4999");
  ASSERT_TRUE(robot);
  EXPECT_TRUE(robot->isRobot);
  // The stored 2 and 1 are overridden with 0 and 3 for the robot, while the person below keeps the
  // row's values.
  EXPECT_EQ(robot->emp_status(), 0);
  EXPECT_EQ(robot->loginType(), 3);
  auto person = db->getEmployeeById("4998");
  ASSERT_TRUE(person);
  EXPECT_FALSE(person->isRobot);
  EXPECT_EQ(person->emp_status(), 2);
  EXPECT_EQ(person->loginType(), 1);
}

TEST_F(RoamingSync, RobotStampsThatMatchSendNothingAndAnEmptyListEmptiesTheTable) {
  ASSERT_TRUE(loginToState4());
  c->oldRobotUpdateTime = 8;
  c->newRobotUpdateTime = 8;
  ASSERT_TRUE(runStep([&](auto next) { session::syncRobots(*c, next); }));
  // The step still had to call its continuation, or runStep would have failed: a skipped download
  // must not stop the chain.
  EXPECT_EQ(count(imserver::cmd::kSyncRobot), 0u);

  storeOldRobot();
  // The server has no robots set here, so differing stamps bring an empty list. That is a complete
  // answer: it clears the table and its stamp is saved.
  c->newRobotUpdateTime = 9;
  ASSERT_TRUE(runStep([&](auto next) { session::syncRobots(*c, next); }));
  EXPECT_EQ(query("select * from robot").size(), 0u);
  EXPECT_EQ(storedStamp("robot_updatetime"), 9);
}

TEST_F(RoamingSync, ARobotDownloadWhosePagesStopEndsAfterItsBoundAndKeepsTheTable) {
  ASSERT_TRUE(loginToState4());
  storeOldRobot();
  im().silence(imserver::cmd::kSyncRobot);
  c->oldRobotUpdateTime = 1;
  c->newRobotUpdateTime = 2;
  // The tick of one second moves the clock ahead fast enough to reach the step's time limit within
  // the five seconds runStep waits.
  ASSERT_TRUE(runStep([&](auto next) { session::syncRobots(*c, next); }, 1s));
  EXPECT_EQ(query("select * from robot").size(), 1u);
  // The stamp stays unsaved because the download did not finish; saving it would mark the old
  // table as current.
  EXPECT_EQ(storedStamp("robot_updatetime"), 0);
}

// The first member alone is made an administrator, which is why a count of administrators must
// give 1.
imserver::SystemGroupEntry bigGroup(const std::string& id, size_t members) {
  imserver::SystemGroupEntry g{id, "Group " + id, 1002, 1700000300, {}};
  for (size_t i = 0; i < members; ++i) g.members.push_back({static_cast<uint32_t>(20000 + i), i == 0});
  return g;
}

TEST_F(RoamingSync, SystemGroupsAreStoredOnceCompleteThenTheRobotsFollow) {
  ASSERT_TRUE(loginToState4());
  // A group from an earlier sync that the server is about to report as removed.
  UserDataDAO::getDatabase()->addSystemGroupAndValues(
      {{"conv_id", "gone"}, {"conv_title", "Gone"}, {"create_emp_id", 1002}, {"create_time", "1700000000"}},
      nlohmann::json::array({{{"conv_id", "gone"}, {"emp_id", 1002}, {"is_admin", 0}}}));
  ASSERT_TRUE(UserDataDAO::getDatabase()->isSystemGroup("gone"));
  // "big" spans three packets of four members.
  im().roaming().setSystemGroups({bigGroup("big", 10), bigGroup("small", 3)}, {"gone"});
  // With four members to a packet, the ten of "big" come as 4, 4 and 2, while the three of "small"
  // fit in one.
  im().roaming().setSystemGroupPacketMembers(4);
  c->oldVgroupTime = 4;
  c->VgroupTime = 9;
  // The robot step follows this one. Equal stamps make it send nothing and go straight on to the
  // continuation.
  c->oldRobotUpdateTime = c->newRobotUpdateTime = 1;
  ASSERT_TRUE(runStep([&](auto next) { session::syncSystemGroups(*c, next); }));
  EXPECT_EQ(count(imserver::cmd::kSyncSystemGroup), 1u);
  EXPECT_EQ(im().requests().withCommand(imserver::cmd::kSyncSystemGroup)[0].fields["stamp"], 4);
  EXPECT_TRUE(UserDataDAO::getDatabase()->isSystemGroup("big"));
  EXPECT_TRUE(UserDataDAO::getDatabase()->isSystemGroup("small"));
  EXPECT_FALSE(UserDataDAO::getDatabase()->isSystemGroup("gone"));
  EXPECT_EQ(query("select * from conv_emp where conv_id = ?", {"big"}).size(), 10u);
  EXPECT_EQ(query("select * from conv_emp where conv_id = ? and is_admin = 1", {"big"}).size(), 1u);
  EXPECT_EQ(query("select * from conversation where conv_id = ?", {"big"})[0]["conv_title"], "Group big");
  // One update for each group, the two stored and the one removed, and not one for each packet.
  EXPECT_EQ(systemGroupUpdates.load(), 3);
  EXPECT_EQ(storedStamp("vgroup_updatetime"), 9);
  // Both counters must be back at 0, or the next sync would start from this one's numbers.
  EXPECT_EQ(c->systemGroupSyncCount.load(), 0);
  EXPECT_EQ(c->systemGroupCurCount.load(), 0);
}

// The server sends a member packet again: its members are not counted
// twice, and the group is stored once every member has come.
TEST_F(RoamingSync, ARepeatedMemberPacketNeitherDuplicatesNorCompletesTheGroup) {
  ASSERT_TRUE(loginToState4());
  auto packet = [](std::initializer_list<uint32_t> ids) {
    auto p = std::make_unique<_create_regulargroup_protocol2_notice>();
    std::memset(p.get(), 0, sizeof *p);
    std::strcpy(p->groupId, "rep");
    std::strcpy(p->name, "Repeated");
    p->value0 = 1002;
    p->value124 = 1700000400;
    p->value132 = 6;  // the group's member total
    // Writes each id at the current count and raises the count, so memberCount always matches the
    // filled entries.
    for (uint32_t id : ids) p->members[p->memberCount++].userId = id;
    return p;
  };
  auto first = packet({1002, 1003, 1004});
  auto conn = UserDataConn::getConn();
  conn->processSystemGroupMemberPacket(*first);
  // Three ids sent twice make six, the group's total. Counting entries instead of distinct members
  // would store the group here with half its members missing.
  conn->processSystemGroupMemberPacket(*first);
  EXPECT_FALSE(UserDataDAO::getDatabase()->isSystemGroup("rep"));
  conn->processSystemGroupMemberPacket(*packet({1005, 1006, 1007}));
  ASSERT_TRUE(UserDataDAO::getDatabase()->isSystemGroup("rep"));
  auto members = query("select emp_id from conv_emp where conv_id = ? order by emp_id", {"rep"});
  // Six rows for six distinct ids: the repeated packet left no second row for 1002 to 1004.
  ASSERT_EQ(members.size(), 6u);
  EXPECT_EQ(members[5]["emp_id"], 1007);
}

TEST_F(RoamingSync, SystemGroupStepsThatNeedNoNoticesGoStraightOn) {
  ASSERT_TRUE(loginToState4());
  // Keeps the robot step that follows from sending anything, so the continuation depends on the
  // group step alone.
  c->oldRobotUpdateTime = c->newRobotUpdateTime = 1;
  c->oldVgroupTime = c->VgroupTime = 5;  // current: no request
  ASSERT_TRUE(runStep([&](auto next) { session::syncSystemGroups(*c, next); }));
  EXPECT_EQ(count(imserver::cmd::kSyncSystemGroup), 0u);
  c->VgroupTime = 6;  // nothing to announce: on at once, the stamp stays
  ASSERT_TRUE(runStep([&](auto next) { session::syncSystemGroups(*c, next); }));
  EXPECT_EQ(count(imserver::cmd::kSyncSystemGroup), 1u);
  // An answer that announces no groups lets the chain go on but does not save the new stamp 6.
  EXPECT_EQ(storedStamp("vgroup_updatetime"), 0);
}

TEST_F(RoamingSync, AnAnnouncedNoticeThatNeverComesEndsTheStepAfterItsBoundWithoutTheStamp) {
  ASSERT_TRUE(loginToState4());
  im().roaming().setSystemGroups({bigGroup("one", 2)}, {});
  // The server has one group but announces two, so the step waits for a notice that does not come.
  im().roaming().setAnnouncedSystemGroupCount(2);
  c->oldVgroupTime = 1;
  c->VgroupTime = 2;
  c->oldRobotUpdateTime = c->newRobotUpdateTime = 1;
  ASSERT_TRUE(runStep([&](auto next) { session::syncSystemGroups(*c, next); }, 1s));
  // The group that did arrive is kept. Only the stamp is held back, since the list as a whole is
  // incomplete.
  EXPECT_TRUE(UserDataDAO::getDatabase()->isSystemGroup("one"));
  EXPECT_EQ(storedStamp("vgroup_updatetime"), 0);
}

TEST_F(RoamingSync, RoamingListsReplaceTheStoredOnesWhenTheirStampsMoved) {
  ASSERT_TRUE(loginToState4());
  auto dao = UserDataDAO::getDatabase();
  // 1005 is on the stored list but not on the server's, so its absence later proves a replacement
  // and not an addition.
  dao->addCommonEmpAndIsDefault(nlohmann::json::array({"1005"}), false);
  // List 1 holds common employees, 2 common departments and 6 the default common employees.
  im().roaming().setList(1, {1002, 1003});
  im().roaming().setList(2, {3});
  im().roaming().setList(6, {1004});
  c->newCommonEmpUpdateTime = 5;
  c->newCommonDeptUpdateTime = 6;
  c->newDefaultCommonEmpUpdateTime = 7;
  auto sync = UserDataConn::getConn();
  EXPECT_TRUE(sync->sendUserDataSync(1));
  EXPECT_TRUE(sync->sendUserDataSync(2));
  EXPECT_TRUE(sync->sendUserDataSync(6));
  EXPECT_FALSE(sync->sendUserDataSync(3));
  // Waits for the stamp of the list asked for last; the checks on the other two lists rely on
  // their answers being handled before it.
  ASSERT_TRUE(pumpUntil([&] { return storedStamp("default_common_emp_updatetime") == 7; }));
  EXPECT_TRUE(dao->isCommonEmp(1002));
  EXPECT_TRUE(dao->isCommonEmp(1003));
  EXPECT_FALSE(dao->isCommonEmp(1005));
  EXPECT_TRUE(dao->isCommonDept(3));
  EXPECT_TRUE(dao->isDefaultCommonEmp(1004));
  EXPECT_EQ(storedStamp("common_emp_updatetime"), 5);
  EXPECT_EQ(storedStamp("common_dept_updatetime"), 6);
  // Stored lists are not asked for again in the same login.
  ASSERT_TRUE(pumpUntil([&] {
    // The connection's old stamps follow the saved ones. Once they equal the new stamps, the same
    // request is refused.
    return c->oldCommonEmpUpdateTime.load() == 5 && c->oldCommonDeptUpdateTime.load() == 6 &&
           c->oldDefaultCommonEmpUpdateTime.load() == 7;
  }));
  for (int type : {1, 2, 6}) EXPECT_FALSE(sync->sendUserDataSync(type)) << type;
  auto sent = im().requests().withCommand(imserver::cmd::kSyncUserData);
  // Three requests in total: the refused type 3 and the repeated calls did not reach the server.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].fields["dataType"], 1);
  EXPECT_EQ(sent[0].fields["stamp"], 0);
  EXPECT_EQ(sent[0].fields["userId"], 1001);  // the own id comes first

  // Stamps now equal: nothing goes out. An empty answer keeps the defaults.
  c->oldCommonEmpUpdateTime = 5;
  EXPECT_FALSE(sync->sendUserDataSync(1));
  im().roaming().setList(1, {});
  // An old stamp of 5 against a new one of 10 makes the list due again, this time with an empty
  // answer.
  c->oldCommonEmpUpdateTime = 5;
  c->newCommonEmpUpdateTime = 10;
  ASSERT_TRUE(sync->sendUserDataSync(1));
  ASSERT_TRUE(pumpUntil([&] { return storedStamp("common_emp_updatetime") == 10; }));
  // An empty answer clears the common list, while the default list is kept apart and still holds
  // 1004.
  EXPECT_FALSE(dao->isCommonEmp(1002));
  EXPECT_TRUE(dao->isDefaultCommonEmp(1004));
}

TEST_F(RoamingSync, ChangesAreConfirmedRefusedOrTimedOut) {
  ASSERT_TRUE(loginToState4());
  auto sync = UserDataConn::getConn();
  // Counts by result: 200 is a confirmed change, 201 a refused one and 202 one that timed out.
  // Earlier notices stay in the count, so the second confirmed change is waited for as 2.
  auto noticesWith = [&](int cmdId) {
    size_t n = 0;
    for (const Seen& s : seenNamed("UPDATE_USER_DATA_NOTIFICATION")) n += s.cmdId == cmdId ? 1 : 0;
    return n;
  };
  // Answers are waited for with the clock at half of real time, so that
  // the request's deadline cannot pass before a busy machine's server has
  // answered; only the silent case below lets the clock run ahead.
  auto answered = [&](const std::function<bool()>& done) { return pumpUntil(done, 20s, 1ms); };
  im().roaming().setModifyAnswer(0, 77);
  // An id may be given as text or as a number; the server sees both as numbers, 2 and 3.
  ASSERT_TRUE(sync->sendModiRequestWithDataTypeAndUpdateTypeAndData(2, 1, nlohmann::json::array({"2", 3})));
  ASSERT_TRUE(answered([&] { return noticesWith(200) == 1; }));
  EXPECT_EQ(storedStamp("common_dept_updatetime"), 77);
  auto sent = im().requests().withCommand(imserver::cmd::kModifyUserData);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields["ids"], nlohmann::json::array({2, 3}));

  // A change with no ids still goes out.
  ASSERT_TRUE(sync->sendModiRequestWithDataTypeAndUpdateTypeAndData(1, 2, nlohmann::json::array()));
  ASSERT_TRUE(answered([&] { return noticesWith(200) == 2; }));
  EXPECT_EQ(storedStamp("common_emp_updatetime"), 77);

  im().roaming().setModifyAnswer(5, 78);
  ASSERT_TRUE(sync->sendModiRequestWithDataTypeAndUpdateTypeAndData(1, 1, nlohmann::json::array({1002})));
  ASSERT_TRUE(answered([&] { return noticesWith(201) == 1; }));
  // The refusal came with stamp 78, but the stamp saved by the last confirmed change, 77, must
  // stay.
  EXPECT_EQ(storedStamp("common_emp_updatetime"), 77);

  im().silence(imserver::cmd::kModifyUserData);
  ASSERT_TRUE(sync->sendModiRequestWithDataTypeAndUpdateTypeAndData(1, 1, nlohmann::json::array({1002})));
  // The server is silent now, so the clock runs a second at a time to pass the request's deadline.
  ASSERT_TRUE(pumpUntil([&] { return noticesWith(202) == 1; }, 20s, 1s));

  // Refused before the engine: too many ids, an id that is no number.
  nlohmann::json many = nlohmann::json::array();
  for (int i = 0; i < 401; ++i) many.push_back(i + 1);
  const size_t before = count(imserver::cmd::kModifyUserData);
  EXPECT_FALSE(sync->sendModiRequestWithDataTypeAndUpdateTypeAndData(1, 1, many));
  EXPECT_FALSE(sync->sendModiRequestWithDataTypeAndUpdateTypeAndData(1, 1, nlohmann::json::array({"12x"})));
  // Gives a request that had slipped through the time to arrive before the count is compared.
  pumpUntil([] { return false; }, 50ms);
  EXPECT_EQ(count(imserver::cmd::kModifyUserData), before);
}

TEST_F(RoamingSync, ChangesFromTheUsersOtherDevicesAreStored) {
  ASSERT_TRUE(loginToState4());
  auto dao = UserDataDAO::getDatabase();
  // Builds the packet by hand. After the stamp, the data type and the update type, employees (type
  // 1) have four group counts, of which this one fills the first, and departments a single count.
  // The ids follow in one run.
  auto notice = [](uint8_t dataType, uint8_t updateType, uint32_t stamp, std::vector<uint32_t> ids) {
    imserver::ByteWriter w;
    w.u32(0).u8(0).u32(stamp).u8(dataType).u8(updateType);
    if (dataType == 1) {
      w.u16(static_cast<uint16_t>(ids.size())).u16(0).u16(0).u16(0);
    } else {
      w.u16(static_cast<uint16_t>(ids.size()));
    }
    for (uint32_t id : ids) w.u32(id);
    return w.take();
  };
  ASSERT_TRUE(im().pushPacket(179, notice(1, 1, 31, {1002, 1003})));
  ASSERT_TRUE(im().pushPacket(179, notice(2, 1, 32, {2})));
  // The packets are pushed in order, so the stamp of the second also tells that the first has been
  // handled.
  ASSERT_TRUE(pumpUntil([&] { return storedStamp("common_dept_updatetime") == 32; }));
  EXPECT_TRUE(dao->isCommonEmp(1002));
  EXPECT_TRUE(dao->isCommonEmp(1003));
  EXPECT_TRUE(dao->isCommonDept(2));
  EXPECT_EQ(storedStamp("common_emp_updatetime"), 31);
  // Update type 2 removes the listed ids where 1 added them, so 1003, not listed here, stays.
  ASSERT_TRUE(im().pushPacket(179, notice(1, 2, 33, {1002})));
  ASSERT_TRUE(im().pushPacket(179, notice(2, 2, 34, {2})));
  ASSERT_TRUE(pumpUntil([&] { return storedStamp("common_dept_updatetime") == 34; }));
  EXPECT_FALSE(dao->isCommonEmp(1002));
  EXPECT_TRUE(dao->isCommonEmp(1003));
  EXPECT_FALSE(dao->isCommonDept(2));
}

TEST_F(RoamingSync, AChangeWithoutAnOnlineUserShowsNotConnected) {
  platform::ui::ModalPanel::dismissAllWithoutCalls();
  // Before any login: no engine context.
  EXPECT_FALSE(UserDataConn::getConn()->sendModiRequestWithDataTypeAndUpdateTypeAndData(
      1, 1, nlohmann::json::array({1002})));
  ASSERT_TRUE(platform::ui::ModalPanel::frontPanel());
  EXPECT_EQ(platform::ui::ModalPanel::frontPanel()->message, "未连接");
  // Removes the first panel, so that the check after the second attempt cannot be met by the old
  // one.
  platform::ui::ModalPanel::dismissAllWithoutCalls();

  // Logged in, but the user's status is not online.
  ASSERT_TRUE(loginToState4());
  // The login is complete, so the status alone is what stops the change here.
  c->userStatus = 1;
  EXPECT_FALSE(UserDataConn::getConn()->sendModiRequestWithDataTypeAndUpdateTypeAndData(
      2, 1, nlohmann::json::array({2})));
  c->userStatus = 0;
  ASSERT_TRUE(platform::ui::ModalPanel::frontPanel());
  EXPECT_EQ(platform::ui::ModalPanel::frontPanel()->message, "未连接");
  platform::ui::ModalPanel::dismissAllWithoutCalls();
  pumpUntil([] { return false; }, 50ms);
  // Neither attempt may leave a request behind, not even one that arrives after the panel was
  // shown.
  EXPECT_EQ(count(imserver::cmd::kModifyUserData), 0u);
}

TEST_F(RoamingSync, AddedCommonContactsBringTheirPresence) {
  ASSERT_TRUE(loginToState4());
  // A missing row gives -1, which differs from each status expected below, so the waits cannot
  // pass on it.
  auto statusOf = [&](const char* id) {
    auto rows = query("select emp_status from employee where emp_id = ?", {id});
    return rows.empty() ? -1 : store::rowInt(rows[0], "emp_status", -1);
  };
  // The login's presence list reaches the store on the session's own queue.
  ASSERT_TRUE(pumpUntil([&] { return statusOf("1003") == 0; }));
  // From another device: 1003 added, reported away (the list's third group).
  imserver::ByteWriter w;
  // The four group counts are 0, 0, 1 and 0, so the single id that follows belongs to the third
  // group, which is stored as status 1.
  w.u32(0).u8(0).u32(41).u8(1).u8(1).u16(0).u16(0).u16(1).u16(0).u32(1003);
  ASSERT_TRUE(im().pushPacket(179, w.take()));
  ASSERT_TRUE(pumpUntil([&] { return storedStamp("common_emp_updatetime") == 41; }));
  EXPECT_TRUE(UserDataDAO::getDatabase()->isCommonEmp(1003));
  // Waited for separately, since the saved stamp does not show that the presence has reached the
  // employee row.
  EXPECT_TRUE(pumpUntil([&] { return statusOf("1003") == 1; })) << statusOf("1003");

  // The user's own addition: the test server's answer lists 1003 in the
  // first group, offline.
  im().roaming().setModifyAnswer(0, 42);
  ASSERT_TRUE(UserDataConn::getConn()->sendModiRequestWithDataTypeAndUpdateTypeAndData(
      1, 1, nlohmann::json::array({1003})));
  ASSERT_TRUE(pumpUntil([&] { return storedStamp("common_emp_updatetime") == 42; }, 20s, 1ms));
  // The first group stands for offline, stored as status 2, so the same contact goes from 1 to 2
  // on the user's own change.
  EXPECT_TRUE(pumpUntil([&] { return statusOf("1003") == 2; })) << statusOf("1003");
}

}  // namespace
}  // namespace sessiontest
