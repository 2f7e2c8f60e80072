/*
 * Checks the side stores as installSideStores() connects them to the main database object, with no
 * test doubles set here. Data goes in through one store and is read back through another, which
 * works only when the wiring is in place.
 */
#include "store/conv/conv_fixture.h"
#include "store/side/app_platform_doa.h"
#include "store/side/public_service_dao.h"
#include "store/side/side_wiring.h"

namespace convtest {
namespace {

class SideWiringTest : public ConvTest {
 protected:
  void SetUp() override {
    ConvTest::SetUp();
    store::installSideStores(db_);
  }
  void TearDown() override {
    store::uninstallSideStores();
    // These objects are reached through static calls and outlast the test, so they must let go of
    // the connection before ConvTest::TearDown().
    PublicServiceDAO::getDatabase()->setDbHandle(nullptr);
    APPPlatformDOA::getDatabase()->setDbHandle(nullptr);
    ConvTest::TearDown();
  }
};

TEST_F(SideWiringTest, TheStoresMeetThroughTheMainDatabaseObject) {
  addGroup("g123", "Crew [2014-05-01]", {1001, 2001});
  ASSERT_GT(store(record("g123", 2001, "起飞", "500")), 0);
  EXPECT_EQ(scalar("select conv_type || ',' || last_msg_body from conversation where conv_id = '123'"), "9,起飞");

  auto app = std::make_shared<APPListModel>();
  app->appid = "a1";
  app->synctype = 1;
  app->showflag = 1;
  app->appname = "审批";
  ASSERT_TRUE(APPPlatformDOA::getDatabase()->saveAPPListInfo({app}));
  auto conv = db_->searchConversationBy("a1");
  ASSERT_TRUE(conv);
  // Saving the app alone has to produce a conversation that the main object can find.
  EXPECT_EQ((*conv)["conv_type"], 4);
  APPPushNotification notice;
  notice.appid = "a1";
  ASSERT_TRUE(APPPlatformDOA::getDatabase()->saveAPPPushNotification(notice));
  EXPECT_EQ(store::convNeighbours()->getAllNewPushNotiCountWithAppid("a1"), 1);
}

}  // namespace
}  // namespace convtest
