// Trace lines reach one destination: a test sink, standard error, standard
// output or a private file in the home folder's log folder.
#include "platform/debug_log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "platform/console_log.h"
#include "support/private_modes.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::DebugLog;
using testsupport::TempDir;

// Follows trace lines from the logging entry points to wherever DebugLog currently sends them. The
// destination, the sink and the on/off switch are static state shared by the whole process, so the
// fixture puts them back after each test. A sink takes the lines ahead of the chosen file, and the
// file is used again once the sink is cleared. The switch comes before both: while it is off,
// nothing is delivered, whatever the destination.
class DebugLogTest : public ::testing::Test {
 protected:
  // The sinks set below capture a vector local to the test, so one left in place would write to a
  // dead object on the next trace line.
  void TearDown() override {
    DebugLog::setSink(nullptr);
    DebugLog::toStandardError();
    DebugLog::setEnabled(true);
  }
};

// Gives the va_list entry point a variadic caller, so that it can be tested beside the others.
void traceV(const char* format, ...) {
  va_list args;
  va_start(args, format);
  platform::debugLogV(format, args);
  va_end(args);
}

TEST_F(DebugLogTest, LinesEndInOneNewlineAndKeepTheirPercentSigns) {
  std::vector<std::string> lines;
  DebugLog::setSink([&](std::string_view line) { lines.emplace_back(line); });
  platform::debugLog("wCmdID:%d\n", 100);
  platform::debugLog("recvthread exit");
  // This entry point takes finished text, not a format, so "% d" is not read as a conversion. Both
  // trailing newlines are dropped before the sink sees the line.
  platform::debugLogLine("100% done\n\n");
  platform::debugLog("%s", std::string(3000, 'x').c_str());  // beyond the stack buffer
  platform::Console::log("a platform console line");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "wCmdID:100");
  EXPECT_EQ(lines[1], "recvthread exit");
  EXPECT_EQ(lines[2], "100% done");
  EXPECT_EQ(lines[3], std::string(3000, 'x'));
  EXPECT_EQ(lines[4], "a platform console line");
}

TEST_F(DebugLogTest, StandardErrorByDefaultStandardOutputOnlyWhenAsked) {
  struct Case {
    void (*choose)();
    std::string out, err;
  };
  for (const Case& k : {Case{&DebugLog::toStandardError, "", "recvthread exit\n"},
                        Case{&DebugLog::toStandardOutput, "recvthread exit\n", ""}}) {
    k.choose();
    // Both streams are captured for each choice, so a line that also reached the other stream
    // would fail the test.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    platform::debugLog("recvthread exit\n");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, k.out);
    EXPECT_EQ(err, k.err);
  }
}

TEST_F(DebugLogTest, AFileDestinationIsPrivateAppendsAndStartsAfreshWhenFull) {
  // Under this mask, files and folders made with default modes would be 0644 and 0755, so the 0600
  // and 0700 below show that the modes are set on purpose.
  testsupport::ScopedUmask mask(022);
  TempDir dir;
  const fs::path file = dir / "Library/Logs/trace.log";
  EXPECT_EQ(DebugLog::target(), DebugLog::Target::StandardError);
  // The Library/Logs folders do not exist yet; choosing the file creates them.
  ASSERT_TRUE(DebugLog::toFile(file));
  EXPECT_EQ(DebugLog::target(), DebugLog::Target::File);
  EXPECT_EQ(DebugLog::filePath(), file);
  platform::debugLog("CMD_ENCRYPT_SEND_DATA_REQ:%d\n", 54);
  platform::debugLog("alivethread exit\n");
  // The file is read while it is still the destination, so each line has to be written out by the
  // time debugLog returns.
  EXPECT_EQ(testsupport::readFile(file), "CMD_ENCRYPT_SEND_DATA_REQ:54\nalivethread exit\n");
  EXPECT_EQ(testsupport::modeOf(file), 0600);
  EXPECT_EQ(testsupport::modeOf(dir / "Library/Logs"), 0700);

  // A file that cannot be opened keeps the destination as it was.
  testsupport::writeFile(dir / "blocker", "x");
  // The parent here is a regular file, so the path cannot be opened.
  EXPECT_FALSE(DebugLog::toFile(dir / "blocker/trace.log"));
  EXPECT_EQ(DebugLog::filePath(), file);

  // A full file (sparse, so the test writes nothing much) is kept aside.
  DebugLog::toStandardError();
  // A file of exactly the maximum size already counts as full. The size is judged when the file is
  // chosen again: the old one moves to the name with ".1" added and a new one starts empty.
  fs::resize_file(file, DebugLog::kDebugLogMaxBytes);
  ASSERT_TRUE(DebugLog::toFile(file));
  platform::debugLog("after the roll-over");
  EXPECT_EQ(testsupport::readFile(file), "after the roll-over\n");
  EXPECT_EQ(fs::file_size(file.string() + ".1"), static_cast<uintmax_t>(DebugLog::kDebugLogMaxBytes));
}

TEST_F(DebugLogTest, SwitchedOffNoLineReachesTheSinkOrTheFileUntilSwitchedOnAgain) {
  std::vector<std::string> lines;
  const auto everyEntryPoint = [] {
    platform::debugLog("CMD_ENCRYPT_SEND_DATA_REQ:%d\n", 54);
    traceV("wCmdID:%d", 100);
    platform::debugLogLine("recvthread exit");
    platform::Console::log("a platform console line");
  };

  EXPECT_TRUE(platform::debugLogEnabled());
  DebugLog::setEnabled(false);
  EXPECT_FALSE(platform::debugLogEnabled());
  testing::internal::CaptureStderr();
  everyEntryPoint();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  TempDir dir;
  const fs::path file = dir / "trace.log";
  // A file can be chosen while logging is off; it is created, but stays empty.
  ASSERT_TRUE(DebugLog::toFile(file));
  everyEntryPoint();
  DebugLog::setSink([&](std::string_view line) { lines.emplace_back(line); });
  everyEntryPoint();
  EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
  EXPECT_EQ(testsupport::readFile(file), "");

  DebugLog::setEnabled(true);
  // The sink is still set, so it alone gets these four lines; the final check of the file would
  // show any that went there too.
  everyEntryPoint();
  EXPECT_EQ(lines, (std::vector<std::string>{"CMD_ENCRYPT_SEND_DATA_REQ:54", "wCmdID:100", "recvthread exit",
                                              "a platform console line"}));
  DebugLog::setSink(nullptr);
  platform::debugLog("alivethread exit\n");
  EXPECT_EQ(testsupport::readFile(file), "alivethread exit\n");
}

}  // namespace
