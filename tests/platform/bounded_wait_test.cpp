// The bounds of the tests' own waits: what never comes ends the wait
// within its limit, saying what was waited for.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/bounded_wait.h"

using namespace std::chrono_literals;

namespace {

TEST(BoundedWaitDeathTest, AThreadOrCallThatDoesNotEndStopsTheBinaryNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::atomic<bool> never{false};
        testsupport::TestThread t("waits for a flag nobody sets", [&] {
          while (!never) std::this_thread::sleep_for(1ms);
        }, 200ms);
      },
      "the thread that waits for a flag nobody sets did not end within 0.2 s");
  EXPECT_DEATH(
      {
        testsupport::Watchdog stuck("a call that never returns", 200ms);
        std::this_thread::sleep_for(10s);
      },
      "a call that never returns did not end within 0.2 s");
}

// Run only by the test below, in a process of its own: a test that hangs.
TEST(HangReportProbe, HangsWhenAsked) {
  if (!std::getenv("ORVIX_HANG_REPORT_PROBE")) GTEST_SKIP() << "the hang report's probe, run by the test below";
  std::this_thread::sleep_for(60s);
}

// Whatever a test waits on, every test program stops a test that runs far
// past any test's time, naming it, before CTest's time-out would kill it
// without a word.
TEST(BoundedWait, ATestThatRunsPastTheLimitIsReportedAndStopped) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string line = testsupport::withTimeLimit(
      "ORVIX_HANG_REPORT_PROBE=1 ORVIX_HANG_REPORT_SECONDS=1 '" + self +
      "' --gtest_filter=HangReportProbe.HangsWhenAsked 2>&1; echo \"status $?\"");
  FILE* p = popen(line.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  EXPECT_NE(out.find("HangReportProbe.HangsWhenAsked still runs after 1 s; the stacks of its threads follow"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("status 134"), std::string::npos) << out;  // aborted
}

TEST(BoundedWait, AThreadThatEndsIsJoinedAndWokenWhenTheTestEndsEarly) {
  std::atomic<bool> release{false};
  std::atomic<bool> ended{false};
  {
    testsupport::TestThread t("waits to be let go", [&] {
      while (!release) std::this_thread::sleep_for(1ms);
      ended = true;
    });
    t.unblockWith([&] { release = true; });
  }  // as after an ASSERT that returned early
  EXPECT_TRUE(ended);
}

TEST(BoundedWait, AChildThatDoesNotEndIsKilledAtTheLimit) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    pause();
    _exit(0);
  }
  int status = 0;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(testsupport::waitForChild(pid, &status, 200ms));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "the child was reaped";
}

TEST(BoundedWait, ACommandLineRunsWholeAndIsStoppedAtItsLimit) {
  auto run = [](const std::string& line, std::string* out) {
    FILE* p = popen(line.c_str(), "r");
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out->append(buf, n);
    return pclose(p);
  };
  std::string out;
  int status = run(testsupport::withTimeLimit("cd / && echo 'it''s \"quoted\"' | tr a-z A-Z"), &out);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(out, "ITS \"QUOTED\"\n");
  out.clear();
  const auto started = std::chrono::steady_clock::now();
  status = run(testsupport::withTimeLimit("sleep 20; echo late", 1s), &out);
  EXPECT_EQ(WEXITSTATUS(status), 124);
  EXPECT_EQ(out, "");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

}  // namespace
