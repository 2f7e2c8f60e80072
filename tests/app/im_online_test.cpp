// The application's main job (no --once, no --console) against the test IM
// server, run as the user runs it: the executable with an account, a
// password file and the server's key, stopped with Ctrl-C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "imserver/message_codec.h"
#include "imserver/server_pair.h"
#include "support/bounded_wait.h"
#include "support/test_support.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::TempDir;

constexpr uint32_t kMe = 1001;
constexpr uint32_t kSender = 1002;

class ImOnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(servers.start());
    servers.im().setCheckPasswords(true);
    ASSERT_TRUE(servers.im().writePublicKeyFile(dir / "server.key"));
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      int status = 0;
      testsupport::waitForChild(pid, &status);
    }
  }

  // Starts the application; its output goes to a file the test reads.
  void start(const std::string& password, bool withAccount = true) {
    testsupport::writeFile(dir / "pw", password + "\n");
    std::vector<std::string> args = {TORMI_EXECUTABLE, "--home", (dir / "home").string(), "--access",
                                     "127.0.0.1:" + std::to_string(servers.access().port()), "--server-key",
                                     (dir / "server.key").string()};
    if (withAccount) {
      for (const char* a : {"--account", "demo", "--password-file"}) args.emplace_back(a);
      args.push_back((dir / "pw").string());
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  std::filesystem::path out() const { return dir / "tormi.out"; }
  std::string output() const {
    std::ifstream in(out());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  size_t seen(const std::string& what) const {
    const std::string text = output();
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  bool waitForOutput(const std::string& what, size_t times = 1, std::chrono::milliseconds limit = 20s) {
    const auto until = Clock::now() + limit;
    while (seen(what) < times) {
      if (Clock::now() >= until) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  // Ctrl-C, then the exit status (-1 when it did not end in time).
  int interrupt() {
    kill(pid, SIGINT);
    int status = 0;
    const bool ended = testsupport::waitForChild(pid, &status);
    pid = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int exitStatus() {
    int status = 0;
    const bool ended = testsupport::waitForChild(pid, &status);
    pid = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A live text from a demo person; true once its receive acknowledgement
  // came back.
  bool deliver(uint64_t msgId) {
    imserver::MsgNotice n;
    n.senderId = kSender;
    n.receiverId = kMe;
    n.msgId = msgId;
    n.time = 1800000000;
    n.content = imserver::textContent("live " + std::to_string(msgId));
    if (servers.im().pushMessageTo(kMe, n) == 0) return false;
    return testsupport::spinUntil(
        [&] {
          for (const auto& ack : servers.im().receiveAcks()) {
            if (ack.first == msgId) return true;
          }
          std::this_thread::sleep_for(5ms);
          return false;
        },
        10s);
  }

  TempDir dir;
  imserver::ServerPair servers;
  pid_t pid = -1;
};

TEST_F(ImOnlineTest, StaysOnlineStoresAndAcknowledgesWhatArrivesAndLogsOutOnceAtCtrlC) {
  start("demo");
  ASSERT_TRUE(waitForOutput("tormi: logged in as demo (user 1001) on the IM server 127.0.0.1:" +
                            std::to_string(servers.im().port())))
      << output();
  // The server it was handed, not the settings' default.
  EXPECT_NE(output().find("tormi: IM 127.0.0.1:" + std::to_string(servers.access().port())), std::string::npos)
      << output();
  ASSERT_TRUE(waitForOutput("offline messages stored")) << output();
  // Online beyond the offline phase: a message that comes later is stored
  // and acknowledged.
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(deliver(9400000000001ULL)) << output();
  EXPECT_EQ(servers.im().requests().count(23), 0u);
  EXPECT_EQ(interrupt(), 0) << output();
  EXPECT_EQ(servers.im().requests().count(23), 1u);
  EXPECT_NE(output().find("tormi: logged out"), std::string::npos) << output();
  EXPECT_NE(output().find("since the login"), std::string::npos) << output();
  // The message's text stays out of the report.
  EXPECT_EQ(output().find("live 9400000000001"), std::string::npos) << output();
}

// The server breaks the link each way it can be lost at once; the session
// manager's automatic connection brings it back in about 5 s, and what
// arrives then is stored and acknowledged.
TEST_F(ImOnlineTest, ComesBackByItselfAfterTheServerResetsOrClosesTheLink) {
  start("demo");
  ASSERT_TRUE(waitForOutput("offline messages stored")) << output();
  uint64_t id = 9400000000100ULL;
  const std::vector<std::pair<const char*, std::function<void()>>> breaks = {
      {"reset", [&] { servers.im().resetNewest(); }},
      {"close", [&] { servers.im().disconnect(); }},
  };
  size_t round = 0;
  for (const auto& [name, breakLink] : breaks) {
    SCOPED_TRACE(name);
    ++round;
    const uint64_t logins = servers.im().requests().count(21);
    breakLink();
    ASSERT_TRUE(waitForOutput("tormi: the link to the IM server was lost", round)) << output();
    ASSERT_TRUE(waitForOutput("tormi: the link is back after", round, 20s)) << output();
    EXPECT_EQ(servers.im().requests().count(21), logins + 1) << "one login a break";
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(deliver(id++)) << output();
  }
  EXPECT_EQ(interrupt(), 0) << output();
  EXPECT_EQ(servers.im().requests().count(23), 1u);
}

TEST_F(ImOnlineTest, ARefusedFirstLoginEndsTheRunWithItsReason) {
  start("not the password");
  EXPECT_EQ(exitStatus(), 3) << output();
  EXPECT_NE(output().find("tormi: the IM server refused the login of demo"), std::string::npos) << output();
}

TEST_F(ImOnlineTest, ASessionPushedOffEndsTheRunWithoutReconnecting) {
  start("demo");
  ASSERT_TRUE(waitForOutput("offline messages stored")) << output();
  ASSERT_TRUE(servers.im().pushKick(kMe));
  EXPECT_EQ(exitStatus(), 7) << output();
  EXPECT_NE(output().find("the account logged in elsewhere"), std::string::npos) << output();
  EXPECT_EQ(output().find("reconnects by itself"), std::string::npos) << output();
  EXPECT_EQ(servers.im().requests().count(21), 1u);
}

TEST_F(ImOnlineTest, WithoutAnAccountItSaysSoAndSendsNothing) {
  start("", /*withAccount=*/false);
  ASSERT_TRUE(waitForOutput("tormi: no account given")) << output();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(interrupt(), 0) << output();
  EXPECT_EQ(servers.im().connectionCount(), 0u);
  EXPECT_EQ(servers.access().requests().size(), 0u);
}

// A re-login the server refuses: another result is tried again in 5 s, as
// the chats tab does; a wrong password (changed while the link was away)
// ends the run, since the session manager will not try again.
TEST_F(ImOnlineTest, ARefusedReLoginIsTriedAgainUnlessThePasswordIsWrong) {
  start("demo");
  ASSERT_TRUE(waitForOutput("offline messages stored")) << output();
  imserver::LoginReply busy;
  busy.result = 2;
  servers.im().setLoginReply(busy);
  servers.im().disconnect();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        std::this_thread::sleep_for(20ms);
        return servers.im().requests().count(21) >= 2;
      },
      20s));
  servers.im().setLoginReply({});
  ASSERT_TRUE(waitForOutput("tormi: the link is back after", 1, 20s)) << output();
  imserver::LoginReply wrong;
  wrong.result = 3;
  servers.im().setLoginReply(wrong);
  servers.im().disconnect();
  EXPECT_EQ(exitStatus(), 3) << output();
  EXPECT_NE(output().find("tormi: the IM server refused the login of demo"), std::string::npos) << output();
}

}  // namespace
