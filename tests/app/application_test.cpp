/*
 * Checks command-line parsing in-process and the built program as a child process. The parsing
 * tests compare parsed fields and exact error texts. Runs that end by themselves go through
 * runTormi, which hands back exit status and output. Tests that must signal or converse with a
 * live process fork and exec it, wait for a visible sign of readiness (a folder or a screen text),
 * then act and check for a normal exit with status 0. Those waits for the child are bounded at 30
 * seconds.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/options.h"
#include "run_tormi.h"
#include "support/bounded_wait.h"
#include "support/test_support.h"

using testsupport::TempDir;

TEST(OptionsTest, ParsesEveryOptionAndRejectsTheRest) {
  std::string error;
  auto o = app::parseOptions({"--home", "/h", "--settings", "s.json", "--once"}, &error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->home, "/h");
  EXPECT_EQ(o->settings, "s.json");
  EXPECT_TRUE(o->once);
  EXPECT_FALSE(app::parseOptions({"--bogus"}, &error));
  EXPECT_EQ(error, "unknown argument: --bogus");
  // A known option in last place has nothing after it to take as its value, which must give a
  // different message from an unknown one.
  EXPECT_FALSE(app::parseOptions({"--home"}, &error));
  EXPECT_EQ(error, "--home needs a value");
}

TEST(OptionsTest, AccessServerAndLogin) {
  std::string error;
  auto o = app::parseOptions(
      {"--access", "127.0.0.1:9100", "--account", "demo", "--password-file", "pw"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->accessHost, "127.0.0.1");
  EXPECT_EQ(o->accessPort, 9100);
  EXPECT_EQ(o->account, "demo");
  EXPECT_EQ(o->passwordFile, "pw");
  // In turn: no colon, empty host, empty port, the values just outside 1 to 65535, and trailing
  // junk that must not be read as port 9.
  for (const char* bad : {"127.0.0.1", ":9100", "host:", "host:0", "host:65536", "host:9x"}) {
    EXPECT_FALSE(app::parseOptions({"--access", bad}, &error)) << bad;
    EXPECT_EQ(error, std::string("--access needs HOST:PORT, not ") + bad);
  }
}

TEST(OptionsTest, FilePortIsAPortNumber) {
  std::string error;
  auto o = app::parseOptions({"--file-port", "9300"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->filePort, 9300);
  // "-1" has to be consumed as the option's value and quoted back, not treated as another option.
  for (const char* bad : {"0", "65536", "9x", "-1", "123456"}) {
    EXPECT_FALSE(app::parseOptions({"--file-port", bad}, &error)) << bad;
    EXPECT_EQ(error, std::string("--file-port needs a port number, not ") + bad);
  }
}

TEST(OptionsTest, PortalAddressIsAWebAddressWithoutTrailingSlashes) {
  std::string error;
  // Both trailing slashes go, while the two after "http:" stay.
  auto o = app::parseOptions({"--portal", "http://127.0.0.1:8180//"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->portal, "http://127.0.0.1:8180");
  for (const char* bad : {"127.0.0.1:8180", "ftp://host", "file:///etc"}) {
    EXPECT_FALSE(app::parseOptions({"--portal", bad}, &error)) << bad;
    EXPECT_EQ(error, std::string("--portal needs an http:// or https:// address, not ") + bad);
  }
}

using apptest::runTormi;

TEST(ApplicationTest, OnceStartsCreatesTheHomeAndExitsCleanly) {
  TempDir dir;
  // The test itself never creates "home" inside the temporary folder, so finding Documents there
  // shows the program made both levels.
  auto r = runTormi("--home " + (dir / "home").string() + " --once");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "home/Documents"));
  EXPECT_NE(r.output.find("IM 127.0.0.1:9002"), std::string::npos) << r.output;
}

TEST(ApplicationTest, BadArgumentsAndSettingsExitWithStatusTwoAndOneLine) {
  TempDir dir;
  testsupport::writeFile(dir / "bad.json", "{ not json");
  // The first element is spelled std::string because a braced list in a range-for needs one common
  // type; the other two are already strings by concatenation.
  for (const std::string& args : {std::string("--frobnicate"),
                                  "--settings " + (dir / "absent.json").string() + " --once",
                                  "--settings " + (dir / "bad.json").string() + " --once"}) {
    auto r = runTormi(args + " --home " + dir.str());
    EXPECT_EQ(r.status, 2) << args;
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(r.output.rfind("tormi: ", 0), 0u) << r.output;
  }
}

TEST(ApplicationTest, CtrlCStopsTheMainLoop) {
  TempDir dir;
  // Built before the fork: the child then only reads the pointer and allocates nothing.
  const std::string home = dir.str();
  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
    execl(TORMI_EXECUTABLE, TORMI_EXECUTABLE, "--home", home.c_str(), nullptr);
    // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, and 127 fails the status check below.
    _exit(127);
  }
  testsupport::ChildGuard child(pid);
  // Its home folder appears once its signal handling is in place.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(dir / "Documents") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(dir / "Documents")) << "the application made no home folder within 30 s";
  // Sent before the handler is in place, SIGINT would kill the process by default action and
  // WIFEXITED would be false.
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_TRUE(child.wait(&status, std::chrono::seconds(30))) << "the application did not stop within 30 s of SIGINT";
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ApplicationTest, CtrlCEndsTheConsoleWhileItWaitsForInput) {
  TempDir dir;
  const std::string home = dir.str();
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[1]);
    close(out[0]);
    execl(TORMI_EXECUTABLE, TORMI_EXECUTABLE, "--console", "--home", home.c_str(), nullptr);
    _exit(127);
  }
  testsupport::ChildGuard child(pid);
  close(in[0]);
  // With this copy of the write end closed, read can report end of file once the child is gone.
  close(out[1]);
  // Wait for the first screen; standard input stays open and silent.
  std::string shown;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (shown.find("设置 >") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    // A timeout is no failure: going round again rechecks the deadline every 100 ms.
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    shown.append(buf, static_cast<size_t>(n));
  }
  // EXPECT rather than ASSERT, so a missing screen still lets the child be stopped and the pipes
  // closed below.
  EXPECT_NE(shown.find("设置 >"), std::string::npos) << shown;
  kill(pid, SIGINT);
  int status = 0;
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool reaped = false;
  // waitpid with WNOHANG gives 0 while the child runs; the comparison binds before the assignment,
  // so reaped holds a bool.
  while (!(reaped = waitpid(pid, &status, WNOHANG) != 0)) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the console did not stop within 30 s of SIGINT";
      break;
    }
    // Keep its output flowing so it never blocks on a full pipe.
    char buf[512];
    pollfd p{out[0], POLLIN, 0};
    // At end of file poll returns at once and read gives 0, so without the sleep this loop would
    // spin.
    if (poll(&p, 1, 10) > 0 && read(out[0], buf, sizeof buf) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The child was collected here directly, so the guard must drop a pid the system may reuse;
  // after a timeout it keeps it.
  if (reaped) child.release();
  // Open until now, so the console cannot have ended because its input did.
  close(in[1]);
  close(out[0]);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ApplicationTest, TheConsoleAnswersEachCommandAtOnceThroughPipesAndEchoesItOnce) {
  TempDir dir;
  const std::string home = dir.str();
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    // Were this copy kept, the child would hold a write end of its own input and never see it end
    // when the test closes in[1].
    close(in[1]);
    close(out[0]);
    execl(TORMI_EXECUTABLE, TORMI_EXECUTABLE, "--console", "--home", home.c_str(), nullptr);
    _exit(127);
  }
  testsupport::ChildGuard child(pid);
  close(in[0]);
  close(out[1]);
  std::string shown;
  // Reads until the text shows, with standard input left open.
  auto waitFor = [&](const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The text gathered so far is searched as a whole, so an answer split over several reads is
    // still found, as is one that arrived earlier.
    while (shown.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[512];
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      shown.append(buf, static_cast<size_t>(n));
    }
    return shown.find(text) != std::string::npos;
  };
  auto send = [&](const std::string& line) { return write(in[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()); };
  EXPECT_TRUE(waitFor("设置 >")) << shown;
  for (const auto& [command, answer] : {std::pair<std::string, std::string>{"help", "commands: tap N"},
                                        {"bogus", "? unknown command: bogus"},
                                        {"tap 通讯录", "这里是通讯录。"}}) {
    // The next command goes out only after this answer shows or the wait gives up, with input
    // still open, so the console cannot hold answers back until end of input.
    ASSERT_TRUE(send(command + "\n"));
    EXPECT_TRUE(waitFor(answer)) << command << "\n" << shown;
  }
  // Closes the last write end, which gives the console end of input, its cue to finish.
  close(in[1]);
  int status = 0;
  EXPECT_TRUE(child.wait(&status, std::chrono::seconds(30))) << "the console did not end within 30 s of its input";
  char buf[512];
  while (read(out[0], buf, sizeof buf) > 0) {
  }
  close(out[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // A pipe does not show what was sent: the console prints it, once.
  size_t first = shown.find("> tap 通讯录\n");
  EXPECT_NE(first, std::string::npos) << shown;
  // If the first search failed, npos + 1 wraps to 0 and this repeats the full search, so only the
  // check above fails.
  EXPECT_EQ(shown.find("> tap 通讯录\n", first + 1), std::string::npos) << shown;
}
