// Presence against the test IM server: the presence list of a login, status
// notices, a message's sender shown online, the portal's presence requests
// and the queries of the screen on display.
#include "im_state_fixture.h"

#include "imserver/read_state_codec.h"
#include "session/presence/presence_hooks.h"
#include "session/presence/status_conn.h"
#include "store/status_dao.h"

namespace sessiontest {
namespace {

using imserver::UserState;

class Presence : public ImStateE2E {
 protected:
  void TearDown() override {
    StatusConn::getConn()->stopGetStatusTimer();
    StatusConn::getConn()->setCurViewController({});
    session::setPresenceHooks(nullptr);
    ImStateE2E::TearDown();
  }
  bool pushPages(const std::vector<UserState>& entries, size_t perPage) {
    for (const auto& page : imserver::encodeUserStatePages(0, entries, perPage)) {
      if (!im().pushPacket(66, page)) return false;
    }
    return true;
  }
  // Logs in and marks the notices seen so far: the login's own directory
  // notice (the user's database opened) is not one of the presence list's.
  bool logIn() {
    if (!loginToState4()) return false;
    loggedInAt = seenSoFar();
    return true;
  }
  // The directory notices posted since the login.
  std::vector<Seen> orgRefreshes() { return imNotices("ORG_NOTIFICATION", 28, loggedInAt); }
  std::vector<nlohmann::json> statusQueries() {
    std::vector<nlohmann::json> out;
    for (const auto& r : im().requests().withCommand(182)) out.push_back(r.fields);
    return out;
  }
  // Logged in with the directory loaded and the first presence list stored
  // (1002 online, the others offline). Status queries get no answer until a
  // test asks for them again.
  void loginWithFirstList() {
    im().silence(182);
    ASSERT_TRUE(logIn());
    storeAndLoadDirectory();
    ASSERT_TRUE(pushPages({{1002, 1, 3}}, 10));
    ASSERT_TRUE(pumpUntil([&] { return !orgRefreshes().empty() && !statusQueries().empty(); }));
  }

  size_t loggedInAt = 0;
};

TEST_F(Presence, FirstListOverThreePagesResetsStoreAndMemoryOnce) {
  im().silence(182);
  ASSERT_TRUE(logIn());
  EXPECT_TRUE(c->isFirstProcessUserStateList.load());
  storeAndLoadDirectory({1005});
  // Server statuses: 1 online, 2 away; 1004 and 1006 are not listed.
  ASSERT_TRUE(pushPages({{1002, 1, 3}, {1003, 2, 1}, {1005, 1, 3}, {1001, 1, 1}, {1006, 7, 1}}, 2));
  ASSERT_TRUE(pumpUntil([&] { return !orgRefreshes().empty(); }));
  EXPECT_EQ(stored(1002), "0/3");
  EXPECT_EQ(stored(1003), "1/1");
  EXPECT_EQ(stored(1004), "2/3");
  EXPECT_EQ(stored(1005), "2/3");  // hidden: offline whatever the server says
  EXPECT_EQ(stored(1006), "2/1");
  EXPECT_EQ(inMemory(1002)->emp_status(), 0);
  EXPECT_EQ(inMemory(1002)->loginType(), 3);
  EXPECT_EQ(inMemory(1003)->emp_status(), 1);
  EXPECT_EQ(inMemory(1004)->emp_status(), 2);
  EXPECT_EQ(inMemory(1005)->emp_status(), 2);
  EXPECT_FALSE(c->isFirstProcessUserStateList.load());
  // The follow-up steps asked for the frequent contacts (kind 1, no ids).
  ASSERT_TRUE(pumpUntil([&] { return !statusQueries().empty(); }));
  EXPECT_EQ(statusQueries()[0]["kind"], 1);
  EXPECT_TRUE(StatusConn::getConn()->getStatusTimer());
  EXPECT_EQ(orgRefreshes().size(), 1u);
  EXPECT_EQ(countNamed("EMP_STATUS_CHANGE_NOTIFICATION"), 0u);
}

// The follow-up steps run at the end of the login's offline messages and
// again after the first presence list; later lists do not run them.
TEST_F(Presence, TheFollowUpsRunAfterTheOfflineMessagesAndAfterTheFirstList) {
  struct Counting : session::PresenceHooks {
    std::atomic<int> rounds{0};
    void getEmployeeInfo(conn&) override { ++rounds; }
    void syncEmpLogo(conn&) override {}
    void sendUserDataSync(conn&, int) override {}
  };
  auto hooks = std::make_shared<Counting>();
  session::setPresenceHooks(hooks);
  im().silence(182);
  ASSERT_TRUE(logIn());
  EXPECT_EQ(hooks->rounds.load(), 1);
  storeAndLoadDirectory();
  ASSERT_TRUE(pushPages({{1002, 1, 3}}, 10));
  ASSERT_TRUE(pumpUntil([&] { return hooks->rounds.load() == 2; }));
  ASSERT_TRUE(pushPages({{1003, 1, 3}}, 10));
  pumpUntil([] { return false; }, 200ms);
  EXPECT_EQ(hooks->rounds.load(), 2);
}

TEST_F(Presence, LaterListsAndNoticesChangeOnlyWhatDiffersAndTellTheScreens) {
  loginWithFirstList();
  // Grouped form: group 1 is server status 1 (online, desktop).
  ASSERT_TRUE(im().pushGroupedStatus({std::vector<uint32_t>{}, {1004}, {}, {}}));
  ASSERT_TRUE(pumpUntil([&] { return countNamed("EMP_STATUS_CHANGE_NOTIFICATION") == 1; }));
  auto change = seenNamed("EMP_STATUS_CHANGE_NOTIFICATION")[0].userInfo["status_change_array"];
  ASSERT_EQ(change.size(), 1u);
  EXPECT_EQ(change[0], (nlohmann::json{{"emp_id", "1004"}, {"emp_status", "0"}, {"emp_login_type", "3"}}));
  EXPECT_EQ(stored(1004), "0/3");
  EXPECT_EQ(inMemory(1004)->emp_status(), 0);

  // The same again changes nothing; a later presence list only changes.
  ASSERT_TRUE(im().pushGroupedStatus({std::vector<uint32_t>{}, {1004}, {}, {}}));
  ASSERT_TRUE(pushPages({{1003, 2, 1}}, 10));
  ASSERT_TRUE(pumpUntil([&] { return countNamed("EMP_STATUS_CHANGE_NOTIFICATION") == 2; }));
  change = seenNamed("EMP_STATUS_CHANGE_NOTIFICATION")[1].userInfo["status_change_array"];
  ASSERT_EQ(change.size(), 1u);
  EXPECT_EQ(change[0]["emp_id"], "1003");
  EXPECT_EQ(stored(1004), "0/3");
  EXPECT_EQ(orgRefreshes().size(), 1u);
}

TEST_F(Presence, AMessageShowsAnOfflineSenderOnlineButNotAnAwayOne) {
  loginWithFirstList();  // 1002 online, the others offline
  inMemory(1003)->setEmp_status(1);
  imserver::MsgNotice away;
  away.senderId = 1003;
  away.receiverId = 1001;
  away.msgId = 7001;
  away.time = 1700000100;
  away.content = imserver::textContent("from away");
  ASSERT_TRUE(im().pushMessageTo(1001, away));
  imserver::MsgNotice offline = away;
  offline.senderId = 1004;
  offline.msgId = 7002;
  ASSERT_TRUE(im().pushMessageTo(1001, offline));
  ASSERT_TRUE(pumpUntil([&] { return countNamed("EMP_STATUS_CHANGE_NOTIFICATION") >= 1; }));
  ASSERT_TRUE(pumpUntil([&] { return im().receiveAcks().size() == 2; }));
  auto changes = seenNamed("EMP_STATUS_CHANGE_NOTIFICATION");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].userInfo["status_change_array"][0]["emp_id"], "1004");
  EXPECT_EQ(inMemory(1004)->emp_status(), 0);
  EXPECT_EQ(inMemory(1003)->emp_status(), 1);
}

TEST_F(Presence, AMessageThatStoresNothingStillShowsItsSenderOnline) {
  loginWithFirstList();  // 1004 offline
  imserver::MsgNotice n;
  n.senderId = 1004;
  n.receiverId = 1001;
  n.msgId = 7003;
  n.time = 1700000100;
  n.msgType = 3;  // a kind whose content is not read: no record
  n.content = imserver::textContent("x");
  ASSERT_TRUE(im().pushMessageTo(1001, n));
  ASSERT_TRUE(pumpUntil([&] { return inMemory(1004)->emp_status() == 0; }));
  EXPECT_TRUE(OrvixDAO::getDatabase()->querySql({"select * from conv_records where emp_id = 1004", {}}).empty());
}

TEST_F(Presence, PortalRequestIsAnsweredByItsOwnNoticeListOnly) {
  loginWithFirstList();
  auto status = StatusConn::getConn();
  // Nobody in memory: an empty answer at once.
  EXPECT_EQ(status->getUserStatusByUserAccoutList({"nobody"}), -1);
  EXPECT_EQ(status->getUserStatusByUserAccoutList({}), -1);
  ASSERT_EQ(countNamed("com_tormi_orvix_im_status"), 2u);
  EXPECT_TRUE(seenNamed("com_tormi_orvix_im_status")[0].userInfo.empty());

  // The server answers a query with a bitmap: value 1 online on a desktop,
  // 2 away (its default).
  im().silence(182, false);
  im().changeDirectory([](imserver::Directory& d) {
    d.presence[1004] = 1;
    d.presence[1003] = 2;
  });
  ASSERT_EQ(status->getUserStatusByUserAccoutList({"u1004", "u1003", "nobody"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return countNamed("com_tormi_orvix_im_status") == 3; }));
  auto answer = seenNamed("com_tormi_orvix_im_status")[2].userInfo["OnlineStatus"];
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0], (nlohmann::json{{"userID", "u1003"}, {"status", 3}}));
  EXPECT_EQ(answer[1], (nlohmann::json{{"userID", "u1004"}, {"status", 1}}));
  EXPECT_TRUE(status->getStatusEmpIdStrArray().empty());
  EXPECT_EQ(countNamed("EMP_STATUS_CHANGE_NOTIFICATION"), 0u);
  EXPECT_EQ(inMemory(1004)->emp_status(), 2);

  // The same list again is an ordinary notice.
  ASSERT_TRUE(im().pushStatusBitmap(1003, 1004, {{1003, 2}, {1004, 1}}));
  ASSERT_TRUE(pumpUntil([&] { return countNamed("EMP_STATUS_CHANGE_NOTIFICATION") == 1; }));
  EXPECT_EQ(inMemory(1004)->emp_status(), 0);
  EXPECT_EQ(inMemory(1003)->emp_status(), 1);
}

// A screen whose statuses the query timer asks for.
struct FakeScreen : StatusViewSource {
  StatusView view;
  StatusView statusView() const override { return view; }
};

TEST_F(Presence, ScreenQueriesAreCappedAndAskedOncePerInterval) {
  loginWithFirstList();
  UserDefaults::setMaxGetStatusEmpNumber(50);
  auto screen = std::make_shared<FakeScreen>();
  screen->view.kind = StatusView::Kind::TalkSession;
  screen->view.talkType = 1;
  screen->view.convId = "g80";
  for (int32_t id = 2000; id < 2080; ++id) screen->view.convEmps.push_back(id);
  screen->view.convEmps.push_back(1001);  // the user is never asked for
  auto status = StatusConn::getConn();
  status->setCurViewController(screen);
  const size_t before = statusQueries().size();
  status->getStatus();
  ASSERT_TRUE(pumpUntil([&] { return statusQueries().size() == before + 1; }));
  auto query = statusQueries().back();
  EXPECT_EQ(query["kind"], 3);
  ASSERT_EQ(query["ids"].size(), 50u);
  EXPECT_EQ(query["ids"][0], 2000);
  EXPECT_EQ(query["ids"][49], 2049);

  // Within the interval the same group is not asked again; the company
  // root of the organisation tree is never asked for.
  status->getStatus();
  screen->view = StatusView{};
  screen->view.kind = StatusView::Kind::OrgTree;
  screen->view.deptArray = {{true, 0, 11}};
  status->getStatus();
  // A department with stored employees is asked for by its id.
  screen->view.deptArray = {{false, 0, 0}, {true, 0, 11}};
  status->getStatus();
  ASSERT_TRUE(pumpUntil([&] { return statusQueries().size() == before + 2; }));
  EXPECT_EQ(statusQueries().back()["kind"], 2);
  EXPECT_EQ(statusQueries().back()["ids"], nlohmann::json::array({11}));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(statusQueries().size(), before + 2);
}

}  // namespace
}  // namespace sessiontest
