// The command-line IM session against the test server, run as the user
// runs it: the executable, a password file, the server's key.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/bundle.h"
#include "platform/paths.h"
#include "store/conv/orvix_dao.h"

#include "imserver/server_pair.h"
#include "run_tormi.h"
#include "support/bounded_wait.h"
#include "support/test_support.h"

namespace {

using apptest::runTormi;
using testsupport::TempDir;

// Runs the client's one-shot login against servers living in the test process and judges it from
// three sides: exit status and console text, the requests and acknowledgements the servers
// recorded, and, after a kill, the database in the home folder. SetUp comes first because args()
// names the key file it writes and the port of the servers it starts. Most tests queue messages or
// pick a bad login, then let runTormi see the client through to its end. The kill test spawns the
// client itself, since it needs the process id.
class ImOnceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(servers.start());
    servers.im().setCheckPasswords(true);
    ASSERT_TRUE(servers.im().writePublicKeyFile(dir / "server.key"));
  }
  // The home folder's name joins account and password, so "demo" with "wrong" and "demo" with
  // "demo" get separate homes. The password file is one path that each call overwrites, so run a
  // command line before building the next.
  std::string args(const std::string& account, const std::string& password, uint16_t port) {
    testsupport::writeFile(dir / "pw", password + "\n");
    return "--home " + (dir / ("home-" + account + password)).string() + " --once --access 127.0.0.1:" +
           std::to_string(port) + " --account " + account + " --password-file " + (dir / "pw").string() +
           " --server-key " + (dir / "server.key").string();
  }

  // Declared before the servers, so it is destroyed after them.
  TempDir dir;
  imserver::ServerPair servers;
};

TEST_F(ImOnceTest, AGoodLoginStoresWhatWaitsLogsOutAndExitsZero) {
  servers.im().offline().queueText(1001, 1002, "waiting for you", 1700000100);
  auto r = runTormi(args("demo", "demo", servers.access().port()));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("tormi: logged in as demo (user 1001)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("tormi: logged out"), std::string::npos) << r.output;
  // The stored offline message counts as received.
  EXPECT_NE(r.output.find("tormi: 1 message received (1 offline)"), std::string::npos) << r.output;
  // The IM server it really went to, not the settings' default.
  EXPECT_NE(r.output.find("tormi: connected to the IM server 127.0.0.1:" + std::to_string(servers.im().port())),
            std::string::npos)
      << r.output;
  // The main job without --once prints a line starting like this; the one-shot run must not.
  EXPECT_EQ(r.output.find("tormi: IM "), std::string::npos) << r.output;
  // One logout.
  EXPECT_EQ(servers.im().requests().count(23), 1u);
  // Neither the password nor the message text shows on the console.
  EXPECT_EQ(r.output.find("waiting for you"), std::string::npos) << r.output;
}

TEST_F(ImOnceTest, EveryOfflineMessageIsAcknowledgedBeforeTheLogoutAndTheReportSaysSo) {
  constexpr uint32_t kCount = 200;
  for (uint32_t i = 0; i < kCount; ++i) servers.im().offline().queueText(1001, 1002, "m" + std::to_string(i), 1700000000 + i);
  auto r = runTormi(args("demo", "demo", servers.access().port()));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("tormi: 200 messages received (200 offline)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("tormi: 200 offline messages, 200 acknowledged"), std::string::npos) << r.output;
  // The client's own figures are checked against the server's side.
  EXPECT_EQ(servers.im().offline().pending(1001), 0u);
  EXPECT_EQ(servers.im().receiveAcks().size(), kCount);
  const auto log = servers.im().requests().all();
  size_t lastAck = 0, logout = 0;
  // Keeps the last position of each command. Both start at 0, so a log without a logout fails the
  // comparison below.
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].command == 64) lastAck = i;
    if (log[i].command == 23) logout = i;
  }
  EXPECT_GT(logout, lastAck);
  EXPECT_EQ(servers.im().requests().count(23), 1u);
}

// The rule tested is store first, acknowledge second: at any kill, each acknowledged message must
// already be in the database. The reverse, stored but not yet acknowledged, is allowed.
TEST_F(ImOnceTest, AKillDuringTheOfflinePhaseLeavesASoundDatabaseWithEveryAcknowledgedMessage) {
  for (uint32_t i = 0; i < 300; ++i) servers.im().offline().queueText(1001, 1002, "k" + std::to_string(i), 1700000000 + i);
  testsupport::writeFile(dir / "pw", "demo\n");
  const std::string home = (dir / "home-killed").string();
  const std::string exe = TORMI_EXECUTABLE;
  const std::string port = "127.0.0.1:" + std::to_string(servers.access().port());
  const std::string pw = (dir / "pw").string(), key = (dir / "server.key").string();
  std::vector<std::string> argv = {exe, "--home", home, "--once", "--access", port, "--account", "demo",
                                   "--password-file", pw, "--server-key", key};
  // Moments from the count request on, across the storing and the
  // acknowledgements; fixed, so every run kills at the same ones.
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> moment(0, 2500);
  platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
  // Points this process at the client's home, so that the DAO below opens the file the client
  // wrote.
  platform::Paths::setHomeFolder(home);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // The server's log grows over the rounds, so the count is taken before the spawn and the wait
    // looks for a change from it.
    const size_t counts = servers.im().requests().count(85);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // When the limit passes without a count request, the round still goes on to kill and check, so
    // the test cannot hang here.
    while (servers.im().requests().count(85) == counts && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
    kill(pid, SIGKILL);
    int status = 0;
    // Reaped before the database is opened, so the client can no longer be writing to it.
    ASSERT_TRUE(testsupport::waitForChild(pid, &status)) << "the killed client was not reaped";

    // What a restart finds: the file opened afresh, whatever user's
    // database an earlier test of this process left open.
    auto db = OrvixDAO::getDatabase();
    db->closeSqliteDatabase();
    db->setLastUserId("");
    db->initDatabase("1001");
    ASSERT_NE(db->getDbHandle(), nullptr);
    auto check = db->querySql({"pragma integrity_check", {}});
    // SQLite answers a sound file with the single row "ok" and a damaged one with descriptions of
    // the problems.
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].begin().value(), "ok");
    std::set<std::string> stored;
    for (const auto& r : db->querySql({"select origin_msg_id from conv_records", {}})) {
      // A text's records carry the message id and "|" with the part.
      const std::string origin = r.value("origin_msg_id", "");
      // "123|0" gives "123"; an id without "|" is kept whole, as find then returns npos. The set
      // folds a message's several parts into one entry.
      stored.insert(origin.substr(0, origin.find('|')));
    }
    size_t missing = 0;
    // The acknowledgements add up over the rounds, so each round also checks that the messages of
    // earlier ones are still there.
    for (const auto& [msgId, netId] : servers.im().receiveAcks()) missing += stored.count(std::to_string(msgId)) ? 0 : 1;
    EXPECT_EQ(missing, 0u) << stored.size() << " stored, " << servers.im().receiveAcks().size() << " acknowledged";
    // Closed before the next round, so the next client does not share the file with this process.
    db->closeSqliteDatabase();
    db->setLastUserId("");
  }
}

TEST_F(ImOnceTest, ARefusedOrUnreachableLoginExitsNonZeroWithOneLine) {
  struct Case {
    std::string account, password;
    bool reachable;
    int status;
    const char* line;
  };
  // A port bound but never listened on refuses connections, and stays
  // ours, so no other test's server can take it meanwhile.
  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, so the system picks a free one, which getsockname then reads
  // back.
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t length = sizeof addr;
  ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&addr), &length), 0);
  const uint16_t closed = ntohs(addr.sin_port);
  // The first case reaches the server with a wrong password; the second has the right one, so only
  // the closed port can fail it.
  for (const Case& k : {Case{"demo", "wrong", true, 3, "tormi: the IM server refused the login of demo"},
                        Case{"demo", "demo", false, 4, "tormi: cannot reach the IM server at 127.0.0.1:"}}) {
    SCOPED_TRACE(k.line);
    auto r = runTormi(args(k.account, k.password, k.reachable ? servers.access().port() : closed));
    EXPECT_EQ(r.status, k.status) << r.output;
    EXPECT_NE(r.output.find(k.line), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("logged in"), std::string::npos) << r.output;
  }
  // Held until both cases have run, since closing it gives the port up.
  close(holder);
}

}  // namespace
