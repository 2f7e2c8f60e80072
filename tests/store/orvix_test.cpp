// The root store: opening per user, the schema, transactions, and the two
// small stores that live on the IM database (presence fetch times, file
// transfer state).
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "platform/clock.h"
#include "platform/paths.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/query_dao.h"
#include "store/conv/receipt_dao.h"
#include "store/file_assistant_doa.h"
#include "store/orvix.h"
#include "store/side/app_platform_doa.h"
#include "store/side/permission_dao.h"
#include "store/side/public_service_dao.h"
#include "store/side/robot_dao.h"
#include "store/side/user_data_dao.h"
#include "store/status_dao.h"
#include "store/store_env.h"
#include "store/store_log.h"
#include "store/store_test_util.h"
#include "support/bounded_wait.h"
#include "support/test_support.h"

using namespace storetest;
using nlohmann::json;

namespace {

// The session the stores ask about the logged-in user, answered from plain members. The fixture
// registers one object and keeps its own pointer to it, so a test switches user by assigning
// `user` just before initDatabase; the override reads the member at each call, so nothing has to
// be registered again.
class TestSession : public store::SessionContext {
 public:
  std::string user = "1001";
  // Presence test counts on these 60 seconds: a fetch 59 seconds old is still fresh and one 60
  // seconds old is due.
  int interval = 60;
  std::string currentUserId() const override { return user; }
  int statusIntervalSeconds() const override { return interval; }
};

// Each test gets a new fixture and so a new temporary home folder, but the stores reached through
// getDatabase() are shared and outlive it. A test that opens a file through such a store has to
// close it and clear its last user, or the next test would start with a connection into a folder
// that is gone.
class OrvixTest : public ::testing::Test {
 protected:
  // The home folder is set before store::userFolder is asked for a path, so the user folders are
  // made under the temporary directory. Only 1001 and 1002 get one; 1003 is left without, so that
  // the failed-open test can put a plain file in its place.
  void SetUp() override {
    platform::Paths::setHomeFolder(dir_.path());
    store::setSessionContext(session_);
    // The lock is needed because the transaction tests call the store from a second thread while
    // the test thread searches the same list in logged().
    store::setStoreLogSink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(log_mutex_);
      log_.push_back(line);
    });
    std::filesystem::create_directories(store::userFolder("1001"));
    std::filesystem::create_directories(store::userFolder("1002"));
  }
  // The sink captures `this`, so it has to be taken out before the fixture is destroyed; a line
  // logged afterwards would be pushed into a dead vector.
  void TearDown() override {
    store::setStoreLogSink(nullptr);
    store::setSessionContext(nullptr);
  }
  // The type is bound as a parameter and is "table" or "index" here. The set can hold more names
  // than a test lists, such as SQLite's automatic indexes, so callers look up the names they
  // expect and do not compare whole sets.
  std::set<std::string> names(Orvix& db, const char* type) {
    std::set<std::string> out;
    for (const json& row : db.querySql({"select name from sqlite_master where type = ?", {type}})) {
      out.insert(row["name"].get<std::string>());
    }
    return out;
  }
  // Matches a part of a line, and the list is not emptied between steps: a hit may stem from an
  // earlier step of the same test, so each text searched for should belong to one step.
  bool logged(const std::string& part) {
    std::lock_guard<std::mutex> lock(log_mutex_);
    for (const auto& line : log_) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  // Declared first and therefore destroyed last, after the stores local to the test body are gone.
  testsupport::TempDir dir_;
  std::shared_ptr<TestSession> session_ = std::make_shared<TestSession>();
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

// Creation has to be repeatable, since it runs against files that already hold the tables. The
// test photographs sqlite_master, creates everything again and compares.
TEST_F(OrvixTest, SchemaHasEveryTableAndIndexAndCreatesTwiceWithoutChange) {
  Orvix db;
  db.initDatabase("1001");
  ASSERT_TRUE(db.getDbHandle());
  std::set<std::string> tables = names(db, "table");
  for (const char* t :
       {"department", "employee", "emp_dept", "company", "conversation", "conv_emp", "conv_records",
        "system_broadcast", "vir_group", "vir_group_emps", "datehelper_new", "helper_emp", "rank", "profession",
        "area", "temp_department", "temp_employee", "common_emp", "common_dept", "mass_conversation",
        "mass_conv_member", "mass_conv_records", "msg_read_state", "conv_status", "public_service",
        "public_service_message", "public_service_message_detail", "robot", "apps_list", "apps_msg_table",
        "apps_state_record", "file_upload", "file_download", "get_status_time", "black_list", "white_list"}) {
    EXPECT_TRUE(tables.count(t)) << t;
  }
  std::set<std::string> indexes = names(db, "index");
  for (const char* i : {"department_index_dept_parent", "employee_index_emp_dept_id", "emp_dept_index_dept_id",
                        "emp_dept_index_emp_id", "conversation_index_1", "conv_records_index",
                        "conv_records_index_2", "conv_records_index_3", "mass_conv_records_index",
                        "mass_conv_records_index_2", "msg_read_state_index", "ps_message_index",
                        "ps_message_detail_index"}) {
    EXPECT_TRUE(indexes.count(i)) << i;
  }
  // The sql column is part of the snapshot, so a changed definition shows as well as an added or
  // lost name. Sorting by name makes the two readings comparable row by row.
  json schema = db.querySql("select type, name, sql from sqlite_master order by name");
  db.creatOrgAndConvTable();
  db.createMassTable();
  db.initDatabase("1001");
  EXPECT_EQ(db.querySql("select type, name, sql from sqlite_master order by name"), schema);
  // The file lies in the user's folder, enciphered.
  EXPECT_EQ(is_plain_sqlite_file(store::imDatabasePath("1001").c_str()), 1);
}

// Ids are compared as numbers, so "01001" keeps the connection of "1001", while 1002 gets a file
// of its own. An id such as "../1001" would climb out of its folder if it were used as a path.
TEST_F(OrvixTest, InitDatabaseKeepsTheConnectionForTheSameUserAndReopensForAnother) {
  Orvix db;
  db.initDatabase("1001");
  sqlite3* first = db.getDbHandle();
  db.initDatabase("01001");  // the same number
  EXPECT_EQ(db.getDbHandle(), first);
  session_->user = "1002";
  db.initDatabase("1002");
  EXPECT_EQ(db.lastUserId(), "1002");
  EXPECT_TRUE(std::filesystem::exists(store::imDatabasePath("1002")));
  // Lent to the stores that live on it.
  EXPECT_EQ(StatusDAO::getDatabase()->getDbHandle(), db.getDbHandle());
  EXPECT_EQ(FileAssistantDOA::getDatabase()->getDbHandle(), db.getDbHandle());
  // A user id that is not a number never names a folder.
  session_->user = "../1001";
  // The refused call must not disturb what is open: the last user stays 1002 instead of becoming
  // empty or the refused text.
  db.initDatabase("../1001");
  EXPECT_EQ(db.lastUserId(), "1002");
  EXPECT_TRUE(logged("refused"));
}

// The shared instance of every store that runs on the IM database.
std::vector<std::pair<const char*, std::shared_ptr<KRVSqlite>>> sharedStores() {
  // The name travels with the pointer so that a failed check inside a loop says which store it
  // was. OrvixDAO stands in the list although it is the one that opens the connection, so the
  // loops check lender and borrowers alike.
  return {{"OrvixDAO", OrvixDAO::getDatabase()},
          {"ReceiptDAO", ReceiptDAO::getDataBase()},
          {"MassDAO", MassDAO::getDatabase()},
          {"PublicServiceDAO", PublicServiceDAO::getDatabase()},
          {"PermissionDAO", PermissionDAO::getDatabase()},
          {"APPPlatformDOA", APPPlatformDOA::getDatabase()},
          {"QueryDAO", QueryDAO::getDatabase()},
          {"StatusDAO", StatusDAO::getDatabase()},
          {"UserDataDAO", UserDataDAO::getDatabase()},
          {"FileAssistantDOA", FileAssistantDOA::getDatabase()},
          {"RobotDAO", RobotDAO::getDatabase()}};
}

// The order matters: open a good file, fail on the next user's, call the stores without a
// connection, then repair the folder and open again. Without the good file first, null handles
// would prove nothing, as they might have been null all along.
TEST_F(OrvixTest, AFileThatCannotBeOpenedLeavesEveryStoreAnsweringNoOrEmpty) {
  auto main = OrvixDAO::getDatabase();
  const auto stores = sharedStores();
  // A working file first: the failed open must not leave its connection lent.
  main->closeSqliteDatabase();
  // With the last user cleared, the open below cannot be taken for a repeat by the same user and
  // skipped.
  main->setLastUserId("");
  main->initDatabase("1001");
  ASSERT_TRUE(main->getDbHandle());

  // The next user's folder is a plain file: no database can be made in it.
  session_->user = "1003";
  // A plain file where the folder should be makes the open fail whatever rights the test runs
  // with, because a path cannot pass through a file.
  testsupport::writeFile(store::userFolder("1003"), "not a folder");
  main->initDatabase("1003");
  EXPECT_TRUE(logged("could not open"));
  EXPECT_EQ(main->lastUserId(), "");  // not taken as open: the next login tries again
  for (const auto& [name, store] : stores) EXPECT_EQ(store->getDbHandle(), nullptr) << name;

  // From here to the robot query each call meets a null connection. Lookups must answer false,
  // zero, null or empty; addConversation and saveStatusTimeAndType have no result checked, so for
  // them the test asks just that they return.
  EXPECT_FALSE(main->searchConversationBy("g1"));
  EXPECT_EQ(main->getEmpInfo("1001"), nullptr);
  EXPECT_TRUE(main->querySql("select 1").empty());
  EXPECT_FALSE(main->beginTransaction());  // at once: nothing to wait for
  main->addConversation(json::array({{{"conv_id", "g1"}, {"conv_type", "1"}, {"conv_title", "G"}}}));
  EXPECT_FALSE(main->saveOfflineMsgs(json::array()));
  EXPECT_EQ(ReceiptDAO::getDataBase()->getTotalUserCountOfMsg(1), 0);
  EXPECT_FALSE(ReceiptDAO::getDataBase()->addMsgReadStateAndUserList(1, {"1002"}));
  EXPECT_EQ(MassDAO::getDatabase()->getConvRecordCountBy("m1"), 0);
  EXPECT_TRUE(QueryDAO::getDatabase()->getConversationBySearchConvRecord("x").empty());
  EXPECT_EQ(PublicServiceDAO::getDatabase()->getServiceCount(), 0);
  EXPECT_TRUE(PublicServiceDAO::getDatabase()->getAllService().empty());
  EXPECT_EQ(PermissionDAO::getDatabase()->getSpeicialUserAndUserType(1002, 0), nullptr);
  EXPECT_TRUE(APPPlatformDOA::getDatabase()->getAPPList().empty());
  EXPECT_EQ(APPPlatformDOA::getDatabase()->getAllNewAppsCount(), 0);
  StatusDAO::getDatabase()->saveStatusTimeAndType("1002", 1);
  EXPECT_FALSE(UserDataDAO::getDatabase()->isCommonEmp(1002));
  EXPECT_TRUE(UserDataDAO::getDatabase()->getAllCommonEmp().empty());
  EXPECT_FALSE(FileAssistantDOA::getDatabase()->addOneFileUploadRecord({{"upload_id", "u1"}}));
  EXPECT_FALSE(RobotDAO::getDatabase()->saveRobotInfo(json::array({{{"robot_id", 2001}}})));
  EXPECT_FALSE(RobotDAO::getDatabase()->isRobotUser(2001));

  // Once the folder can hold it, the same user's file opens and is lent.
  std::filesystem::remove(store::userFolder("1003"));
  // The plain file is removed first, since a directory cannot be created over it.
  std::filesystem::create_directories(store::userFolder("1003"));
  main->initDatabase("1003");
  ASSERT_TRUE(main->getDbHandle());
  EXPECT_EQ(main->lastUserId(), "1003");
  for (const auto& [name, store] : stores) EXPECT_EQ(store->getDbHandle(), main->getDbHandle()) << name;
  // Leaves the shared stores as a later test expects them: no connection, no last user and no
  // borrowed handle.
  main->closeSqliteDatabase();
  main->setLastUserId("");
  for (const auto& [name, store] : stores) store->setDbHandle(nullptr);
}

// Borrowers hold a bare sqlite3 pointer, so closing it in one place must reach the others. The
// test tells three cases apart: a borrower closing, the lender closing, and a store whose handle
// is a different connection.
TEST_F(OrvixTest, ClosingTheDatabaseTakesItsConnectionFromEveryStoreThatBorrowedIt) {
  auto main = OrvixDAO::getDatabase();
  const auto stores = sharedStores();
  main->closeSqliteDatabase();
  main->setLastUserId("");
  main->initDatabase("1001");
  sqlite3* first = main->getDbHandle();
  ASSERT_TRUE(first);
  for (const auto& [name, store] : stores) ASSERT_EQ(store->getDbHandle(), first) << name;

  // A store that borrowed the connection only lets go of it.
  auto receipts = ReceiptDAO::getDataBase();
  // For a borrower, closing means forgetting the pointer. The query through the lender and the
  // unchanged handle in RobotDAO show that the connection itself is still open.
  receipts->closeSqliteDatabase();
  EXPECT_EQ(receipts->getDbHandle(), nullptr);
  EXPECT_EQ(main->querySql("select 1 as one").size(), 1u);
  EXPECT_EQ(RobotDAO::getDatabase()->getDbHandle(), first);

  // A store that holds a connection of its own keeps it.
  KRVSqlite elsewhere;
  // Opened on 1002's file so that the handle differs from the lent one. The test owns it and
  // closes it at the end.
  sqlite3* own = elsewhere.openSqliteDatabaseAtPath(store::imDatabasePath("1002").string());
  ASSERT_TRUE(own);
  UserDataDAO::getDatabase()->setDbHandle(own);

  // The owner's close leaves no store holding the freed connection: the
  // user's switch or the directory download closes it while the screens
  // still run, and they answer NO or empty until the next open.
  main->closeSqliteDatabase();
  // UserDataDAO is passed over because its handle is not the one that was closed; clearing must go
  // by the handle and not simply empty each store.
  for (const auto& [name, store] : stores) {
    if (std::string(name) == "UserDataDAO") continue;
    EXPECT_EQ(store->getDbHandle(), nullptr) << name;
  }
  EXPECT_EQ(UserDataDAO::getDatabase()->getDbHandle(), own);
  EXPECT_TRUE(PublicServiceDAO::getDatabase()->getAllService().empty());
  EXPECT_FALSE(RobotDAO::getDatabase()->isRobotUser(2001));

  // The next open lends the new connection to every store again.
  main->initDatabase("1001");
  // The user is still 1001, so this also shows that an equal user id does not stop the open once
  // the connection has been closed.
  ASSERT_TRUE(main->getDbHandle());
  // This time UserDataDAO is included: lending replaces the handle it was given by the test,
  // without closing it.
  for (const auto& [name, store] : stores) EXPECT_EQ(store->getDbHandle(), main->getDbHandle()) << name;
  main->closeSqliteDatabase();
  main->setLastUserId("");
  // Closed last, when UserDataDAO no longer points to it.
  sqlite3_close_v2(own);
}

// The table already exists in the older file, so creating missing tables is not enough: the two
// columns must be added to it, with values for rows written before they existed.
TEST_F(OrvixTest, OlderFileGainsTheBroadcastColumns) {
  {
    // The inner scope ends with the old connection closed, so Orvix opens a file that nobody else
    // holds. The one row inserted here makes the values given to old rows visible.
    KRVSqlite s;
    sqlite3* old = s.openSqliteDatabaseAtPath(store::imDatabasePath("1001").string());
    ASSERT_EQ(exec(old, "create table system_broadcast(sender_id TEXT, recver_id TEXT, msg_id TEXT, sendtime TEXT, "
                        "msglen TEXT, asz_titile TEXT, asz_message TEXT); "
                        "insert into system_broadcast(msg_id) values ('m1')"),
              SQLITE_OK);
    sqlite3_close_v2(old);
  }
  Orvix db;
  db.initDatabase("1001");
  json rows = db.querySql("select read_flag, broadcast_type from system_broadcast");
  ASSERT_EQ(rows.size(), 1u);
  // The old row reads 1 and 0 rather than NULL, which a column added without a default would give.
  EXPECT_EQ(rows[0]["read_flag"], 1);
  EXPECT_EQ(rows[0]["broadcast_type"], 0);
}

// The database itself rejects the repeat: the second insert carries the same conversation, sender
// and origin id and reports failure, which a caller can take as "already stored". The id is the
// largest signed 64-bit number, bound as text.
TEST_F(OrvixTest, MessageRecordArrivingTwiceIsStoredOnce) {
  Orvix db;
  db.initDatabase("1001");
  SqlStatement insert{"insert into conv_records(conv_id, emp_id, origin_msg_id) values (?, ?, ?)",
                      {"c", 5, "9223372036854775807"}};
  EXPECT_TRUE(db.operateSqlDatabaseToResult(insert, db.getDbHandle(), nullptr));
  EXPECT_FALSE(db.operateSqlDatabaseToResult(insert, db.getDbHandle(), nullptr));
  EXPECT_EQ(db.querySql("select count(*) as n from conv_records")[0]["n"], 1);
  // The mass message table keeps the same rule.
  SqlStatement mass{"insert into mass_conv_records(conv_id, emp_id, origin_msg_id) values (?, ?, ?)", {"m", 5, "7"}};
  EXPECT_TRUE(db.operateSqlDatabaseToResult(mass, db.getDbHandle(), nullptr));
  EXPECT_FALSE(db.operateSqlDatabaseToResult(mass, db.getDbHandle(), nullptr));
}

// SQLite has no nested transactions on one connection, so a begin fails while another store's
// transaction is open there. The manual clock makes the one-second pauses pass at the test's
// command, first up to a commit and then up to the limit.
TEST_F(OrvixTest, BeginTransactionWaitsInOneSecondStepsThenGivesUp) {
  platform::ScopedManualClock clock;
  Orvix db;
  db.initDatabase("1001");
  // A local StatusDAO, not the shared one; setDbHandle is enough to put it on the connection.
  StatusDAO other;  // another store on the same connection
  other.setDbHandle(db.getDbHandle());
  ASSERT_TRUE(other.beginTransaction());

  // Waits while the other store's transaction is open, until it commits.
  std::atomic<bool> began{false};
  // `began` is atomic because this thread writes it while the test thread reads it.
  testsupport::TestThread waiter("begins the waiting transaction", [&] { began = db.beginTransaction(); });
  for (int second = 0; second < 3; ++second) {
    // Waits until the thread is really asleep. Moving the clock earlier would spend the second
    // before the pause had begun, and the thread would then sleep on.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(std::chrono::seconds(1));
  }
  // Asleep for the fourth time: three retries have failed and the call has still not returned.
  ASSERT_TRUE(clock->waitForSleepers(1));
  EXPECT_FALSE(began);
  ASSERT_TRUE(other.commitTransaction());
  clock->advance(std::chrono::seconds(1));
  waiter.join();
  EXPECT_TRUE(began);
  EXPECT_TRUE(logged("休眠后重试1"));
  ASSERT_TRUE(db.commitTransaction());

  // Never released: the call gives up after its limit.
  ASSERT_TRUE(other.beginTransaction());
  // Set after `began` is written, so once it reads true the result is final. `began` is still true
  // from the first half, and must therefore be overwritten with false.
  std::atomic<bool> done{false};
  testsupport::TestThread quitter("begins the transaction that gives up", [&] {
    began = db.beginTransaction();
    done = true;
  });
  const auto limit = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
  // The test does not know how many seconds the limit takes, so it gives one to each pause it
  // finds. The 50 ms of real time let the loop look at `done` again when no further pause comes,
  // and the outer limit ends a call that never gives up.
  while (!done && std::chrono::steady_clock::now() < limit) {
    if (clock->waitForSleepers(1, std::chrono::milliseconds(50))) clock->advance(std::chrono::seconds(1));
  }
  // Asserted before the join, which would hang on a thread that is still waiting.
  ASSERT_TRUE(done) << "beginTransaction did not give up";
  quitter.join();
  EXPECT_FALSE(began);
  EXPECT_TRUE(logged("beginTransaction gave up after"));
  // The transaction that was held on purpose is still open and has to be ended.
  other.rollbackTransaction();
}

TEST_F(OrvixTest, ABeginThatWaitsGoesOnWhenTheOpenTransactionEndsWithoutThePauseEnding) {
  // The waiting thread may be the one that moves the clock (a screen's
  // main thread under a test's clock): the end of the other store's
  // transaction must wake it, whether by commit or by rollback.
  platform::ScopedManualClock clock;
  Orvix db;
  db.initDatabase("1001");
  StatusDAO other;
  other.setDbHandle(db.getDbHandle());
  // Commit and rollback are separate paths in the store, and each has to wake the waiter.
  for (bool commit : {true, false}) {
    ASSERT_TRUE(other.beginTransaction());
    std::atomic<bool> began{false};
    testsupport::TestThread waiter("begins while another transaction is open", [&] { began = db.beginTransaction(); });
    // The waiter must be in its pause before the transaction ends; otherwise its first attempt
    // could simply succeed and no waking would be tested.
    ASSERT_TRUE(clock->waitForSleepers(1));
    if (commit) {
      ASSERT_TRUE(other.commitTransaction());
    } else {
      other.rollbackTransaction();
    }
    // Nobody moves the clock, so the join returns only if the end of the other transaction ended
    // the pause.
    waiter.join();
    EXPECT_TRUE(began) << (commit ? "after a commit" : "after a rollback");
    // Ends the waiter's transaction, or the other store's begin in the second round would itself
    // have to wait.
    EXPECT_TRUE(db.commitTransaction());
  }
}

// When a COMMIT fails because the file is busy, SQLite leaves the transaction open. Unless the
// store rolled it back, later begins on this connection would find it in the way.
TEST_F(OrvixTest, FailedCommitRollsBackSoNoTransactionStaysOpen) {
  Orvix db;
  db.initDatabase("1001");
  ASSERT_TRUE(db.beginTransaction());
  // A real write is needed: an empty transaction has nothing to put in the file and would commit
  // in spite of the reader.
  ASSERT_TRUE(db.operateSqlDatabaseToResult({"insert into company values (?, ?)", {1, "c"}}, db.getDbHandle(), nullptr));
  // A reader on another connection holds its lock: the commit cannot finish.
  KRVSqlite reader_store;
  sqlite3* reader = reader_store.openSqliteDatabaseAtPath(store::imDatabasePath("1001").string());
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reader, "select * from sqlite_master", -1, &stmt, nullptr), SQLITE_OK);
  // One step without finalizing leaves the read unfinished, and so its lock in place.
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_FALSE(db.commitTransaction());
  // Nonzero means that the connection is outside a transaction.
  EXPECT_TRUE(sqlite3_get_autocommit(db.getDbHandle()));
  // Finalized before the close: sqlite3_close_v2 puts off the real close while a statement is
  // open, and the lock would stay.
  sqlite3_finalize(stmt);
  sqlite3_close_v2(reader);
  EXPECT_EQ(db.querySql("select count(*) as n from company")[0]["n"], 0);
  EXPECT_TRUE(db.beginTransaction());
  EXPECT_TRUE(db.commitTransaction());
}

// A true answer also records the current time for that id and kind, which is why the same question
// asked again at once gets false.
TEST_F(OrvixTest, PresenceFetchTimesFollowTheInterval) {
  platform::ScopedManualClock clock;
  Orvix db;
  db.initDatabase("1001");
  // The shared StatusDAO works on this test's file because initDatabase lent it the connection of
  // the local `db`.
  StatusDAO& status = *StatusDAO::getDatabase();
  EXPECT_TRUE(status.needGetStatusAndType("0", 0));
  EXPECT_FALSE(status.needGetStatusAndType("0", 0));
  EXPECT_TRUE(status.needGetStatusAndType("0", 3));  // another kind, its own time
  // The wall clock is set, not advanced. At 59 seconds the answer is no, and that refusal must
  // leave the stored time alone: the yes one second later is counted from the first fetch.
  clock->setWallMillis(clock->wallMillis() + 59'000);
  EXPECT_FALSE(status.needGetStatusAndType("0", 0));
  clock->setWallMillis(clock->wallMillis() + 1'000);
  EXPECT_TRUE(status.needGetStatusAndType("0", 0));  // exactly one interval later
  EXPECT_FALSE(status.needGetStatusAndType("0", 0));
  // The pair was refused a moment ago; with its stored time removed it is due again though the
  // clock stands still.
  status.deleteInvalidStatusTime();
  EXPECT_TRUE(status.needGetStatusAndType("0", 0));
  // A damaged time is due and is written anew.
  ASSERT_TRUE(db.operateSqlDatabaseToResult("update get_status_time set status_time = 'x'", db.getDbHandle(), nullptr));
  EXPECT_TRUE(status.needGetStatusAndType("0", 0));
  EXPECT_FALSE(status.needGetStatusAndType("0", 0));
}

// Follows one upload and one download through add, update, read and delete, with each change read
// back from the table.
TEST_F(OrvixTest, FileTransferStateRoundTrips) {
  Orvix db;
  db.initDatabase("1001");
  FileAssistantDOA& files = *FileAssistantDOA::getDatabase();
  // An unknown id gives a blank record, not an error, so an empty upload_id is how a caller sees
  // that nothing was found. The same check proves the deletion below.
  UploadFileModel none = files.getUploadFileWithUploadid("42");
  EXPECT_EQ(none.upload_id, "");
  EXPECT_EQ(none.upload_state, 0);

  json upload = {{"upload_id", "42"}, {"userid", "1001"}, {"filemd5", "abc"}, {"filename", "a.txt"},
                 {"filesize", 1234}, {"type", 4}, {"upload_start_index", 0}, {"upload_state", 2}};
  EXPECT_TRUE(files.addOneFileUploadRecord(upload));
  json second = upload;
  second["filename"] = "b.txt";
  // The upload id is the key. The second record is refused, and "a.txt" read back later shows that
  // it did not overwrite the first.
  EXPECT_FALSE(files.addOneFileUploadRecord(second));
  // The two updates touch different columns, so the checks below also cover the fields that
  // neither may change.
  files.updateUploadFileModelWithUploadidWithTokenWithStartIndex("42", "tok", 512);
  files.updateUploadStateWithUploadidWithState("42", 1);
  UploadFileModel got = files.getUploadFileWithUploadid("42");
  EXPECT_EQ(got.filename, "a.txt");
  EXPECT_EQ(got.filesize, 1234);
  EXPECT_EQ(got.token, "tok");
  EXPECT_EQ(got.upload_start_index, 512);
  EXPECT_EQ(got.upload_state, 1);
  EXPECT_EQ(got.userid, "1001");
  EXPECT_EQ(got.filemd5, "abc");
  EXPECT_EQ(got.type, 4);
  EXPECT_EQ(got.filepath, "");  // neither is a column
  EXPECT_EQ(got.rc, "");
  files.deleteOneUpload("42");
  EXPECT_EQ(files.getUploadFileWithUploadid("42").upload_id, "");

  // The fields left out of a record do not stop it from being stored.
  EXPECT_TRUE(files.addOneFileDownloadRecord({{"download_id", "7"}, {"download_state", 5}}));
  files.updateDownloadStateWithDownloadidWithState("7", 6);
  // Despite its name the call takes a download id.
  DownloadFileModel download = files.getDownloadFileWithUploadid("7");
  EXPECT_EQ(download.download_id, "7");
  EXPECT_EQ(download.download_state, 6);
  files.deleteOneDownloadRecord("7");
  EXPECT_EQ(files.getDownloadFileWithUploadid("7").download_state, 0);
}

}  // namespace
