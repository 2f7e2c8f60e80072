/*
 * Tests the built program from outside: a script goes in through standard input, everything
 * printed comes back as one text, and that text is cut at the echoed commands to give the screen
 * drawn after each. The whole script runs in one process, so a step starts from the screen the
 * step before it left.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/bounded_wait.h"
#include "support/test_support.h"

using testsupport::TempDir;

namespace {
// Runs the application in console mode with the script as standard input.
std::string runConsole(const TempDir& dir, const std::string& script) {
  testsupport::writeFile(dir / "script.txt", script);
  std::string command = std::string(TORMI_EXECUTABLE) + " --console --home " + (dir / "home").string() +
                        " < " + (dir / "script.txt").string() + " 2>&1";
  std::string out;
  FILE* p = popen(testsupport::withTimeLimit(command).c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // `pclose` waits for the program and gives its exit status; a failure is recorded without
  // stopping, so the output is still returned for the caller's messages.
  EXPECT_EQ(pclose(p), 0);
  return out;
}

// The screen drawn after the command (up to the next command's echo).
std::string screenAfter(const std::string& out, const std::string& command) {
  size_t at = command.empty() ? 0 : out.find("> " + command + "\n");
  // A command that was never echoed gives an empty text: checks that something is present fail on
  // it, checks that something is absent hold.
  if (at == std::string::npos) return "";
  // Skips the echo itself: "> " and the newline are the 3 extra characters, so for "back" found at
  // 100 the screen starts at 107.
  size_t from = command.empty() ? 0 : at + command.size() + 3;
  // The newline in the search keeps a ">" inside a line, as in "[2] 通讯录 >", from ending the
  // screen.
  size_t next = out.find("\n> ", from);
  return out.substr(from, next == std::string::npos ? std::string::npos : next - from);
}
}  // namespace

TEST(ConsoleScript, ReadTheFirstScreenTapAndSeeTheNext) {
  TempDir dir;
  std::string out = runConsole(dir,
                               "tap 通讯录\n"
                               "tap 检查连接\n"
                               "answer 0\n"
                               "tap 打个招呼\n"
                               "answer 1\n"
                               "back\n"
                               "tap 9\n"
                               "quit\n");
  std::string first = screenAfter(out, "");
  EXPECT_NE(first.find("==== Quendal ===="), std::string::npos) << out;
  EXPECT_NE(first.find("[2] 通讯录 >"), std::string::npos) << out;

  // The IM's own back button, in the IM language (Chinese at first start).
  std::string detail = screenAfter(out, "tap 通讯录");
  EXPECT_NE(detail.find("==== 通讯录 ===="), std::string::npos) << out;
  EXPECT_NE(detail.find("[1] 返回\n"), std::string::npos) << out;
  EXPECT_NE(detail.find("这里是通讯录。"), std::string::npos) << out;
  EXPECT_NE(detail.find("(打个招呼)"), std::string::npos) << out;

  // No session: the server check says the network is down, in words.
  std::string check = screenAfter(out, "tap 检查连接");
  EXPECT_NE(check.find("!! ALERT: Quendal"), std::string::npos) << out;
  EXPECT_NE(check.find("!! 网络不可用，请检查网络设置"), std::string::npos) << out;
  EXPECT_NE(check.find("{answer 0} 确定"), std::string::npos) << out;
  EXPECT_EQ(screenAfter(out, "answer 0").find("!! ALERT"), std::string::npos) << out;

  std::string alert = screenAfter(out, "tap 打个招呼");
  EXPECT_NE(alert.find("{answer 1} 确定"), std::string::npos) << out;

  std::string answered = screenAfter(out, "answer 1");
  EXPECT_NE(answered.find("已打招呼。"), std::string::npos) << out;
  EXPECT_EQ(answered.find("!! ALERT"), std::string::npos) << out;

  EXPECT_NE(screenAfter(out, "back").find("==== Quendal ===="), std::string::npos) << out;
  EXPECT_NE(screenAfter(out, "tap 9").find("? could not tap 9"), std::string::npos) << out;
}
