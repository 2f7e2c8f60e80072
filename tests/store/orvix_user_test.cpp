// The user database: user rows, stamps, alert flags and the server
// configuration.
#include <gtest/gtest.h>

#include "platform/deployment_settings.h"
#include "platform/paths.h"
#include "store/orvix_user.h"
#include "store/store_env.h"
#include "store/store_test_util.h"
#include "support/test_support.h"

using nlohmann::json;

namespace {

// Supplies what the user database asks of the session and catches the two organisation stamps it
// passes back.
class UserSession : public store::SessionContext {
 public:
  std::string user = "2001";
  std::string account = "zhang";
  // Starts at -1 so that a stamp handed over as 0 can be told from one that was not handed over at
  // all.
  int32_t old_dept = -1;
  int32_t old_emp_dept = -1;
  std::string currentUserId() const override { return user; }
  std::string storedAccount() const override { return account; }
  // The password is judged by the session, not by the user row, which lets the row's user_passwd
  // stay empty.
  bool storedPasswordMatches(const std::string& p) const override { return p == "secret"; }
  // The department stamp has its own value and the others share 42, so a test can see from the
  // stored number whether the department's stamp was taken.
  int64_t syncStamp(store::SyncStamp which) const override {
    return which == store::SyncStamp::Dept ? 1700000000 : 42;
  }
  void setOldDeptUpdateTime(int32_t v) override { old_dept = v; }
  void setOldEmpDeptUpdateTime(int32_t v) override { old_emp_dept = v; }
};

// A fresh user database for each test. `db_` is declared after `dir_` and so is destroyed before
// the folder it lies in.
class OrvixUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Paths::setHomeFolder(dir_.path());
    store::setSessionContext(session_);
    db_.initDatabase();
    // A fatal failure in SetUp keeps the test body from running, so the tests need not check the
    // connection again.
    ASSERT_TRUE(db_.getDbHandle());
  }
  void TearDown() override { store::setSessionContext(nullptr); }
  testsupport::TempDir dir_;
  std::shared_ptr<UserSession> session_ = std::make_shared<UserSession>();
  OrvixUser db_;
};

// With nothing saved yet, the configuration is filled from the deployment settings and fixed
// defaults, and it ends up as exactly one row in the table.
TEST_F(OrvixUserTest, FirstStartWritesTheDefaultServerConfig) {
  ServerConfig config = db_.getServerConfig();
  EXPECT_EQ(config.primaryServer, platform::DeploymentSettings::current().imHost);
  EXPECT_EQ(config.primaryPort, 9002);
  EXPECT_EQ(config.secondPort, 9001);
  EXPECT_EQ(config.fileServerPort, 8080);
  EXPECT_EQ(config.fileServerUrl, "/");
  EXPECT_EQ(db_.querySql("select count(*) as n from table_server_config")[0]["n"], 1);
  EXPECT_EQ(is_plain_sqlite_file(store::userDatabasePath().c_str()), 1);
}

TEST_F(OrvixUserTest, EmptyFileServerFieldsTakeTheirDefaults) {
  // Called for its effect: the table then already holds the default row, and the save below has to
  // win over it.
  db_.getServerConfig();
  // The file server's host, port and url are left unset. They come back as the deployment host,
  // 8080 and "/", while the chat server values given here stay as they are.
  ServerConfig stored;
  stored.primaryServer = "im.example";
  stored.primaryPort = 7000;
  stored.secondServer = "im2.example";
  stored.secondPort = 7001;
  db_.saveServerConfig(stored);
  ServerConfig config = db_.getServerConfig();
  EXPECT_EQ(config.primaryServer, "im.example");
  EXPECT_EQ(config.secondPort, 7001);
  EXPECT_EQ(config.fileServer, platform::DeploymentSettings::current().imHost);
  EXPECT_EQ(config.fileServerPort, 8080);
  EXPECT_EQ(config.fileServerUrl, "/");
}

// Saving the current user a second time must update the existing row: the account changes and the
// password is emptied, but stamps and alert flags survive. Replacing the row would lose them.
TEST_F(OrvixUserTest, SaveCurUserKeepsStampsAndClearsAnOldPassword) {
  EXPECT_TRUE(db_.needDownloadOrgDb());
  db_.saveCurUser();
  db_.saveCompUpdateTime();
  db_.updateVibrateRemindState(1, "2001");
  ASSERT_TRUE(db_.getDbHandle());
  // Written by plain SQL, past the store, to imitate a row that still holds a password.
  storetest::exec(db_.getDbHandle(), "update user_info set user_passwd = 'old'");
  session_->account = "zhang.san";
  db_.saveCurUser();
  auto row = db_.searchUserByUserid("2001");
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["user_name"], "zhang.san");
  EXPECT_EQ((*row)["user_passwd"], "");
  EXPECT_EQ((*row)["comp_updatetime"], 42);
  EXPECT_EQ((*row)["user_msg_vibrate_flag"], 1);
  // Nobody set the voice flag; 1 is what a newly saved user starts with.
  EXPECT_EQ((*row)["user_msg_voice_flag"], 1);
  EXPECT_TRUE(db_.needVoiceAlert());
  auto info = db_.searchUserObjectByUserid("2001");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->userId.get(), 2001);
  EXPECT_EQ(info->vibrateFlag.get(), 1);
  EXPECT_EQ(info->userPasswd.get(), "");

  EXPECT_EQ(db_.getUserIdByUserAccount("zhang.san"), 2001);
  // No such account gives -1, not 0.
  EXPECT_EQ(db_.getUserIdByUserAccount("nobody"), -1);
  EXPECT_FALSE(db_.searchUserByUserid(""));
  // Succeeds although user_passwd is empty, since the session compares the password.
  EXPECT_TRUE(db_.searchUserByAccountAndPasswd("zhang.san", "secret"));
  EXPECT_FALSE(db_.searchUserByAccountAndPasswd("zhang.san", "wrong"));
}

// Walks the answer through its states: needed for a new row, not after a department stamp, needed
// again after the reset, and not after the user info stamp.
TEST_F(OrvixUserTest, StampsDecideTheOrganisationDownload) {
  db_.saveCurUser();
  EXPECT_TRUE(db_.needDownloadOrgDb());
  db_.saveDeptUpdateTime();
  // Saving the stamp also hands it to the session, not just to the table.
  EXPECT_EQ(session_->old_dept, 1700000000);
  EXPECT_FALSE(db_.needDownloadOrgDb());
  db_.initOrgUpdateTime();
  EXPECT_TRUE(db_.needDownloadOrgDb());
  db_.saveCurUserInfoUpdateTime();
  EXPECT_FALSE(db_.needDownloadOrgDb());
  // Only stamp columns can be named.
  EXPECT_FALSE(db_.saveUpdateTimeWithKeyAndValue("user_passwd", 1));
  // SQL cannot bind a column name as a parameter, so the name becomes part of the statement. A
  // real column that is no stamp and a name carrying extra SQL are both turned down.
  EXPECT_FALSE(db_.saveTextUpdateTimeWithKeyAndValue("user_id = 0; --", "1"));
}

// A downloaded user database brings the stamps of the directory data. They move into the session
// and the current user's row, and the file is then deleted, so it cannot be taken over twice.
TEST_F(OrvixUserTest, DownloadedUserDatabaseHandsOverItsStamps) {
  db_.saveCurUser();
  auto downloaded = store::downloadedUserDatabasePath("2001");
  std::filesystem::create_directories(downloaded.parent_path());
  {
    // A second OrvixUser serves just to open a file at another path; its connection is closed
    // before the handover reads and deletes that file.
    OrvixUser other;
    sqlite3* db = other.openSqliteDatabaseAtPath(downloaded.string());
    ASSERT_TRUE(db);
    // The table has no employee-department stamp, and its row belongs to user 1, not 2001. The
    // handover must cope with both: the missing stamp arrives as 0, and the row is used in spite
    // of its id.
    ASSERT_EQ(storetest::exec(db, "create table user_info(user_id integer, dept_updatetime integer); "
                                  "insert into user_info values (1, 1690000000)"),
              SQLITE_OK);
    sqlite3_close_v2(db);
  }
  db_.saveUpdateTimeFromDownloadUserDb();
  EXPECT_EQ(session_->old_dept, 1690000000);
  EXPECT_EQ(session_->old_emp_dept, 0);
  EXPECT_EQ((*db_.searchUserByUserid("2001"))["dept_updatetime"], 1690000000);
  EXPECT_FALSE(std::filesystem::exists(downloaded));
}

}  // namespace
