/*
 * Runs the app platform store against the fixture's SQLite database and checks the result both
 * through its getters and by direct SQL. App entries come first, because a notice is accepted only
 * for a stored app; accepted notices then feed the unread counts and the app's row in the
 * conversation table. Two tests make a write throw or fail and expect unchanged rows and a closed
 * transaction. The last one works on real folders and checks that deleting an app removes its own
 * folder and nothing beside or above it.
 */
#include <atomic>
#include <stdexcept>

#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "store/side/app_platform_doa.h"
#include "store/side/conv_ops.h"
#include "store/transaction_gate.h"
#include "support/bounded_wait.h"
#include "side_fixture.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace sidetest {
namespace {

// Sync type 3 removes the app. Types 1 and 2 both insert a missing app or update a stored one, so
// the tests mix them freely; showflag alone decides whether the app has a conversation row.
std::shared_ptr<APPListModel> app(const std::string& id, int32_t sync, int32_t showflag, const std::string& name = "应用") {
  auto a = std::make_shared<APPListModel>();
  a->appid = id;
  a->synctype = sync;
  a->showflag = showflag;
  a->appname = name;
  return a;
}

// The summary is fixed because the conversation body is built as title, colon, summary. msgId is
// left at its default for the store to fill in on the caller's object.
APPPushNotification notice(const std::string& appid, int32_t time, const std::string& title = "标题") {
  APPPushNotification n;
  n.appid = appid;
  n.notitime = time;
  n.title = title;
  n.summary = "摘要";
  return n;
}

class AppPlatformTest : public SideTest {
 protected:
  void SetUp() override {
    SideTest::SetUp();
    apps_ = make<APPPlatformDOA>();
  }
  // An app without a conversation gives an empty string. In SQL one null column makes the whole
  // concatenation null, so a full match also proves that type, title and flag are set.
  std::string convOf(const std::string& id) {
    return scalar("select conv_type || ',' || conv_title || ',' || recv_flag from conversation where conv_id = '" + id +
                  "'");
  }
  std::unique_ptr<APPPlatformDOA> apps_;
};

TEST_F(AppPlatformTest, ListEntriesAddUpdateAndRemoveApps) {
  // The defaults object is shared by the process, so the flag is cleared first; only then does the
  // true below come from this save.
  platform::UserDefaults::standard().setBool("APP_NEW_DEFAULT", false);
  auto shown = app("a1", 2, 1, "报销");
  shown->cacheurl = std::vector<std::string>{"http://x/1", "http://x/2"};
  ASSERT_TRUE(apps_->saveAPPListInfo({shown, app("a2", 1, 0)}));
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("APP_NEW_DEFAULT"));
  EXPECT_EQ(convOf("a1"), "4,报销,0");
  EXPECT_EQ(convOf("a2"), "");
  auto stored = apps_->getAPPModelByAppid("a1");
  EXPECT_EQ(stored->isnew, 1);
  // A list that was set comes back equal, while one that was never set comes back without a value,
  // not as an empty list.
  EXPECT_EQ(stored->cacheurl, shown->cacheurl);
  EXPECT_FALSE(stored->apppics.has_value());
  EXPECT_EQ(apps_->getAllNewAppsCount(), 2);

  apps_->setAPPModelRead("a1");
  apps_->updateHasAddedOfAPPModelWithAppShowflag("a1", 1);
  apps_->setAPPModelDownLoadFlag("a1");
  // Updates keep the user's flags; the conversation follows showflag.
  ASSERT_TRUE(apps_->saveAPPListInfo({app("a1", 1, 0, "新名"), app("a2", 2, 1, "显示")}));
  stored = apps_->getAPPModelByAppid("a1");
  EXPECT_EQ(stored->appname, "新名");
  // Packs three flags into one number: isnew 0, appShowFlag 1 and downloadFlag 1 give 0 * 100 + 10
  // + 1 = 11. If the update had marked the app as new again, this would be 111.
  EXPECT_EQ(stored->isnew * 100 + stored->appShowFlag * 10 + stored->downloadFlag, 11);
  EXPECT_EQ(convOf("a1"), "");
  EXPECT_EQ(convOf("a2"), "4,显示,0");
  ASSERT_TRUE(apps_->saveAPPListInfo({app("a2", 2, 1, "显示")}));
  EXPECT_EQ(scalar("select count(*) from conversation where conv_id = 'a2'"), "1");

  // Removing an id that is not stored must not fail the call or undo the removal of a2.
  ASSERT_TRUE(apps_->saveAPPListInfo({app("a2", 3, 0), app("nosuch", 3, 0)}));
  EXPECT_EQ(apps_->getAPPModelByAppid("a2")->appid, "");
  EXPECT_EQ(convOf("a2"), "");
  EXPECT_EQ(apps_->getAPPList().size(), 1u);
}

// Conversation operations that fail by throwing in the middle of a list.
class ThrowingConvOps : public store::SqlConvOps {
 public:
  using SqlConvOps::SqlConvOps;
  void deleteConvAndConvRecordsBy(const std::string&) override { throw std::runtime_error("disk gone"); }
};

// An exception between the begin and the commit takes the transaction back
// and gives the connection back to the other threads' writes.
TEST_F(AppPlatformTest, AListThatThrowsMidwayLeavesNothingAndNobodyWaiting) {
  ASSERT_TRUE(apps_->saveAPPListInfo({app("a1", 2, 1)}));
  store::setConvOps(std::make_shared<ThrowingConvOps>(*apps_));
  // The order matters: a2 is inserted before the removal of a1 reaches the throwing call. Finding
  // just a1 afterwards shows that the insert was rolled back and that the removal did not go
  // through.
  EXPECT_THROW(apps_->saveAPPListInfo({app("a2", 2, 0), app("a1", 3, 0)}), std::runtime_error);
  // EXPECT_THROW lets the test go on after a failure, so this line still runs and the throwing
  // operations do not reach a later test.
  store::setConvOps(nullptr);
  EXPECT_TRUE(sqlite3_get_autocommit(db())) << "the transaction stayed open";
  EXPECT_EQ(scalar("select group_concat(appid) from apps_list"), "a1");
  std::atomic<bool> free_for_others{false};
  testsupport::TestThread other("another thread's write", [&] {
    // Asked from a second thread, since the question is whether a thread other than the one that
    // saw the exception can write. A turn that was obtained is given back at once.
    free_for_others = store::tryEnterWriteTurn(db());
    if (free_for_others) store::leaveWriteTurn(db());
  });
  other.join();
  EXPECT_TRUE(free_for_others) << "the write turn was not given back";
}

TEST_F(AppPlatformTest, NoticesCountUpAndLeadTheAppConversation) {
  int refreshes = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  uint64_t token = center.addObserver(this, "APP_PUSH_REFRESH_NOTIFICATION", [&](const auto&) { ++refreshes; });

  APPPushNotification stray = notice("ghost", 1);
  EXPECT_FALSE(apps_->saveAPPPushNotification(stray));
  EXPECT_EQ(services_->app_syncs, 1);

  ASSERT_TRUE(apps_->addOneAPPInfo(*app("hidden", 1, 0)));
  ASSERT_TRUE(apps_->addOneAPPInfo(*app("shown", 1, 0, "审批")));
  // The flag is raised by SQL, not by a save, so the app has no conversation yet and its first
  // notice has to create one.
  ASSERT_EQ(exec("update apps_list set showflag = 1 where appid = 'shown'"), SQLITE_OK);
  APPPushNotification first = notice("hidden", 10);
  ASSERT_TRUE(apps_->saveAPPPushNotification(first));
  // The refused notice for the unknown app used up no id. Ids run across apps: hidden takes 1, and
  // the 25 notices for shown take 2 to 26.
  EXPECT_EQ(first.msgId, 1);
  EXPECT_EQ(scalar("select count(*) from conversation"), "0");
  for (int i = 0; i < 25; ++i) {
    APPPushNotification n = notice("shown", 100 + i, "t" + std::to_string(i));
    ASSERT_TRUE(apps_->saveAPPPushNotification(n));
  }
  EXPECT_EQ(convOf("shown"), "4,审批,0");
  EXPECT_EQ(scalar("select last_msg_id || ',' || last_msg_body || ',' || last_msg_time from conversation"),
            "26,t24: 摘要,124");
  // Offset 20 of 25 notices leaves five although the limit is 20. The page starts with t20, so the
  // oldest notice comes first.
  auto page = apps_->getAPPPushNotificationWithAppidAndLimitAndOffset("shown", 20, 20);
  ASSERT_EQ(page.size(), 5u);
  EXPECT_EQ(page[0]->title, "t20");
  EXPECT_EQ(apps_->getAllNewPushNotiCount(), 26);
  EXPECT_EQ(apps_->getAllNewPushCountOfAPPInContactList(), 25);
  EXPECT_EQ(apps_->getAllNewPushNotiCountOutOfMine(), 26);

  apps_->updateReadFlagOfAPPNoti("hidden");
  apps_->setAllAppMsgInContactListToRead();
  EXPECT_EQ(apps_->getAllNewPushNotiCount(), 0);
  // Two posts in all since the observer was added, so the 26 saved notices did not each send one.
  EXPECT_EQ(refreshes, 2);
  // The observer captures the local counter by reference and must be gone before the test returns.
  center.removeObserverToken(token);
}

TEST_F(AppPlatformTest, AFailedInsertAnswersNoAndStoresNothing) {
  ASSERT_TRUE(apps_->addOneAPPInfo(*app("shown", 1, 1)));
  failOn("apps_msg_table");
  failOn("apps_state_record");
  APPPushNotification n = notice("shown", 10);
  EXPECT_FALSE(apps_->saveAPPPushNotification(n));
  EXPECT_EQ(n.msgId, 0);
  // The coalesce covers a row whose id is null. A missing row would give an empty string, so the
  // check also requires the conversation to be there.
  EXPECT_EQ(scalar("select coalesce(last_msg_id, 0) from conversation where conv_id = 'shown'"), "0");
  APPStateRecord r;
  r.appid = "shown";
  EXPECT_FALSE(apps_->saveOneAPPStateRecord(r));
  EXPECT_EQ(r.recordid, 0);
  EXPECT_TRUE(sqlite3_get_autocommit(db()));
}

TEST_F(AppPlatformTest, OperationRecordsAndTheLatestOne) {
  EXPECT_EQ(apps_->getLatestAPPStateRecordOfApp("a1")->appid, "");
  // Saved out of order on purpose: record 2 has the latest day and record 3 the highest id.
  // Expecting record 2 shows that the latest is chosen by optime; dates written as year, month,
  // day sort correctly as text.
  for (const char* day : {"20140502", "20140503", "20140501"}) {
    APPStateRecord r;
    r.appid = "a1";
    r.optype = 1;
    r.optime = day;
    ASSERT_TRUE(apps_->saveOneAPPStateRecord(r));
  }
  EXPECT_EQ(apps_->getMaxStateRecord(), 3);
  auto latest = apps_->getLatestAPPStateRecordOfApp("a1");
  EXPECT_EQ(latest->optime, "20140503");
  EXPECT_EQ(latest->recordid, 2);
}

TEST_F(AppPlatformTest, DeletingAnAppNeverLeavesItsAppIconsFolder) {
  const fs::path user = store::userFolder("1001");
  const fs::path icons = user / "appIcons";
  fs::create_directories(icons);
  testsupport::writeFile(user / "keep.txt", "precious");
  testsupport::writeFile(icons / "other" / "icon.png", "other app");
  // The folder name must be a single path component. A slash becomes an underscore, so "../.."
  // turns into ".._..", and "." or ".." as a whole turns into "_". Used unchanged, such ids would
  // name appIcons itself or a folder outside it.
  struct Case {
    const char* appid;
    const char* folder;  // where the app's files are, inside appIcons
  } cases[] = {{"app1", "app1"}, {"..", "_"}, {"../..", ".._.."}, {"/etc", "_etc"}, {".", "_"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(apps_->addOneAPPInfo(*app(c.appid, 1, 1)));
    APPPushNotification n = notice(c.appid, 1);
    ASSERT_TRUE(apps_->saveAPPPushNotification(n));
    EXPECT_EQ(APPPlatformDOA::getAPPResPath(c.appid).parent_path(), icons) << c.appid;
    testsupport::writeFile(icons / c.folder / "res" / "index.html", "x");
    apps_->deleteAPPModel(*apps_->getAPPModelByAppid(c.appid));
    EXPECT_FALSE(fs::exists(icons / c.folder)) << c.appid;
    EXPECT_TRUE(fs::is_directory(icons)) << c.appid;
    EXPECT_EQ(testsupport::readFile(user / "keep.txt"), "precious") << c.appid;
    EXPECT_EQ(testsupport::readFile(icons / "other" / "icon.png"), "other app") << c.appid;
    EXPECT_EQ(apps_->getMsgCountByAppId(c.appid), 0);
    EXPECT_EQ(convOf(c.appid), "");
  }
  // An empty appid names no folder of its own, so the delete must not fall back to appIcons
  // itself.
  apps_->deleteAPPModel(APPListModel{});
  EXPECT_TRUE(fs::is_directory(icons));
}

}  // namespace
}  // namespace sidetest
