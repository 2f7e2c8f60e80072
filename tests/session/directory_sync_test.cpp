// The directory step against the test IM server and its file service: pages,
// zipped files, the first login's directory database, a second sync that
// changes, adds and deletes rows, the in-memory directory, and the bounds
// of a stalled step.
#include "session_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>

#include "imserver/commands.h"
#include "platform/debug_log.h"
#include "platform/deployment_settings.h"
#include "imserver/directory_sync.h"
#include "session/directory/directory_memory.h"
#include "session/directory/directory_tunables.h"
#include "session/directory/org_conn.h"
#include "session/command_registry.h"
#include "session/login_chain.h"
#include "store/conv/orvix_dao.h"
#include "store/side/robot_dao.h"

namespace sessiontest {
namespace {

// The tests find the user's row, with its stored stamps, and the user's folder by this id.
constexpr const char* kMyUserId = "1001";

// Adds to the session fixture the means to follow the directory from end to end.
// expectStoreMatches compares the database with the server's rows, and expectMemoryMatchesStore
// compares the loaded directory with the database, so calling both covers the whole way. Tests
// that log in more than once use dropLink in between.
class DirectorySync : public SessionE2E {
 protected:
  // The tests start each connection themselves through login(), so autoConnect is off. The hooks
  // are shared by the process and must be in place before the first login runs the chain.
  void SetUp() override {
    SessionE2E::SetUp();
    manager->autoConnect = false;
    session::setLoginChainHooks(std::make_shared<QuietChain>());
  }
  // The session is torn down first, while the quiet hooks are still installed. Clearing them
  // afterwards keeps them from reaching the tests that run later.
  void TearDown() override {
    SessionE2E::TearDown();
    session::setLoginChainHooks(nullptr);
  }
  struct QuietChain : session::LoginChainHooks {
    void downloadOwnAvatar() override {}
  };

  std::shared_ptr<OrvixDAO> db() { return OrvixDAO::getDatabase(); }
  // Runs the text as it stands, with no bound values. One test also uses it for delete statements.
  nlohmann::json query(const std::string& sql) { return db()->querySql(SqlStatement{sql, {}}); }
  size_t rows(const std::string& table) { return query("select * from " + table).size(); }
  // Gives 0 for a missing user row or column as well as for a stored zero, so a test that expects
  // 0 means "no stamp". The column may hold a number or text: both 1234 and "1234" give 1234.
  int64_t storedStamp(const char* column) {
    auto row = OrvixUser::getDatabase()->searchUserByUserid(kMyUserId);
    if (!row || !row->contains(column)) return 0;
    const auto& v = (*row)[column];
    return v.is_number() ? v.get<int64_t>() : std::atoll(v.get<std::string>().c_str());
  }
  size_t count(uint16_t command) { return im().requests().count(command); }
  // Returned by value, so a test can keep the stamps and rows of one moment and compare them after
  // changing the server's directory.
  imserver::Directory serverDirectory() { return im().directory(); }

  // Logs in and waits for the end of the chain (the offline phase ends it);
  // long clock steps carry the step deadlines.
  bool login(platform::Clock::Duration step = 100ms) {
    if (!c->startConnectAttempt(false)) return false;
    // State 4 is reached before the chain has ended. Waiting for offlineCompletionDone as well
    // lets the tests read the store as soon as this returns.
    return pumpUntil([&] { return c->connStatus() == 4 && c->offlineCompletionDone.load(); }, 30s, step);
  }
  bool dropLink() {
    im().disconnectAll();
    // Waits until both the user's status and the link's state show the loss. A login started
    // earlier could meet a session that still counts as connected.
    return pumpUntil([&] { return c->userStatus.load() == 2 && c->connStatus() == 0; }, 5s, 100ms);
  }
  bool memoryLoaded() {
    auto dir = session::connDirectory();
    // A load can end without having loaded anything, as it does while the offline messages are not
    // finished. The end of the loads is therefore not enough, and both parts must also report
    // themselves loaded.
    return pumpUntil([&] { return dir->waitForLoadsFor(100ms) && dir->employeesLoaded() && dir->deptsLoaded(); }, 5s);
  }

  // The stored directory against the server's live rows.
  void expectStoreMatches(const imserver::Directory& d) {
    // Departments are compared by number alone, so tests that add one and delete another check
    // those ids themselves.
    EXPECT_EQ(rows("department"), d.depts.size());
    std::set<std::string> links, stored;
    // A link is named by employee and department: employee 5 in department 2 becomes "5_2". An
    // employee in two departments gives two entries, and sets make the order of the rows
    // irrelevant. Names are not compared here.
    for (const auto& e : d.emps) links.insert(std::to_string(e.id) + "_" + std::to_string(e.deptId));
    for (const auto& r : query("select emp_id, dept_id from emp_dept")) {
      stored.insert(std::to_string(r["emp_id"].get<int64_t>()) + "_" + std::to_string(r["dept_id"].get<int64_t>()));
    }
    EXPECT_EQ(stored, links);
    EXPECT_EQ(storedStamp("dept_updatetime"), d.deptStamp);
    EXPECT_EQ(storedStamp("emp_dept_updatetime"), d.linkStamp);
  }
  // The in-memory directory against the store: one record per stored link
  // with an employee row, every department, lookups by link and account.
  void expectMemoryMatchesStore() {
    ASSERT_TRUE(memoryLoaded());
    auto dir = session::connDirectory();
    // The inner join leaves out links whose employee row is missing, since the memory is expected
    // to hold no record for those either.
    auto links = query("select a.emp_id, a.dept_id, b.emp_code, b.emp_name from emp_dept a join employee b "
                       "on a.emp_id = b.emp_id");
    EXPECT_EQ(dir->getAllEmpInfoArray().size(), links.size());
    EXPECT_EQ(dir->getAllDeptInfoArray().size(), rows("department"));
    auto byLink = dir->allEmpsDic();
    for (const auto& r : links) {
      const std::string key =
          std::to_string(r["emp_id"].get<int64_t>()) + "_" + std::to_string(r["dept_id"].get<int64_t>());
      // The memory's map uses the same employee_department key, so each stored link is looked up
      // directly. A missing one stops the comparison before the iterator is used.
      auto it = byLink->find(key);
      ASSERT_NE(it, byLink->end()) << key;
      EXPECT_EQ(it->second->emp_name(), r.value("emp_name", ""));
      // The own user's row is the login's brief record, without an account.
      if (r.contains("emp_code")) {
        EXPECT_NE(dir->getEmpByEmpCode(r["emp_code"].get<std::string>()), nullptr);
      }
    }
    for (const auto& r : query("select dept_id from department")) {
      // Equal counts would not show a wrong id in place of a right one, so each stored department
      // is also looked up in memory.
      EXPECT_NE(dir->getDeptInMemoryByDeptId(static_cast<int32_t>(r["dept_id"].get<int64_t>())), nullptr);
    }
  }
};

TEST_F(DirectorySync, AFewThousandEmployeesByPagesAreStoredOnceEachPartAndLoadedIntoMemory) {
  im().changeDirectory([](imserver::Directory& d) { d = imserver::generatedDirectory(3000); });
  // Small pages spread the 3,000 employees over many answers, so that a notice or a stamp wrongly
  // produced for each page would show in the counts below.
  im().setDirectoryPageRecords(40);
  servers.files().setDatabaseStatus(404);  // no directory database: pages from the start
  ASSERT_TRUE(login());

  const auto d = serverDirectory();
  expectStoreMatches(d);
  EXPECT_EQ(count(imserver::cmd::kDeptList), 1u);
  EXPECT_EQ(count(imserver::cmd::kUserDeptList), 1u);
  // More than 50 pages of 40 records is over 2,000 records, all in answer to the single request
  // counted above. Further pages come without being asked for.
  EXPECT_GT(OrgConn::getConn()->userDeptPage(), 50);
  // Announced when the user's database opens, then once per part after its
  // last page; always as an ordinary reload, not a manual refresh's end.
  const auto refreshes = seenNamed("ORG_NOTIFICATION");
  EXPECT_EQ(refreshes.size(), 3u);
  for (const auto& s : refreshes) EXPECT_EQ(s.cmdId, 28);
  expectMemoryMatchesStore();
  // An employee in two departments: one record per link, and one by account.
  auto twice = session::connDirectory()->getEmpsOfEmployee(100001);
  EXPECT_EQ(twice.size(), 2u);
}

// Over 1,000 people in the directory a search needs two characters; in the
// demo's dozen one is enough. Asked through the session's own services.
TEST_F(DirectorySync, ASearchInALargeDirectoryNeedsTwoCharacters) {
  im().changeDirectory([](imserver::Directory& d) { d = imserver::generatedDirectory(1200); });
  im().setDirectoryPageRecords(400);
  servers.files().setDatabaseStatus(404);
  ASSERT_TRUE(login());
  StringUtil::getStringType("a");  // starts the load
  // The first call's result is not looked at, because it may be given before the directory is in
  // memory. The size that decides the rule is known once the load has ended.
  session::connDirectory()->waitForLoads();
  ASSERT_GT(session::connDirectory()->allEmpArray()->size(), 1000u);
  EXPECT_EQ(StringUtil::getStringType("a"), 3);
  // The character takes three bytes in UTF-8 and is still too short, so the limit counts
  // characters and not bytes.
  EXPECT_EQ(StringUtil::getStringType("张"), 3);
  // The results seen here are 3 for a text that is too short, 0 for letters and 2 for Chinese
  // characters. The small directory's test gives the last two for a single character.
  EXPECT_EQ(StringUtil::getStringType("ab"), 0);
  EXPECT_EQ(StringUtil::getStringType("张三"), 2);
}

TEST_F(DirectorySync, ASearchInASmallDirectoryTakesOneCharacter) {
  ASSERT_TRUE(login());
  StringUtil::getStringType("a");
  session::connDirectory()->waitForLoads();
  // Makes sure that the demo directory is on the small side of the limit. If it grew past 1,000
  // people, this would fail here and not at the results below.
  ASSERT_LE(session::connDirectory()->allEmpArray()->size(), 1000u);
  EXPECT_EQ(StringUtil::getStringType("a"), 0);
  EXPECT_EQ(StringUtil::getStringType("张"), 2);
}

TEST_F(DirectorySync, TheSecondSyncAsksFromTheStoredStampsAndAppliesChangesAdditionsAndDeletions) {
  im().changeDirectory([](imserver::Directory& d) { d = imserver::generatedDirectory(300, 10); });
  servers.files().setDatabaseStatus(404);
  ASSERT_TRUE(login());
  // Keeps the stamps of the first sync. The changes below raise the server's stamps, while the
  // second login must still ask from these.
  const auto first = serverDirectory();
  ASSERT_TRUE(dropLink());

  // One change of each sort: an employee renamed, one added, one link deleted, one department
  // added and one deleted. The list entries are copied before they are edited, so putLink receives
  // the new version as a separate record.
  im().changeDirectory([](imserver::Directory& d) {
    auto changed = d.emps[5];
    changed.name = "renamed";
    imserver::putLink(d, changed);
    auto added = d.emps[6];
    added.id = 900001;
    // The code is what getEmpByEmpCode searches by, so the last check can find the added employee
    // in memory by this word.
    added.code = added.account = "newcomer";
    imserver::putLink(d, added);
    imserver::deleteLink(d, d.emps[7].id, d.emps[7].deptId);
    imserver::putDept(d, {700, "新部门", "New", 1, 1, 9, "010"});
    imserver::deleteDept(d, 105);
  });
  ASSERT_TRUE(login());

  auto deptRequests = im().requests().withCommand(imserver::cmd::kDeptList);
  auto linkRequests = im().requests().withCommand(imserver::cmd::kUserDeptList);
  ASSERT_EQ(deptRequests.size(), 2u);
  ASSERT_EQ(linkRequests.size(), 2u);
  // Asking from 0 would also end with a correct store, because everything would be fetched again.
  // Only the stamps in the requests show that the second sync was partial.
  EXPECT_EQ(deptRequests[1].fields["stamp"], first.deptStamp);
  EXPECT_EQ(linkRequests[1].fields["stamp"], first.linkStamp);

  const auto d = serverDirectory();
  expectStoreMatches(d);
  // The link comparison knows ids alone, so the new name needs a check of its own.
  EXPECT_EQ(query("select emp_name from employee where emp_id = " + std::to_string(d.emps[5].id))[0]["emp_name"],
            "renamed");
  // One department came and one went, which leaves the total as it was. These two lines tell that
  // apart from no change at all.
  EXPECT_EQ(query("select * from department where dept_id = 105").size(), 0u);
  EXPECT_EQ(query("select * from department where dept_id = 700").size(), 1u);
  expectMemoryMatchesStore();
  EXPECT_NE(session::connDirectory()->getEmpByEmpCode("newcomer"), nullptr);
}

TEST_F(DirectorySync, TheFirstLoginTakesTheDirectoryDatabaseAndALaterChangeComesAsZippedFiles) {
  im().changeDirectory([](imserver::Directory& d) { d = imserver::generatedDirectory(2000); });
  // The state's text follows the download of the database to its end.
  std::mutex tipsMutex;
  std::vector<std::string> tips;
  // The observer collects the text under a lock, because it may be called from a thread other than
  // the one that reads the list afterwards.
  const uint64_t watch = StatusMonitor::getStatusMonitor().addObserver("downloadOrgTips", [&](const std::string&) {
    std::lock_guard<std::mutex> lock(tipsMutex);
    tips.push_back(StatusMonitor::getStatusMonitor().downloadOrgTips());
  });
  const bool loggedIn = login();
  // The observer holds references to `tips` and its mutex, so it is removed before an assertion
  // can leave the test and end their lives.
  StatusMonitor::getStatusMonitor().removeObserver(watch);
  ASSERT_TRUE(loggedIn);
  {
    const std::string downloading = StringUtil::getLocalizableString("conn_download_org");
    std::lock_guard<std::mutex> lock(tipsMutex);
    EXPECT_NE(std::find(tips.begin(), tips.end(), downloading + "100%"), tips.end())
        << testing::PrintToString(tips);
  }
  // Everything came with the database: no page was asked for.
  EXPECT_EQ(count(imserver::cmd::kDeptList), 0u);
  EXPECT_EQ(count(imserver::cmd::kUserDeptList), 0u);
  expectStoreMatches(serverDirectory());
  expectMemoryMatchesStore();
  // The chain itself never asks for the sync mode.
  EXPECT_EQ(count(imserver::cmd::kOrgSyncType), 0u);

  // A refresh of one's own asks for it, and the server offers files.
  im().setDirectoryFileMode(true, true);
  im().changeDirectory([](imserver::Directory& d) {
    auto changed = d.emps[3];
    changed.name = "by file";
    imserver::putLink(d, changed);
    imserver::putDept(d, {701, "文件部门", "From file", 1, 1, 3, "020"});
  });
  // The request compares these stamps with the ones held from before, and equal stamps would send
  // nothing. Setting them to the server's new values stands for a login that announced the
  // changes.
  c->deptUpdateTime = static_cast<int32_t>(serverDirectory().deptStamp);
  c->empDeptUpdateTime = static_cast<int32_t>(serverDirectory().linkStamp);
  OrgConn::getConn()->getOrgSyncType(*c);
  ASSERT_TRUE(pumpUntil([&] { return storedStamp("emp_dept_updatetime") == serverDirectory().linkStamp; }));
  EXPECT_EQ(count(imserver::cmd::kOrgSyncType), 1u);
  // Still no request for pages since the test began, so the changed rows can have come from the
  // files alone.
  EXPECT_EQ(count(imserver::cmd::kDeptList), 0u);
  EXPECT_EQ(count(imserver::cmd::kUserDeptList), 0u);
  const auto d = serverDirectory();
  expectStoreMatches(d);
  EXPECT_EQ(query("select emp_name from employee where emp_id = " + std::to_string(d.emps[3].id))[0]["emp_name"],
            "by file");
  expectMemoryMatchesStore();
  // Nothing of the file step stays behind in the user's folder.
  for (const auto& entry : std::filesystem::directory_iterator(StringUtil::getFileDir())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.ends_with(".zip") || name.ends_with(".txt") || name.rfind(".org-", 0) == 0) << name;
  }
}

// Plants a conversation and a department before the first login, then lets the directory database
// fail in two ways. Both rows must survive, which shows that the failed download did not replace
// or empty the user's own database, and the directory must still arrive by pages.
TEST_F(DirectorySync, ABrokenDirectoryDatabaseLeavesTheStoredDirectoryAndConversationsAndPagesFollow) {
  struct Case {
    const char* name;
    std::function<void(imserver::FileService&)> fault;
  };
  const Case cases[] = {
      {"archive that does not open", [](imserver::FileService& f) { f.setArchivePassword("not the client's"); }},
      {"archive of a damaged database", [](imserver::FileService& f) { f.setDatabaseDamaged(true); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::filesystem::create_directories(std::filesystem::path(StringUtil::getHomeDir()) / kMyUserId);
    // Opens the user's database ahead of the login, in the folder made on the line above, so that
    // there is something to lose when the download fails.
    db()->initDatabase(kMyUserId);
    db()->addConversation(nlohmann::json::array({{{"conv_id", "1003"}, {"conv_type", "0"}, {"conv_title", "Bob"},
                                                  {"recv_flag", "0"}, {"create_emp_id", kMyUserId},
                                                  {"create_time", "1700000000"}}}));
    // Department 55 is planted here and not on the server. If it is still there after the login,
    // the old table was kept and the pages were added to it.
    ASSERT_TRUE(db()->addDept(nlohmann::json::array({{{"dept_id", "55"}, {"dept_name", "kept"},
                                                      {"dept_parent", "1"}, {"update_type", 1}}})));
    k.fault(servers.files());
    ASSERT_TRUE(login());

    EXPECT_EQ(query("select * from conversation where conv_id = '1003'").size(), 1u);
    EXPECT_EQ(query("select dept_name from department where dept_id = 55")[0]["dept_name"], "kept");
    // The pages brought the directory instead.
    EXPECT_EQ(count(imserver::cmd::kDeptList), 1u);
    EXPECT_EQ(count(imserver::cmd::kUserDeptList), 1u);
    EXPECT_EQ(storedStamp("emp_dept_updatetime"), serverDirectory().linkStamp);
    for (const auto& entry : std::filesystem::directory_iterator(StringUtil::getFileDir())) {
      EXPECT_NE(entry.path().filename().string().rfind(".org-", 0), 0u) << entry.path();
    }
    // The next case starts again from a user without stamps.
    ASSERT_TRUE(dropLink());
    // Both faults are taken back whichever one the case set, so the next case starts from a file
    // service that works.
    servers.files().setArchivePassword(platform::DeploymentSettings::current().archivePassword);
    servers.files().setDatabaseDamaged(false);
    // With these three stamps at zero the user looks like one who has not synced before, and the
    // next login tries the directory database again.
    for (const char* column : {"dept_updatetime", "emp_dept_updatetime", "cur_user_info_updatetime"}) {
      OrvixUser::getDatabase()->saveUpdateTimeWithKeyAndValue(column, 0);
    }
    // The counts expected above are for one login, so the requests of this case must not be
    // carried into the next.
    im().requests().clear();
  }
}

// Silences one of the two lists and checks that the login still ends, with the other list stored.
// The stalled part's stamp stays at zero, which is what makes the next login ask for it again.
TEST_F(DirectorySync, AStalledStepMovesTheChainOnAfterItsDeadlineAndKeepsItsStamp) {
  struct Case {
    const char* name;
    uint16_t silenced;
    bool deptsStored;
    bool linksStored;
  };
  // A stalled part is given up; the parts after it still come.
  for (const Case& k : {Case{"links", imserver::cmd::kUserDeptList, true, false},
                        Case{"departments", imserver::cmd::kDeptList, false, true}}) {
    SCOPED_TRACE(k.name);
    servers.files().setDatabaseStatus(404);
    im().silence(k.silenced);
    const auto started = clock->now();
    // Steps of one second carry the manual clock over the step's deadline within the real time
    // that login() allows.
    ASSERT_TRUE(login(1s));
    // With one list silenced, the chain can end no sooner than that step's deadline. A shorter
    // time would mean the step was skipped and not waited for.
    EXPECT_GE(clock->now() - started, std::chrono::seconds(session::kDirectoryStepTimeoutSeconds));
    // The chain went on: system groups, robots and the offline messages.
    EXPECT_GE(count(imserver::cmd::kOfflineCount), 1u);
    // Each stamp is turned into yes or no and compared with the case. For "links" the departments
    // have a stamp and the links have none; for "departments" it is the other way round.
    EXPECT_EQ(storedStamp("emp_dept_updatetime") > 0, k.linksStored);
    EXPECT_EQ(storedStamp("dept_updatetime") > 0, k.deptsStored);
    im().silence(k.silenced, false);
    ASSERT_TRUE(dropLink());
    // The next login catches up from the stamps it kept.
    ASSERT_TRUE(login());
    expectStoreMatches(serverDirectory());
    ASSERT_TRUE(dropLink());
    // A fresh start for the next case: nothing stored.
    OrvixUser::getDatabase()->saveUpdateTimeWithKeyAndValue("dept_updatetime", 0);
    OrvixUser::getDatabase()->saveUpdateTimeWithKeyAndValue("emp_dept_updatetime", 0);
    OrvixUser::getDatabase()->saveUpdateTimeWithKeyAndValue("cur_user_info_updatetime", 0);
    im().requests().clear();
  }
}

TEST_F(DirectorySync, AServerSilentOnTheSyncModeRequestStillLeadsToTheOfflineMessagesAtOnce) {
  servers.files().setDatabaseStatus(404);
  im().silence(imserver::cmd::kOrgSyncType);
  // A message is waiting on the server, so its row in conv_records proves that the chain got as
  // far as the offline messages.
  im().offline().queueText(1001, 1002, "waiting", 1700000100);
  // Nothing waits on the silent request: no step of the chain runs out of
  // time. (The session says so in its trace when one does; the test clock
  // moves with the machine's load, so its reading proves nothing here.)
  std::mutex traceMutex;
  std::string trace;
  platform::DebugLog::setSink([&](std::string_view line) {
    std::lock_guard<std::mutex> lock(traceMutex);
    trace += std::string(line) + "\n";
  });
  const bool loggedIn = login();
  // The sink writes to locals of this test, so it is taken out before an assertion can end the
  // test.
  platform::DebugLog::setSink({});
  ASSERT_TRUE(loggedIn);
  // The text searched for is the trace's own message that an answer did not arrive in time.
  EXPECT_EQ(trace.find("没有按时收到应答"), std::string::npos) << trace;
  EXPECT_FALSE(trace.empty()) << "the session's trace was read";
  // The login does not send this request at all, which is why a server silent on it costs no time.
  EXPECT_EQ(count(imserver::cmd::kOrgSyncType), 0u);
  EXPECT_EQ(count(imserver::cmd::kDeptList), 1u);
  EXPECT_EQ(count(imserver::cmd::kOfflineCount), 1u);
  EXPECT_EQ(query("select * from conv_records where msg_body = 'waiting'").size(), 1u);
  expectStoreMatches(serverDirectory());
}

// Four answers to the same request are tried on one login. Files lead to no request for
// departments. An offer of packets, a refusal with result 9 and no answer at all each lead to one,
// so a refresh cannot end without the new department.
TEST_F(DirectorySync, EachAnswerToTheSyncModeRequestOfARefreshLeadsToTheDirectory) {
  struct Case {
    const char* name;
    bool files;       // the server offers zipped files
    int32_t result;   // the answer's result
    bool silent;      // no answer at all
    bool byPages;     // the changed departments then come as pages
  };
  servers.files().setDatabaseStatus(404);
  ASSERT_TRUE(login());
  int round = 0;
  for (const Case& k : {Case{"files", true, 0, false, false}, Case{"packets", false, 0, false, true},
                        Case{"refused", true, 9, false, true}, Case{"silent", true, 0, true, true}}) {
    SCOPED_TRACE(k.name);
    ++round;
    im().setDirectoryFileMode(k.files, k.files);
    im().setOrgSyncTypeResult(k.result);
    im().silence(imserver::cmd::kOrgSyncType, k.silent);
    // Each round adds a department with a new id, 801 to 804. This raises the server's stamp, so
    // the round has something to fetch and a row that an earlier round cannot have stored.
    im().changeDirectory([round](imserver::Directory& d) {
      imserver::putDept(d, {static_cast<uint32_t>(800 + round), "部门" + std::to_string(round), "Dept", 1, 1, 3, "020"});
    });
    c->deptUpdateTime = static_cast<int32_t>(serverDirectory().deptStamp);
    // The counts run on through all four rounds and include the login's own request, so each round
    // looks at the difference.
    const size_t pagesBefore = count(imserver::cmd::kDeptList);
    OrgConn::getConn()->getOrgSyncType(*c);
    // In the silent round the clock moves in steps of a second, because the request's deadline has
    // to pass before the pages are asked for. The other rounds get their answer at once and need
    // no such leaps.
    ASSERT_TRUE(pumpUntil([&] { return storedStamp("dept_updatetime") == serverDirectory().deptStamp; }, 20s,
                          k.silent ? 1s : 20ms));
    EXPECT_EQ(count(imserver::cmd::kDeptList) - pagesBefore, k.byPages ? 1u : 0u);
    EXPECT_EQ(query("select * from department where dept_id = " + std::to_string(800 + round)).size(), 1u);
  }
  im().silence(imserver::cmd::kOrgSyncType, false);
}

TEST_F(DirectorySync, ASyncModeRequestWithNothingChangedGoesStraightOnToTheSystemGroups) {
  servers.files().setDatabaseStatus(404);
  ASSERT_TRUE(login());
  // Equal old and new stamps mean that the directory has no news. Both pairs are set equal, since
  // one difference would be enough to ask.
  c->oldDeptUpdateTime = c->deptUpdateTime.load();
  c->oldEmpDeptUpdateTime = c->empDeptUpdateTime.load();
  c->VgroupTime = c->oldVgroupTime.load() + 1;  // the system groups have news
  const size_t pages = count(imserver::cmd::kDeptList), groups = count(imserver::cmd::kSyncSystemGroup);
  OrgConn::getConn()->getOrgSyncType(*c);
  // The system groups' request comes after the decision on the directory. Once it has arrived, the
  // two counts below show that neither the sync mode nor the departments were asked for on the
  // way.
  EXPECT_TRUE(pumpUntil([&] { return count(imserver::cmd::kSyncSystemGroup) > groups; }));
  EXPECT_EQ(count(imserver::cmd::kOrgSyncType), 0u);
  EXPECT_EQ(count(imserver::cmd::kDeptList), pages);
}

TEST_F(DirectorySync, TheUserDatabaseAloneBringsTheServersDirectoryStampsAndLeavesNoFile) {
  servers.files().setDatabaseStatus(404);
  ASSERT_TRUE(login());
  const std::filesystem::path copy = StringUtil::getDownloadorvixUserDbPath();
  struct Case {
    const char* name;
    int status;       // the file service's scripted status (0: serves it)
    bool damaged;     // served, but not a database
    bool stampsTaken;
  };
  for (const Case& k : {Case{"refused", 404, false, false}, Case{"not a database", 0, true, false},
                        Case{"served", 0, false, true}}) {
    SCOPED_TRACE(k.name);
    servers.files().setDatabaseDamaged(k.damaged);
    // 5 and 6 are markers that differ from each other and from the server's stamps, so a stamp
    // that was kept, taken over or swapped with the other can be told apart.
    OrvixUser::getDatabase()->saveUpdateTimeWithKeyAndValue("dept_updatetime", 5);
    OrvixUser::getDatabase()->saveUpdateTimeWithKeyAndValue("emp_dept_updatetime", 6);
    c->oldDeptUpdateTime = 5;
    c->oldEmpDeptUpdateTime = 6;
    servers.files().setDatabaseStatus(k.status);
    EXPECT_EQ(OrgConn::getConn()->downloadOrgUserDb(), k.stampsTaken);
    const auto d = serverDirectory();
    // The stamp stays 5 when the file was refused or was no database, and becomes the server's
    // when it was served.
    EXPECT_EQ(storedStamp("dept_updatetime"), k.stampsTaken ? d.deptStamp : 5);
    EXPECT_EQ(storedStamp("emp_dept_updatetime"), k.stampsTaken ? d.linkStamp : 6);
    // The connection keeps its own copy of the old stamp for later comparisons, and it must follow
    // the stored one. If it stayed at 5, the next comparison would see a difference that is no
    // longer there.
    EXPECT_EQ(c->oldDeptUpdateTime.load(), k.stampsTaken ? static_cast<int32_t>(d.deptStamp) : 5);
    // The downloaded file is a means to read the stamps, so after each outcome neither it nor its
    // ".part" and ".old" companions may remain.
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_FALSE(std::filesystem::exists(copy.string() + ".part"));
    EXPECT_FALSE(std::filesystem::exists(copy.string() + ".old"));
  }
  // A copy already there is kept when the new one is no database.
  { std::ofstream(copy, std::ios::binary) << "earlier"; }
  servers.files().setDatabaseDamaged(true);
  EXPECT_FALSE(OrgConn::getConn()->downloadOrgUserDb());
  std::ifstream kept(copy, std::ios::binary);
  // The earlier file must come back with its content. That it exists would not be enough, as the
  // damaged download could have taken its place.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier");
  servers.files().setDatabaseDamaged(false);
  EXPECT_TRUE(OrvixDAO::getDatabase()->getDbHandle()) << "the user's database stays open";
}

TEST_F(DirectorySync, RankProfessionAndAreaListsAreStoredWithTheirStamps) {
  im().changeDirectory([](imserver::Directory& d) {
    // Ranks and areas get entries and new stamps while professions get neither, so one call covers
    // both lists that are fetched and a list that is passed over.
    d.attrs[imserver::cmd::kRankList] = {{1, "总监"}, {2, "经理"}};
    d.attrs[imserver::cmd::kAreaList] = {{7, "北京"}};
    d.attrStamps[imserver::cmd::kRankList] = 30;
    d.attrStamps[imserver::cmd::kAreaList] = 40;
  });
  ASSERT_TRUE(login());
  OrgConn::getConn()->getRankInfo(*c);
  // The area stamp is the one waited for, and the rank's is read straight after it. The test
  // relies on the ranks being stored before the areas.
  ASSERT_TRUE(pumpUntil([&] { return storedStamp("area_updatetime") == 40; }));
  EXPECT_EQ(storedStamp("rank_updatetime"), 30);
  // The first argument chooses the list, 1 for ranks and 3 for areas, and the second is the
  // entry's id. A missing entry becomes an empty text and fails the comparison.
  EXPECT_EQ(db()->getOrgAttrName(1, 2).value_or(""), "经理");
  EXPECT_EQ(db()->getOrgAttrName(3, 7).value_or(""), "北京");
  EXPECT_EQ(count(imserver::cmd::kProfessionList), 0u);  // its stamp was current
  // Current stamps ask for nothing.
  OrgConn::getConn()->getRankInfo(*c);
  // Nothing signals that a request was not sent, so a short wait gives a wrong one time to reach
  // the server.
  pumpUntil([] { return false; }, 200ms);
  EXPECT_EQ(count(imserver::cmd::kRankList), 1u);

  // The next login reads the stored stamps back (as a new run of the
  // program would, with nothing kept in memory): still nothing to ask for.
  ASSERT_TRUE(dropLink());
  const size_t ranksAsked = count(imserver::cmd::kRankList), areasAsked = count(imserver::cmd::kAreaList);
  // With the copies in memory cleared, the 30 and 40 expected after the login can come from the
  // stored row alone.
  c->oldRankUpdateTime = 0;
  c->oldProfUpdateTime = 0;
  c->oldAreaUpdateTime = 0;
  ASSERT_TRUE(login());
  EXPECT_EQ(c->oldRankUpdateTime.load(), 30);
  EXPECT_EQ(c->oldAreaUpdateTime.load(), 40);
  OrgConn::getConn()->getRankInfo(*c);
  pumpUntil([] { return false; }, 200ms);
  EXPECT_EQ(count(imserver::cmd::kRankList), ranksAsked);
  EXPECT_EQ(count(imserver::cmd::kAreaList), areasAsked);
}

// Feeds hand-written files straight to the two parsers, with no download involved. The
// acknowledgement set here supplies the stamps that they store, 5000 for departments and 6000 for
// links.
TEST_F(DirectorySync, DirectoryFileLinesAreReadByTheirFieldCounts) {
  servers.files().setDatabaseStatus(404);
  ASSERT_TRUE(login());
  auto org = OrgConn::getConn();
  OrgSyncTypeAck ack;
  ack.updateTimeDept = 5000;
  ack.updateTimeEmpDept = 6000;
  org->setOrgSyncTypeAck(ack);
  const auto file = home.path() / "x_dept_1.txt";
  auto write = [&](const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  };
  // Six fields: skipped; nine: the first seven count; a bad number: skipped.
  write("801|1|six|Six|1|3\n802|1|nine|Nine|1|4|010|x|y\r\nabc|1|bad|Bad|1|1|0\n");
  // Of the three lines just one is stored. 801 has six fields, and "abc" is no id. 802 has nine,
  // of which the seventh, "010", becomes the telephone number and the last two are dropped, along
  // with the carriage return after them.
  ASSERT_TRUE(org->parseAndSaveDeptData(*c, file));
  EXPECT_TRUE(query("select * from department where dept_id = 801").empty());
  EXPECT_EQ(query("select dept_tel from department where dept_id = 802")[0]["dept_tel"], "010");
  EXPECT_EQ(storedStamp("dept_updatetime"), 5000);
  // Seven fields: change kind 0; eight: the eighth is the kind (3 deletes).
  write("2|9001|acc1|Seven|S|1|4\n2|9002|acc2|Eight|E|0|5|1\n");
  ASSERT_TRUE(org->parseAndSaveEmpDeptData(*c, file));
  // The seven-field line has no change kind and is stored as kind 0, and the eight-field line
  // names kind 1. Both must leave a link.
  EXPECT_EQ(query("select * from emp_dept where emp_id in (9001, 9002)").size(), 2u);
  // The same link once more, now with kind 3. The file is overwritten and not appended to, so this
  // deletion is its one line.
  write("2|9002|acc2|Eight|E|0|5|3\n");
  ASSERT_TRUE(org->parseAndSaveEmpDeptData(*c, file));
  EXPECT_TRUE(query("select * from emp_dept where emp_id = 9002").empty());
  EXPECT_EQ(storedStamp("emp_dept_updatetime"), 6000);
  // No readable row: NO, and the stamp stays.
  write("only|three|fields\n");
  // The new stamp of 7000 differs from the stored 5000, so saving it in spite of the unreadable
  // file would be seen.
  ack.updateTimeDept = 7000;
  org->setOrgSyncTypeAck(ack);
  EXPECT_FALSE(org->parseAndSaveDeptData(*c, file));
  EXPECT_EQ(storedStamp("dept_updatetime"), 5000);
}

TEST_F(DirectorySync, TheCleanAcknowledgementEchoesTheStampWithTypeTwo) {
  ASSERT_TRUE(login());
  // The caller passes the stamp alone. The type of 2 expected below is filled in by the sending
  // function.
  session::sendCleanOrgAck(*c, 1234567);
  ASSERT_TRUE(pumpUntil([&] { return count(imserver::cmd::kCleanOrgAck) == 1; }));
  auto ack = im().requests().withCommand(imserver::cmd::kCleanOrgAck)[0].fields;
  EXPECT_EQ(ack["timestamp"], 1234567);
  EXPECT_EQ(ack["type"], 2);
}

// A page whose count is wrong must cost its own list and nothing more. It is reported once, its
// rows and stamp are left out, the other list is stored and the chain still reaches the offline
// messages.
TEST_F(DirectorySync, APageWhoseCountDoesNotMatchIsReportedStoresNothingAndTheChainGoesOn) {
  struct Case {
    const char* name;
    uint16_t answer;
    const char* stampColumn;
    const char* otherColumn;
  };
  for (const Case& k : {Case{"departments", imserver::cmd::kDeptListAck, "dept_updatetime", "emp_dept_updatetime"},
                        Case{"links", imserver::cmd::kUserDeptListAck, "emp_dept_updatetime", "dept_updatetime"}}) {
    SCOPED_TRACE(k.name);
    servers.files().setDatabaseStatus(404);
    im().setMiscountedList(k.answer);
    const size_t reported = countNamed("NO_CONNECT_NOTIFICATION");
    ASSERT_TRUE(login());
    EXPECT_EQ(countNamed("NO_CONNECT_NOTIFICATION"), reported + 1);
    // The stamp must stay at zero along with the rows. If it moved on, the next login would ask
    // from there and the lost page would not be sent again.
    EXPECT_EQ(storedStamp(k.stampColumn), 0);
    EXPECT_GT(storedStamp(k.otherColumn), 0);
    EXPECT_EQ(rows(k.answer == imserver::cmd::kDeptListAck ? "department" : "emp_dept"), 0u);
    EXPECT_GE(count(imserver::cmd::kOfflineCount), 1u);
    im().setMiscountedList(k.answer, false);
    // The dropped link is reported too: its notice arrives before the next
    // case counts the page's report.
    const size_t before_drop = countNamed("NO_CONNECT_NOTIFICATION");
    ASSERT_TRUE(dropLink());
    // The result is not checked, because this wait merely keeps the notice out of the next case's
    // count.
    pumpUntil([&] { return countNamed("NO_CONNECT_NOTIFICATION") > before_drop; }, 5s, 100ms);
    OrvixUser::getDatabase()->saveUpdateTimeWithKeyAndValue("dept_updatetime", 0);
    OrvixUser::getDatabase()->saveUpdateTimeWithKeyAndValue("emp_dept_updatetime", 0);
    OrvixUser::getDatabase()->saveUpdateTimeWithKeyAndValue("cur_user_info_updatetime", 0);
    // The first case stored the links and the second expects that table to be empty, so both
    // tables are cleared along with the stamps.
    query("delete from department");
    query("delete from emp_dept");
    im().requests().clear();
  }
}

TEST_F(DirectorySync, TheMemoryLoadsOnlyAfterTheOfflineMessagesAndOneLoadRunsAtATime) {
  servers.files().setDatabaseStatus(404);
  ASSERT_TRUE(login());
  ASSERT_TRUE(memoryLoaded());
  auto dir = session::connDirectory();
  // The login has already filled the memory. Without this reset the checks below would find the
  // earlier records.
  dir->reset();
  c->isOfflineMsgFinish = false;
  dir->getAllEmpArray();
  dir->getAllDeptId();
  // The loads end quickly here because they give up while the offline messages are unfinished.
  // That is an end without a result, so the lines below expect nothing loaded and empty lookups.
  ASSERT_TRUE(dir->waitForLoadsFor(20s)) << "the directory loads did not end";
  EXPECT_FALSE(dir->employeesLoaded());
  EXPECT_EQ(dir->getEmpByEmpCode("alice"), nullptr);
  EXPECT_TRUE(dir->getEmpsByDeptId(2).empty());

  c->isOfflineMsgFinish = true;
  // A load that gave up earlier must not block a later one: the same getters start it again once
  // the flag is set.
  dir->getAllDeptId();
  dir->getAllEmpArray();
  dir->getAllEmpArray();  // sees the load under way
  ASSERT_TRUE(memoryLoaded());
  // Alice is in two departments: one record per link, one by account.
  EXPECT_EQ(dir->getEmpsOfEmployee(1002).size(), 2u);
  ASSERT_NE(dir->getEmpByEmpCode("alice"), nullptr);
  EXPECT_EQ(dir->getEmpsByDeptId(3).size(), 3u);
  // The robot shows online on a desktop whatever its stored status.
  RobotDAO::getDatabase()->saveRobotInfo(nlohmann::json::array({{{"robot_id", 1005}, {"robot_type", 1},
                                                                 {"robot_attr", 0}, {"robot_greetings", ""}}}));
  // The robot's row was written straight to the database, and the records in memory know of it
  // after they are built anew.
  dir->reloadEmployees();
  ASSERT_TRUE(memoryLoaded());
  auto robot = dir->getEmpsOfEmployee(1005);
  ASSERT_EQ(robot.size(), 1u);
  EXPECT_TRUE(robot[0]->isRobot);
  // Employee 1005 was stored as a robot above, so the record shows status 0 and login type 3,
  // whatever the employee row says.
  EXPECT_EQ(robot[0]->emp_status(), 0);
  EXPECT_EQ(robot[0]->loginType(), 3);
}

TEST_F(DirectorySync, AManualRefreshFetchesEverythingAgainAndEndsWithItsOwnNotice) {
  servers.files().setDatabaseStatus(404);
  ASSERT_TRUE(login());
  // The login asked for the system groups as well, so the refresh is measured against this count.
  const size_t systemGroupRequests = count(imserver::cmd::kSyncSystemGroup);
  db()->refreshOrgByHand();
  ASSERT_TRUE(pumpUntil([&] {
    for (const auto& s : seenNamed("ORG_NOTIFICATION")) {
      // Ordinary reloads carry cmdId 28, and 30 marks the end of a manual refresh. State 4 is
      // required too, so the checks below do not run while the session is still on its way back.
      if (s.cmdId == 30) return c->connStatus() == 4;
    }
    return false;
  }));
  auto links = im().requests().withCommand(imserver::cmd::kUserDeptList);
  ASSERT_EQ(links.size(), 2u);
  // The first of the two requests was the login's. A stamp of 0 in the second asks for all links
  // and not for those changed since.
  EXPECT_EQ(links[1].fields["stamp"], 0);
  EXPECT_EQ(count(imserver::cmd::kSyncSystemGroup), systemGroupRequests);
  expectStoreMatches(serverDirectory());
  EXPECT_FALSE(c->isRefreshOrgByHand.load());
}

// Builds small areas byte by byte and damages one length at a time, to show that the parser
// compares each length with the bytes that are really there.
TEST(OrgAttrArea, BrokenAreasAreRefusedAndGoodOnesRead) {
  auto record = [](uint32_t id, const std::string& name, int lengthDelta = 0) {
    std::string r;
    // A record is a two-byte length, a four-byte id, four digits and the name, so 10 bytes plus
    // the name. For id 1 and "A" the length is 11, stored as 0 and 11 with the high byte first.
    // lengthDelta falsifies the length alone and leaves the bytes as they are.
    const size_t length = 10 + name.size() + static_cast<size_t>(lengthDelta);
    r += static_cast<char>(length >> 8);
    r += static_cast<char>(length & 0xff);
    for (int shift : {24, 16, 8, 0}) r += static_cast<char>((id >> shift) & 0xff);
    char digits[8];
    // The digits are a 1 followed by the name's length in bytes: "A" gives 1001, and a name of two
    // Chinese characters gives 1006.
    std::snprintf(digits, sizeof digits, "1%03zu", name.size());
    return r + digits + name;
  };
  auto area = [](const std::string& records, int usedDelta = 0) {
    char head[8];
    // The area starts with its used length as four digits, which count themselves. One record of
    // 11 bytes gives 0015, and with 100 added it gives 0115, more than the 64 bytes there are. The
    // "AB" record takes 12 bytes, so 16 less 1 gives 0015 and cuts its last byte.
    std::snprintf(head, sizeof head, "%04zu", records.size() + 4 + static_cast<size_t>(usedDelta));
    std::string a = head + records;
    // The fixed size leaves zero bytes after the used part. The parser must stop at the used
    // length and not read them as records.
    a.resize(64, '\0');
    return a;
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    size_t rows;
  };
  const Case cases[] = {
      {"two records", area(record(1, "A") + record(2, "总监")), true, 2},
      {"empty", area(""), true, 0},
      {"record longer than told", area(record(1, "A", 1)), false, 0},
      {"used length past the area", area(record(1, "A"), 100), false, 0},
      {"used length cuts a record", area(record(1, "AB"), -1), false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    nlohmann::json rows = nlohmann::json::array();
    EXPECT_EQ(OrgConn::parseOrgAttrArea(reinterpret_cast<const uint8_t*>(k.bytes.data()), k.bytes.size(), rows), k.ok);
    // The number of rows is looked at for good areas alone, so nothing is said about what a
    // refused area leaves in the array.
    if (k.ok) {
      EXPECT_EQ(rows.size(), k.rows);
    }
  }
}

// The server's company answer: the company is stored under its id with its
// name (a name cut inside a character loses that character) and its stamp
// with it; a refused answer stores nothing.
TEST_F(DirectorySync, TheCompanyAnswerStoresTheCompanyAndItsStamp) {
  ASSERT_TRUE(login());
  auto answer = [&](int32_t result, uint32_t id, const std::string& name, int32_t stamp) {
    // The answer itself carries no stamp in this test. The one to store is taken from the
    // connection, so it has to be set before the answer is handled.
    c->compUpdateTime = stamp;
    _GetCompInfoAck ack{};
    ack.result = result;
    ack.info.companyId = id;
    // Copies no more than the field holds. A name that fills it has no terminating zero, so the
    // reader must stop at the field's size.
    std::memcpy(ack.info.text18, name.data(), std::min(name.size(), sizeof ack.info.text18));
    std::vector<uint8_t> body(sizeof ack);
    std::memcpy(body.data(), &ack, sizeof ack);
    // Hands the bytes straight to the handler registered for command 34, without the server. The
    // handler has finished when this returns, so the checks can follow at once.
    ASSERT_TRUE(session::dispatchCommand(*c, 34, body.data()));
  };
  answer(0, 7, "示例公司", 1234);
  EXPECT_EQ(db()->getCompanyNameBy("7"), "示例公司");
  EXPECT_EQ(storedStamp("comp_updatetime"), 1234);

  answer(5, 8, "Refused", 4321);
  EXPECT_FALSE(db()->getCompanyNameBy("8"));
  // The refused answer came with 4321, so the earlier 1234 shows that the stamp was left alone
  // together with the company.
  EXPECT_EQ(storedStamp("comp_updatetime"), 1234);

  // 16 three-byte characters and two bytes of a seventeenth fill the field.
  std::string cut;
  for (int i = 0; i < 17; ++i) cut += "公";
  // Seventeen characters take 51 bytes, and cutting at 50 leaves the last one a byte short. What
  // is stored must end at byte 48, after the sixteenth.
  answer(0, 9, cut.substr(0, 50), 1300);
  EXPECT_EQ(db()->getCompanyNameBy("9"), cut.substr(0, 48));
}

}  // namespace
}  // namespace sessiontest
