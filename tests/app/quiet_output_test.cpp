// Standard output holds the screens and the report, never a trace line:
// the engine's and the session's traces go to a file of the home folder,
// and to standard output only when asked.
// What the run writes under the home folder is private to the user.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "imserver/server_pair.h"
#include "portal-server/portal_server.h"
#include "support/private_modes.h"
#include "support/bounded_wait.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// The status is the exit code, or -1 when the process ended by a signal, so a crash can never pass
// for a clean 0.
struct SplitRun {
  int status;
  std::string out, err;
};

// Runs the executable with standard output and standard error apart; the
// shell runs `before` first.
SplitRun runSplit(const TempDir& dir, const std::string& args, const std::string& before = "") {
  // Each call's "2>" truncates this file again, so a test that runs the executable twice reads
  // only the latest run's error text.
  const fs::path errFile = dir / "stderr.txt";
  // The pieces are joined into one shell line. `before` therefore brings its own separator, as in
  // "umask 022; ", and `args` may end in a redirection, as the console test's " < script.txt"
  // does.
  const std::string cmd =
      before + testsupport::withTimeLimit(std::string(TORMI_EXECUTABLE) + " " + args) + " 2>" + errFile.string();
  // The pipe carries standard output alone, because standard error has already been sent to the
  // file.
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // The pipe is drained before this call, since a child blocked on a full pipe would never exit.
  // pclose then waits for the end, so the error file is complete when the next line reads it.
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, testsupport::readFile(errFile)};
}

// A closing newline adds no empty last line: "a\nb\n" gives two lines, and an empty text gives
// none.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every test gets a fresh folder and its own servers. `servers` is declared after `dir`, so it is
// destroyed first, while the folder still exists.
class QuietOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(servers.start());
    ASSERT_TRUE(servers.im().writePublicKeyFile(dir / "server.key"));
    testsupport::writeFile(dir / "pw", "demo\n");
    // Queued before the executable starts, so the login finds an offline message already waiting
    // on the server.
    servers.im().offline().queueText(1001, 1002, "waiting for you", 1700000100);
  }
  // Can be called only after SetUp has started the servers and written both files, because the
  // arguments carry the live port and those two paths.
  std::string onceArgs() {
    return "--home " + home().string() + " --once --access 127.0.0.1:" + std::to_string(servers.access().port()) +
           " --account demo --password-file " + (dir / "pw").string() + " --server-key " +
           (dir / "server.key").string();
  }
  // SetUp does not create this folder, so a run starts without a home unless the test makes one
  // first.
  fs::path home() const { return dir / "home"; }

  TempDir dir;
  imserver::ServerPair servers;
};

TEST_F(QuietOutputTest, OnceWritesOnlyItsReportAndKeepsItsTracesInTheTraceLog) {
  const SplitRun r = runSplit(dir, onceArgs());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto lines = linesOf(r.out);
  // Without this an empty output would pass the loop below, which would then check nothing.
  ASSERT_FALSE(lines.empty());
  // rfind from position 0 can match only at the start of the line, which makes this a prefix test.
  for (const auto& line : lines) EXPECT_EQ(line.rfind("tormi: ", 0), 0u) << "not a report line: " << line;
  EXPECT_NE(r.out.find("tormi: logged out"), std::string::npos) << r.out;
  // One line says where the traces are; the terminal shows none of them.
  const fs::path trace = home() / "Library/Logs/trace.log";
  EXPECT_NE(r.out.find("tormi: trace lines go to " + trace.string()), std::string::npos) << r.out;
  // Both streams are searched, so traces that merely moved to standard error would fail too. The
  // same two strings must appear in the log further down, which proves that the run did produce
  // them.
  for (const std::string& stream : {r.out, r.err}) {
    EXPECT_EQ(stream.find("CMD_ENCRYPT_SEND_DATA_REQ:"), std::string::npos) << stream;
    EXPECT_EQ(stream.find("recvthread exit"), std::string::npos) << stream;
  }
  // They are all still written, where they belong.
  const std::string log = testsupport::readFile(trace);
  EXPECT_NE(log.find("CMD_ENCRYPT_SEND_DATA_REQ:"), std::string::npos);
  EXPECT_NE(log.find("recvthread exit"), std::string::npos);
  EXPECT_EQ(testsupport::modeOf(trace), 0600);
}

// The flag adds the traces to the report on standard output; the report itself must still be
// there, and standard error stays free of them.
TEST_F(QuietOutputTest, VerboseSendsTheTracesToStandardOutput) {
  const SplitRun r = runSplit(dir, onceArgs() + " --verbose");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("CMD_ENCRYPT_SEND_DATA_REQ:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("tormi: logged out"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("CMD_ENCRYPT_SEND_DATA_REQ:"), std::string::npos) << r.err;
}

TEST_F(QuietOutputTest, SettingsThatTurnTraceLinesOffLeaveNoTraceAnywhere) {
  // Starts from the real deployment settings and changes one key, so nothing but the trace switch
  // differs from a normal run.
  auto settings = nlohmann::json::parse(testsupport::readFile(fs::path(ORVIX_RESOURCES_DIR) / "deployment.json"));
  settings["trace_lines"] = false;
  testsupport::writeFile(dir / "quiet.json", settings.dump());
  // The second pass shows that --verbose cannot bring the traces back once the settings turn them
  // off. Both passes share one home folder, so the last check for the log file covers both.
  for (const std::string& extra : {std::string(), std::string(" --verbose")}) {
    const SplitRun r = runSplit(dir, onceArgs() + " --settings " + (dir / "quiet.json").string() + extra);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("tormi: logged out"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tormi: trace lines are off"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("tormi: trace lines go to"), std::string::npos) << r.out;
    for (const std::string& stream : {r.out, r.err}) {
      EXPECT_EQ(stream.find("CMD_ENCRYPT_SEND_DATA_REQ:"), std::string::npos) << stream;
      EXPECT_EQ(stream.find("recvthread exit"), std::string::npos) << stream;
    }
    EXPECT_FALSE(fs::exists(home() / "Library/Logs/trace.log"));
  }
}

TEST_F(QuietOutputTest, ALoginLeavesTheHomeFolderPrivateAndTightensAnOldOne) {
  // A home folder of an earlier version, open to every local user.
  fs::create_directories(home() / "Documents/1001");
  testsupport::writeFile(home() / "Documents/Orvix.log", "an old line\n");
  testsupport::writeFile(home() / "Documents/1001/old-note.txt", "kept");
  // The modes are set explicitly, because those given at creation depend on the umask of whoever
  // runs the test.
  for (const auto& p : {home(), home() / "Documents", home() / "Documents/1001"}) fs::permissions(p, fs::perms(0755));
  for (const auto& p : {home() / "Documents/Orvix.log", home() / "Documents/1001/old-note.txt"})
    fs::permissions(p, fs::perms(0644));

  // With umask 022 a newly created file would by default be readable by everyone, so private modes
  // can only come from the application itself, not from a strict umask in the tester's shell.
  const SplitRun r = runSplit(dir, onceArgs(), "umask 022; ");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // These two files are new in this run. Without them the check of the modes below would look at
  // little more than the old entries made above.
  ASSERT_TRUE(fs::exists(home() / "Documents/1001/orvix.sqlite"));
  ASSERT_TRUE(fs::exists(home() / "Documents/rsa_public.key"));
  // Tightening the modes must not replace or empty the user's old files.
  EXPECT_EQ(testsupport::readFile(home() / "Documents/1001/old-note.txt"), "kept");
  const auto open = testsupport::entriesOpenToOthers(home());
  EXPECT_TRUE(open.empty()) << testing::PrintToString(open);
}

TEST(QuietConsoleTest, TheConsoleKeepsItsTracesInAPrivateFileOfTheHome) {
  TempDir dir;
  portalserver::PortalServer portal;
  ASSERT_GT(portal.start(), 0);
  imserver::ServerPair im;
  ASSERT_TRUE(im.start());
  // The folder has to exist before the key is written into it. This run gets no --server-key, so
  // the key is put where the client keeps its own copy.
  fs::create_directories(dir / "home/Documents");
  ASSERT_TRUE(im.im().writePublicKeyFile(dir / "home/Documents/rsa_public.key"));
  // The console reads these lines in order from standard input: two fields are picked and filled,
  // 登录 (log in) is tapped, and `quit` ends the run before the time limit does.
  testsupport::writeFile(dir / "script.txt", "tap 3\ntype 10001\ntap 4\ntype pw-1\ntap 登录\nwait 3\nquit\n");

  const SplitRun r = runSplit(dir, "--console --home " + (dir / "home").string() + " --portal " + portal.baseUrl() +
                                       " --access 127.0.0.1:" + std::to_string(im.access().port()) + " < " +
                                       (dir / "script.txt").string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // A console that never logged in would keep its streams free of traces as well, so the login is
  // proved first.
  ASSERT_GE(im.im().requests().count(21), 1u) << r.out;  // the IM logged in
  const fs::path trace = dir / "home/Library/Logs/trace.log";
  EXPECT_NE(r.out.find("tormi: trace lines go to " + trace.string()), std::string::npos) << r.out;
  for (const std::string& stream : {r.out, r.err}) {
    EXPECT_EQ(stream.find("CMD_ENCRYPT_SEND_DATA_REQ:"), std::string::npos) << stream;
  }
  EXPECT_NE(testsupport::readFile(trace).find("CMD_ENCRYPT_SEND_DATA_REQ:"), std::string::npos);
  EXPECT_EQ(testsupport::modeOf(trace), 0600);
}

}  // namespace
