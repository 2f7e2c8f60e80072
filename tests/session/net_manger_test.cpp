// The session manager against the test IM server: reconnecting when the
// network returns, the background and foreground hooks, the portal's
// result blocks, chats opened for the portal and the directory-reload
// prompt.
#include "session_fixture.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "imserver/byte_io.h"
#include "util/UserDefaults.h"
#include "platform/bundle.h"
#include "platform/console_log.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"
#include "session/login_chain.h"
#include "session/manager/net_manger.h"
#include "session/manager/portal_screens.h"
#include "session/session_tunables.h"
#include "store/conv/orvix_dao.h"
#include "store/krv_sqlite.h"
#include "store/records/emp.h"
#include "store/records/server_config.h"
#include "store/store_env.h"
#include "util/UserDefaults.h"
#include "util/ui/UIAdapterUtil.h"

namespace sessiontest {
namespace {

class NetMangerE2E : public SessionE2E {
 protected:
  void SetUp() override {
    SessionE2E::SetUp();
    session::setLoginChainHooks(std::make_shared<NoAvatar>());
    manger = std::make_shared<NetManger>();
    manger->callWhenAppLaunch();  // installs it as the session manager
    manger->initNetWork();
  }
  void TearDown() override {
    manger.reset();
    SessionE2E::TearDown();
    session::setLoginChainHooks(nullptr);
    OrvixDAO::getDatabase()->closeSqliteDatabase();
    OrvixDAO::getDatabase()->setLastUserId("");
  }
  struct NoAvatar : session::LoginChainHooks {
    void downloadOwnAvatar() override {}
  };
  bool portalLogin() {
    manger->imLoginWithNameAndPasswordCompletionHandler("DEMO", "demo-secret", [this](int code) { codes.push_back(code); });
    return pumpUntil([&] { return c->connStatus() == 4 && !codes.empty(); });
  }
  std::shared_ptr<NetManger> manger;
  std::vector<int> codes;
};

// The cache sizes are whole byte totals, also past 2 and 4 GiB.
TEST_F(NetMangerE2E, TheBufferSizesAreTheWholeByteTotals) {
  UserDefaults::setPicStorage(int64_t{3} << 30);
  UserDefaults::setFileStorage((int64_t{5} << 30) + 7);
  EXPECT_EQ(manger->getIMBufferSize(1), "3221225472");
  EXPECT_EQ(manger->getIMBufferSize(2), "5368709127");
  UserDefaults::setPicStorage(std::nullopt);
  UserDefaults::setFileStorage(std::nullopt);
}

TEST_F(NetMangerE2E, ThePortalLoginConnectsAndALostNetworkReconnectsWhenItReturns) {
  // Nothing connects on its own before a login of this run.
  EXPECT_TRUE(UserDefaults::isLogout());
  EXPECT_FALSE(manger->needAutoConnect());
  ASSERT_TRUE(portalLogin());
  EXPECT_EQ(codes, std::vector<int>{0});
  EXPECT_EQ(UserDefaults::getUserAccount().value_or(""), "demo");
  EXPECT_TRUE(manger->needAutoConnect());

  // A login while online answers 0 at once and does not reconnect.
  manger->imLoginWithNameAndPasswordCompletionHandler("demo", "demo-secret", nullptr);
  ASSERT_TRUE(pumpUntil([&] { return codes.size() == 2; }));
  EXPECT_EQ(codes.back(), 0);
  EXPECT_EQ(im().requests().count(21), 1u);

  manger->reachability()->forceReachable(false);
  ASSERT_TRUE(pumpUntil([&] { return !manger->isNetworkOk(); }));
  EXPECT_EQ(c->connStatus(), 0);
  EXPECT_EQ(c->userStatus.load(), 2);
  EXPECT_GE(countNamed("NO_CONNECT_NOTIFICATION"), 1u);
  EXPECT_FALSE(manger->needAutoConnect());

  manger->reachability()->forceReachable(true);
  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 4 && im().requests().count(21) == 2; }));
  EXPECT_TRUE(manger->hasAccount());
}

// A second portal login while an attempt connects says "connecting" and
// leaves that attempt to answer; no second attempt starts.
TEST_F(NetMangerE2E, APortalLoginDuringAnAttemptStartsNoSecondOne) {
  servers.access().enqueue(imserver::AccessStep::silence());
  manger->imLoginWithNameAndPasswordCompletionHandler("demo", "demo-secret", [this](int code) { codes.push_back(code); });
  ASSERT_TRUE(servers.access().waitForRequests(1, 5s));
  EXPECT_EQ(c->connStatus(), 1);
  const size_t connecting = countNamed("CONNECTING_NOTIFICATION");
  manger->imLoginWithNameAndPasswordCompletionHandler("demo", "demo-secret", nullptr);
  ASSERT_TRUE(pumpUntil([&] { return countNamed("CONNECTING_NOTIFICATION") == connecting + 1; }));
  // The silent access server: the one attempt fails, and the portal hears
  // of it once.
  ASSERT_TRUE(pumpUntil([&] { return !codes.empty(); }, 20s, 500ms));
  c->waitForConnectAttempt();
  EXPECT_EQ(codes.size(), 1u);
  EXPECT_LT(codes.front(), 0);
  EXPECT_EQ(servers.access().requests().size(), 1u);
  EXPECT_EQ(c->connStatus(), 0);
}

// A network lost while an attempt is connecting is left to that attempt,
// which fails on its own; lost in any other state, it takes the user
// offline at once.
TEST_F(NetMangerE2E, ALostNetworkLeavesAConnectingAttemptAlone) {
  c->userId = std::to_string(kMyEmpId);
  auto* watch = manger->reachability();
  ASSERT_NE(watch, nullptr);
  struct Case {
    int state;
    int stateAfter;
    int userStatusAfter;
    size_t noConnect;  // "NO_CONNECT_NOTIFICATION"s posted
  };
  for (const Case& k : {Case{1, 1, 0, 0}, Case{4, 0, 2, 1}, Case{3, 0, 2, 1}}) {
    SCOPED_TRACE(k.state);
    watch->forceReachable(true);
    ASSERT_TRUE(pumpUntil([&] { return manger->isNetworkOk(); }));
    c->userStatus = 0;
    c->setConnStatus(k.state);
    const size_t before = countNamed("NO_CONNECT_NOTIFICATION");
    watch->forceReachable(false);
    ASSERT_TRUE(pumpUntil([&] { return !manger->isNetworkOk(); }));
    EXPECT_EQ(c->connStatus(), k.stateAfter);
    EXPECT_EQ(c->userStatus.load(), k.userStatusAfter);
    EXPECT_EQ(countNamed("NO_CONNECT_NOTIFICATION") - before, k.noConnect);
  }
  c->setConnStatus(0);
  c->userStatus = 2;
  watch->forceReachable(std::nullopt);
}

TEST_F(NetMangerE2E, BackgroundEndsTheSessionAtTheTasksEndAndForegroundReconnects) {
  ASSERT_TRUE(portalLogin());
  manger->callWhenAppEnterBackground();
  EXPECT_FALSE(manger->isAppActive());
  EXPECT_FALSE(manger->needAutoConnect());  // never on its own in the background
  EXPECT_TRUE(manger->hasBackgroundTask());
  ASSERT_TRUE(im().requests().waitFor(115, 3s));  // the unread total went to the server

  // The background task runs out: the user is logged out (exit type 0).
  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 0; }, 5s, 5s));
  EXPECT_EQ(c->userStatus.load(), 2);
  EXPECT_FALSE(UserDefaults::isLogout());  // not a user's logout

  // Back in the foreground: offline, so it logs in again on its own.
  manger->callWhenAppActive();
  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 4 && im().requests().count(21) == 2; }));

  // Online in the foreground: at most a probe, no new login.
  manger->callWhenAppEnterBackground();
  manger->callWhenAppActive();
  ASSERT_TRUE(pumpUntil([&] { return !manger->hasConnCheckTimer(); }));
  EXPECT_EQ(c->connStatus(), 4);
  EXPECT_EQ(im().requests().count(21), 2u);
}

// The keep-alive handler, installed at launch, starts a fresh background
// task every interval while the application stays in the background; a
// manager that never launched has none, and its task simply runs out.
TEST_F(NetMangerE2E, TheKeepAliveHandlerOfTheLaunchRenewsTheBackgroundTask) {
  std::mutex mutex;
  std::vector<std::string> lines;
  platform::Console::setSink([&](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
  });
  auto launched = std::make_shared<NetManger>();
  launched->callWhenAppLaunch();
  platform::Console::setSink(nullptr);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "backgrounding accepted"), 1);
  manger->callWhenAppLaunch();  // the fixture's manager is the session's again

  auto bare = std::make_shared<NetManger>();
  struct Case {
    std::shared_ptr<NetManger> manager;
    bool renewed;
  };
  for (const Case& k : {Case{launched, true}, Case{bare, false}}) {
    SCOPED_TRACE(k.renewed);
    k.manager->callWhenAppEnterBackground();
    ASSERT_TRUE(k.manager->hasBackgroundTask());
    const auto end = clock->now() + std::chrono::seconds(session::kKeepAliveSeconds) + 1s;
    ASSERT_TRUE(pumpUntil([&] { return clock->now() >= end; }, 20s, 5s));
    EXPECT_EQ(k.manager->hasBackgroundTask(), k.renewed);
    k.manager->callWhenAppActive();
    EXPECT_FALSE(k.manager->hasBackgroundTask());
  }
}

TEST_F(NetMangerE2E, LogoutIsRefusedWhileTheConnectionIsBusy) {
  struct Case {
    int state;
    const char* reason;  // the text's key; null: the logout may go ahead
  };
  for (const Case& k : {Case{0, nullptr}, Case{1, "settings_connecting_server"},
                        Case{2, "settings_loading_organizational_structure"}, Case{3, "settings_receiving_messages"},
                        Case{4, nullptr}}) {
    SCOPED_TRACE(k.state);
    c->setConnStatus(k.state);
    std::string text = "unchanged";
    EXPECT_EQ(manger->canLogoutWithMessage(&text), k.reason == nullptr);
    if (!k.reason) {
      EXPECT_EQ(text, "unchanged");
      continue;
    }
    EXPECT_EQ(text, StringUtil::getLocalizableString(k.reason));
    // The person reads a sentence in either language, never the key.
    for (const char* language : {"zh-Hans", "en"}) {
      EXPECT_NE(platform::Bundle::main().localizedString(k.reason, "Localizable", language), k.reason) << language;
    }
  }
  c->setConnStatus(0);
}

// On the mobile network the session counts as on cellular data: longer
// time-outs, and the screens ask before large downloads.
TEST_F(NetMangerE2E, TheNetworkTypeFollowsTheKindOfNetworkThatReachesTheServer) {
  auto* watch = manger->reachability();
  ASSERT_NE(watch, nullptr);
  watch->forceStatus(platform::NetworkStatus::ViaWWAN);
  ASSERT_TRUE(pumpUntil([&] { return manger->netType() == 1; }));
  EXPECT_TRUE(manger->isNetworkOk());
  EXPECT_TRUE(ServerConfig::isGPRS());
  watch->forceStatus(platform::NetworkStatus::ViaWiFi);
  ASSERT_TRUE(pumpUntil([&] { return manger->netType() == 0; }));
  EXPECT_FALSE(ServerConfig::isGPRS());
  // Lost, the last kind stays until a network returns.
  watch->forceStatus(platform::NetworkStatus::ViaWWAN);
  ASSERT_TRUE(pumpUntil([&] { return manger->netType() == 1; }));
  watch->forceReachable(false);
  ASSERT_TRUE(pumpUntil([&] { return !manger->isNetworkOk(); }));
  EXPECT_EQ(manger->netType(), 1);
  watch->forceReachable(std::nullopt);
}

// Every bar the IM makes after its launch wears the IM's looks: the
// search bars of the directory and the pickers as well as the title bars.
TEST_F(NetMangerE2E, TheLaunchSetsTheLooksOfTitleAndSearchBars) {
  platform::ui::NavigationBar::appearance() = {};
  platform::ui::SearchBar::appearance() = {};
  manger->callWhenAppLaunch();
  platform::ui::SearchBar search;
  platform::ui::NavigationBar title;
  EXPECT_TRUE(search.backgroundImage);
  EXPECT_TRUE(title.backgroundImage);
  if (!UIAdapterUtil::isBefore7()) {
    EXPECT_EQ(search.barTintColor, UIAdapterUtil::getSearchBarColor());
  }
}

// A later start of the application: the stored user's chats open before
// any login, unless the file is one of an older installation still plain,
// which waits for the login that migrates it.
TEST_F(NetMangerE2E, TheStoredUsersDatabaseOpensOnBecomingActiveUnlessStillPlain) {
  ASSERT_TRUE(portalLogin());
  manger->imLogoutWithNameAndExitType("demo", 1);
  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 0; }));
  const std::string id = std::to_string(kMyEmpId);
  const auto path = store::imDatabasePath(id);
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain);
    auto db = OrvixDAO::getDatabase();
    db->closeSqliteDatabase();
    db->setLastUserId("");
    if (plain) {
      std::filesystem::remove(path);
      sqlite3* file = nullptr;
      ASSERT_EQ(sqlite3_open(path.string().c_str(), &file), SQLITE_OK);
      sqlite3_exec(file, "create table t(a); insert into t values (1);", nullptr, nullptr, nullptr);
      sqlite3_close(file);
      ASSERT_EQ(is_plain_sqlite_file(path.string().c_str()), -1);
    }
    manger->getAccountProperty();
    EXPECT_TRUE(manger->hasAccount());
    EXPECT_EQ(c->userId.get(), id);
    EXPECT_EQ(db->getDbHandle() != nullptr, !plain);
    EXPECT_EQ(db->lastUserId(), plain ? "" : id);
    if (plain) {
      EXPECT_EQ(is_plain_sqlite_file(path.string().c_str()), -1);  // untouched until the login
    }
  }
}

// The screens the portal gets, as plain view controllers that remember how
// the manager set them up.
struct RecordingScreens : session::PortalScreens {
  struct Screen : platform::ui::ViewController {
    std::string kind;
    session::TalkSessionSetup setup;
    std::shared_ptr<Emp> emp;
  };
  std::shared_ptr<platform::ui::ViewController> make(std::string kind) {
    auto s = std::make_shared<Screen>();
    s->kind = std::move(kind);
    return s;
  }
  std::shared_ptr<platform::ui::ViewController> userInfoScreen(const std::shared_ptr<Emp>& emp) override {
    auto s = make("UserInfoViewController");
    static_cast<Screen&>(*s).emp = emp;
    return s;
  }
  std::shared_ptr<platform::ui::ViewController> currentUserInfoScreen() override {
    return make("CurrentUserInfoViewController");
  }
  std::shared_ptr<platform::ui::ViewController> talkSession(const session::TalkSessionSetup& setup) override {
    auto s = make("talkSessionViewController");
    static_cast<Screen&>(*s).setup = setup;
    return s;
  }
  // The upload answers as the portrait helper does, on the default centre.
  void uploadPortrait(const platform::ui::Image&) override {
    platform::NotificationCenter::defaultCenter().post("com_tormi_orvix_im_setportrait", uploadAnswer);
  }
  nlohmann::json uploadAnswer = nlohmann::json::object();
  void clearStorage(bool pictures, bool files) override {
    cleared.push_back({pictures, files, platform::isMainThread()});
  }
  struct Cleared {
    bool pictures, files, onMain;
  };
  std::vector<Cleared> cleared;  // read after the completion came
};

class NetMangerPortal : public NetMangerE2E {
 protected:
  void SetUp() override {
    NetMangerE2E::SetUp();
    platform::ui::Application::shared().reset();
    screens = std::make_shared<RecordingScreens>();
    session::setPortalScreens(screens);
  }
  void TearDown() override {
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    session::setPortalScreens(nullptr);
    NetMangerE2E::TearDown();
  }
  // Logged in, with these employees stored.
  void loginWithDirectory() {
    ASSERT_TRUE(portalLogin());
    struct Row {
      int id;
      const char* code;
      const char* name;
    };
    for (const Row& r : {Row{1001, "demo", "演示用户"}, Row{1002, "alice", "张丽"}, Row{1003, "bob", "王波"},
                         Row{1004, "carol", "李芳"}}) {
      ASSERT_TRUE(OrvixDAO::getDatabase()
                      ->querySql({"insert or replace into employee(emp_id, emp_name, emp_code) values (?, ?, ?)",
                                  {r.id, r.name, r.code}})
                      .is_array());
    }
  }
  struct Answer {
    int code = 99;
    std::shared_ptr<RecordingScreens::Screen> screen;
  };
  std::function<void(int, NetManger::Screen)> into(Answer& a) {
    return [&a](int code, NetManger::Screen s) {
      a.code = code;
      a.screen = std::dynamic_pointer_cast<RecordingScreens::Screen>(s);
    };
  }
  Answer open(const std::vector<std::string>& codes, const std::string& title = "") {
    Answer a;
    manger->createAndOpenConvWithEmpCodesAndConvTitleAndCompletionHandler(codes, title, into(a));
    pumpUntil([&] { return a.code != 99; }, 10s);
    return a;
  }
  std::shared_ptr<RecordingScreens> screens;
};

TEST_F(NetMangerPortal, StatusAndPortraitBlocksGetTheirNotificationsAnswers) {
  std::vector<std::optional<nlohmann::json>> statuses;
  // Nobody known: the empty answer comes at once and carries no list.
  EXPECT_EQ(manger->getOnlineStatusCompletionHandler({"nobody"}, [&](const auto& s) { statuses.push_back(s); }), -1);
  const nlohmann::json list = nlohmann::json::array({{{"userID", "alice"}, {"status", 2}}});
  session::postNotification("com_tormi_orvix_im_status", {{"OnlineStatus", list}});
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_FALSE(statuses[0].has_value());
  EXPECT_EQ(statuses[1], list);

  std::vector<std::string> paths;
  manger->getPortraitPathCompletionHandler("nobody", [&](const std::string& p) { paths.push_back(p); });
  ASSERT_TRUE(pumpUntil([&] { return paths.size() == 1; }));
  EXPECT_EQ(paths[0], "");  // the download failed
  UserDefaults::setUserLogoPath(std::string("/kept.png"));
  struct PortraitCase {
    std::string posted;
    std::string stored;  // the portrait path kept afterwards
  };
  for (const PortraitCase& k : {PortraitCase{"", "/kept.png"}, PortraitCase{"/home/u/logo.png", "/home/u/logo.png"}}) {
    session::postNotification("com_tormi_orvix_im_getportrait", {{"logo_path", k.posted}});
    EXPECT_EQ(paths.back(), k.posted);
    EXPECT_EQ(UserDefaults::getUserLogoPath(), k.stored);
  }

  struct SetCase {
    nlohmann::json object;
    int code;
    std::string text;
  };
  const platform::ui::Image image(4, 4);
  for (const SetCase& k : {SetCase{{{"new_logo_path", "/home/u/new.png"}}, 0, "/home/u/new.png"},
                           SetCase{{{"update_logo_error_msg", "too large"}}, -1, "too large"}}) {
    screens->uploadAnswer = k.object;
    std::optional<std::pair<int, std::string>> got;
    manger->setPortraitCompletionHandler(image, [&](int code, const std::string& t) { got.emplace(code, t); });
    ASSERT_TRUE(got.has_value()) << k.object;
    EXPECT_EQ(*got, std::make_pair(k.code, k.text));
  }
  // Without an uploader the portal hears of the failure.
  session::setPortalScreens(nullptr);
  std::optional<int> code;
  manger->setPortraitCompletionHandler(image, [&](int c, const std::string&) { code = c; });
  EXPECT_EQ(code, -1);
}

TEST_F(NetMangerPortal, ChatsForThePortalOpenSingleChatsAndExistingOrNewGroups) {
  EXPECT_EQ(open({"alice"}).code, -3);  // not logged in
  loginWithDirectory();
  auto db = OrvixDAO::getDatabase();
  for (const std::vector<std::string>& codes :
       {std::vector<std::string>{}, {"demo"}, {"nobody"}, {"demo", "nobody"}}) {
    EXPECT_EQ(open(codes).code, -4) << codes.size();
  }

  // One other employee: the single chat whose id is that employee's id.
  Answer single = open({"alice", "demo"});
  ASSERT_EQ(single.code, 0);
  ASSERT_TRUE(single.screen);
  EXPECT_EQ(single.screen->kind, "talkSessionViewController");
  EXPECT_EQ(single.screen->setup.convId, "1002");
  EXPECT_EQ(single.screen->setup.talkType, 0);
  EXPECT_EQ(single.screen->setup.titleStr, db->getEmpInfo("1002")->emp_name());
  EXPECT_EQ(single.screen->setup.convEmps.size(), 2u);
  EXPECT_EQ(im().requests().count(47), 0u);

  // A group of these members that exists only on this device is created
  // anew on the server; the answer opens it, stored and marked created.
  screens->createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
      1, "local-only", "local", "1", {db->getEmpInfo("1001"), db->getEmpInfo("1002"), db->getEmpInfo("1004")}, 0);
  ASSERT_FALSE(db->isGroupCreate("local-only"));
  Answer group = open({"alice", "carol"}, "Project");
  ASSERT_EQ(group.code, 0);
  auto created = im().requests().waitFor(47, 1s);
  ASSERT_TRUE(created);
  const std::string groupId = group.screen->setup.convId;
  EXPECT_NE(groupId, "local-only");
  EXPECT_EQ(created->fields.value("groupId", ""), groupId);
  EXPECT_EQ(group.screen->setup.talkType, 1);
  EXPECT_EQ(group.screen->setup.titleStr, "Project");
  EXPECT_EQ(group.screen->setup.last_msg_id, 0);
  EXPECT_TRUE(db->isGroupCreate(groupId));
  EXPECT_EQ(UserDefaults::getUserAccount().value_or(""), "demo");

  // The same members again: the group the server knows opens at once.
  Answer again = open({"carol", "alice"});
  ASSERT_EQ(again.code, 0);
  EXPECT_EQ(again.screen->setup.convId, groupId);
  EXPECT_EQ(im().requests().count(47), 1u);
}

TEST_F(NetMangerPortal, GroupCreationAnswersGiveTheirCodes) {
  loginWithDirectory();
  im().silence(47);
  struct Case {
    int cmdId;  // 0: no answer until the request's deadline
    int code;
  };
  for (const Case& k : {Case{7, -1}, Case{8, -2}, Case{0, -2}, Case{13, 99}}) {
    SCOPED_TRACE(k.cmdId);
    Answer a;
    manger->createAndOpenConvWithEmpCodesAndConvTitleAndCompletionHandler({"alice", "bob", "carol"}, "", into(a));
    EXPECT_EQ(a.code, 99);  // waits for the server
    if (k.cmdId != 0) session::postImNotification("CONVERSATION_NOTIFICATION", k.cmdId);
    if (k.cmdId == 0) pumpUntil([&] { return a.code != 99; }, 20s, 500ms);
    else pumpUntil([&] { return a.code != 99; }, 200ms);  // well inside the deadline
    EXPECT_EQ(a.code, k.code);
    c->stopTimeoutTimer(session::RequestKind::CreateGroup);
  }
  // An answer to another screen's group is not the portal's.
  Answer a;
  manger->createAndOpenConvWithEmpCodesAndConvTitleAndCompletionHandler({"alice", "bob", "carol"}, "", into(a));
  session::postImNotification("CONVERSATION_NOTIFICATION", 6, {{"CONV_ID", "someone-elses"}});
  EXPECT_EQ(a.code, 99);
}

TEST_F(NetMangerPortal, ProfileCardsForThePortal) {
  loginWithDirectory();
  struct Case {
    std::string code;
    int result;
    std::string kind;
  };
  for (const Case& k : {Case{"", -1, ""}, Case{"nobody", -1, ""}, Case{"demo", 0, "CurrentUserInfoViewController"},
                        Case{"bob", 0, "UserInfoViewController"}}) {
    Answer a;
    manger->viewUserInfoWithEmpCodeAndCompletionHandler(k.code, into(a));
    EXPECT_EQ(a.code, k.result) << k.code;
    EXPECT_EQ(a.screen ? a.screen->kind : "", k.kind) << k.code;
  }
  Answer bob;
  manger->viewUserInfoWithEmpCodeAndCompletionHandler("bob", into(bob));
  ASSERT_TRUE(bob.screen && bob.screen->emp);
  EXPECT_EQ(bob.screen->emp->emp_id(), 1003);
}

TEST_F(NetMangerPortal, DirectoryReloadIsAskedAndAcknowledgedOnlyOnANormalConnection) {
  constexpr int32_t kStamp = 1700000000;
  // Offline: no prompt, no acknowledgement, and the mark is forgotten so
  // that the push counts again after the next login.
  ASSERT_TRUE(UserDefaults::saveCleanOrgTimestamp(kStamp));
  session::postNotification("CLEAN_ORG_NOTIFICATION", {{"clean_org_timestamp", kStamp}});
  EXPECT_EQ(platform::ui::ModalPanel::frontPanel(), nullptr);
  EXPECT_TRUE(UserDefaults::saveCleanOrgTimestamp(kStamp));

  loginWithDirectory();
  // Online but still receiving: the same.
  c->setConnStatus(3);
  session::postNotification("CLEAN_ORG_NOTIFICATION", {{"clean_org_timestamp", kStamp}});
  EXPECT_EQ(platform::ui::ModalPanel::frontPanel(), nullptr);
  EXPECT_TRUE(UserDefaults::saveCleanOrgTimestamp(kStamp));
  c->setConnStatus(4);

  // The server's push on a normal connection: the prompt and the answer.
  imserver::ByteWriter w;
  w.u32(1001).u32(kStamp + 1).u32(0);
  ASSERT_TRUE(im().pushPacket(192, w.take()));
  ASSERT_TRUE(pumpUntil([] { return platform::ui::ModalPanel::frontPanel() != nullptr; }));
  auto alert = platform::ui::ModalPanel::frontPanel();
  EXPECT_EQ(alert->tag, 101);
  auto ack = im().requests().waitFor(193, 3s);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->fields.value("timestamp", 0u), static_cast<uint32_t>(kStamp + 1));
  EXPECT_EQ(ack->fields.value("type", 0), 2);
  // "Later" keeps the directory; "confirm" reloads it from scratch.
  ASSERT_TRUE(alert->tapButtonAtIndex(0));
  EXPECT_GE(OrvixDAO::getDatabase()->getEmpIdByUserAccount("carol"), 0);
  manger->showCleanOrgAlert({{"clean_org_timestamp", kStamp + 2}});
  ASSERT_TRUE(im().requests().waitFor(193, 3s, 2));
  ASSERT_TRUE(platform::ui::ModalPanel::frontPanel());
  ASSERT_TRUE(platform::ui::ModalPanel::frontPanel()->tapButtonAtIndex(1));
  EXPECT_EQ(OrvixDAO::getDatabase()->getEmpIdByUserAccount("carol"), -1);
  EXPECT_GE(OrvixDAO::getDatabase()->getEmpIdByUserAccount("demo"), 0);
}

TEST_F(NetMangerPortal, ClearingTheReceivedFilesRunsOffTheMainThreadAndAnswersOnIt) {
  std::vector<bool> answeredOnMain;
  manger->cleanIMBufferCompletionHandler(true, false, [&] { answeredOnMain.push_back(platform::isMainThread()); });
  manger->cleanIMBufferCompletionHandler(false, true, nullptr);
  manger->cleanIMBufferCompletionHandler(true, true, [&] { answeredOnMain.push_back(platform::isMainThread()); });
  ASSERT_TRUE(pumpUntil([&] { return answeredOnMain.size() == 2; }));
  EXPECT_EQ(answeredOnMain, (std::vector<bool>{true, true}));
  ASSERT_EQ(screens->cleared.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const bool pictures[] = {true, false, true}, files[] = {false, true, true};
    EXPECT_EQ(screens->cleared[i].pictures, pictures[i]) << i;
    EXPECT_EQ(screens->cleared[i].files, files[i]) << i;
    EXPECT_FALSE(screens->cleared[i].onMain) << i;
  }
}

// The stored totals are 64-bit byte counts: past 2 GiB the cache page
// still reads the whole count.
TEST_F(NetMangerPortal, TheBufferSizesAreWholeByteCounts) {
  const auto pictures = UserDefaults::getPicStorage();
  const auto files = UserDefaults::getFileStorage();
  UserDefaults::setPicStorage(int64_t{3} << 30);  // 3 GiB
  UserDefaults::setFileStorage(int64_t{5} << 30);  // 5 GiB
  EXPECT_EQ(manger->getIMBufferSize(1), "3221225472");
  EXPECT_EQ(manger->getIMBufferSize(2), "5368709120");
  EXPECT_EQ(manger->getIMBufferSize(3), "8589934592");
  UserDefaults::setPicStorage(pictures);
  UserDefaults::setFileStorage(files);
}

TEST_F(NetMangerPortal, AForcedUpgradeStopsTheLoginAndOffersOnlyTheUpgradeOnce) {
  const auto upgrade = imserver::AccessStep::answer(
      imserver::AccessReply::update(1, "9.0", "http://update.example/app", "127.0.0.1", im().port()));
  for (int attempt = 1; attempt <= 2; ++attempt) {
    servers.access().enqueue(upgrade);
    c->waitForConnectAttempt();
    manger->imLoginWithNameAndPasswordCompletionHandler("demo", "demo-secret", nullptr);
    ASSERT_TRUE(pumpUntil([&] { return countNamed("NO_CONNECT_NOTIFICATION") == static_cast<size_t>(attempt); }));
    ASSERT_TRUE(pumpUntil([&] { return manger->isVersionAlertShown(); }));
  }
  EXPECT_EQ(platform::ui::ModalPanel::visiblePanels().size(), 1u);
  auto alert = platform::ui::ModalPanel::frontPanel();
  EXPECT_EQ(alert->tag, 1);
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"马上更新"});
  EXPECT_EQ(alert->message, StringUtil::getAppName() + StringUtil::getLocalizableString("has_new_version"));
  EXPECT_EQ(im().requests().count(21), 0u);
  ASSERT_TRUE(alert->tapButtonAtIndex(0));
  EXPECT_EQ(platform::ui::Application::shared().openedURLs(), std::vector<std::string>{"http://update.example/app"});
  EXPECT_FALSE(manger->isVersionAlertShown());
}

}  // namespace
}  // namespace sessiontest
