// The diagnostic file log: routing to the engine, rotation at 1 MiB, line
// format and time stamps.
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "support/bounded_wait.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/file_log.h"
#include "util_fixture.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace utiltest {

// Each test logs through LogUtil::debug and then reads back the file at path_, so the checks see
// what reached the disk. SetUp runs the base fixture first, then takes the path from StringUtil
// and hands it to the log, which makes path_ the place where writer and checks meet. Tests that
// need another route change the setting afterwards: an engine context, an empty path, or a folder
// standing at the path.
class FileLogTest : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    path_ = StringUtil::getLogFilePath();
    set_log_file_path(path_.c_str());
  }
  std::string path_;
};

TEST_F(FileLogTest, LineFormat) {
  LogUtil::debug("+[Probe run] hello 你好");
  const std::string text = readFile(path_);
  // regex_match must cover the whole text, so this also proves that the file holds one line and
  // ends with its newline.
  EXPECT_TRUE(std::regex_match(
      text, std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d \[DEBU\]\(\+\[LogUtil debug:\] 15\) \+\[Probe run\] hello 你好\n)")))
      << text;
}

TEST_F(FileLogTest, RotatesOnlyPastOneMebibyte) {
  // At exactly 1048576 bytes the line is still appended: the size is compared before the write,
  // and the limit itself does not rotate. That line pushes the file past the limit, so the next
  // call rotates.
  writeFile(path_, std::string(1048576, 'a'));
  LogUtil::debug("appended");
  EXPECT_GT(fs::file_size(path_), 1048576u);
  EXPECT_FALSE(fs::exists(path_ + ".bak"));

  // An existing backup must not block the rotation. Its 12 bytes cannot pass the size check below;
  // the full log has to arrive there.
  writeFile(path_ + ".bak", "older backup");
  LogUtil::debug("rotates");
  EXPECT_EQ(fs::file_size(path_ + ".bak") > 1048576u, true);
  const std::string fresh = readFile(path_);
  EXPECT_NE(fresh.find("rotates"), std::string::npos);
  EXPECT_EQ(fresh.find("appended"), std::string::npos);
  EXPECT_EQ(std::count(fresh.begin(), fresh.end(), '\n'), 1);
}

TEST_F(FileLogTest, EngineContextTakesTheLine) {
  services_->engineContext = true;
  LogUtil::debug("to the engine");
  EXPECT_FALSE(fs::exists(path_));
  ASSERT_EQ(services_->engineLines.size(), 1u);
  EXPECT_EQ(services_->engineLines[0], "to the engine\n");
}

TEST_F(FileLogTest, NoPathOrUnwritableFileWritesNothingToDisk) {
  set_log_file_path("");
  LogUtil::debug("before the path is set");
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(open_log_file(), nullptr);

  // A folder where the file should be: opening fails, the folder is left
  // alone and the line still reaches the trace log.
  fs::create_directories(path_);
  set_log_file_path(path_.c_str());
  std::vector<std::string> traced;
  platform::DebugLog::setSink([&](std::string_view line) {
    if (line.find("+[LogUtil debug:]") != std::string_view::npos) traced.emplace_back(line);
  });
  LogUtil::debug("cannot be written");
  // The sink holds a reference to the local traced, so it must be taken out before the test ends.
  platform::DebugLog::setSink({});
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_TRUE(fs::is_empty(path_));
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_TRUE(traced[0].ends_with("+[LogUtil debug:] 15) cannot be written")) << traced[0];
}

TEST_F(FileLogTest, TimeStampTruncatesMicroseconds) {
  // 2026-01-01 00:00:00 UTC plus 999,999 and 1,500 microseconds.
  const int64_t base = 1767225600LL * 1000000;
  // Rounding would carry 999,999 to the next second and show .000, and would turn 1,500 into .002.
  EXPECT_TRUE(util::logTimeStampOf(base + 999999).ends_with(".999"));
  EXPECT_TRUE(util::logTimeStampOf(base + 1500).ends_with(".001"));
  EXPECT_TRUE(std::regex_match(util::logTimeStampOf(base), std::regex(R"(\d\d:\d\d:\d\d\.000)")));
}

TEST_F(FileLogTest, LinesOfManyThreadsNeverInterleave) {
  std::vector<testsupport::TestThread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back("writes log lines", [t] {
      for (int i = 0; i < 50; ++i) LogUtil::debug("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  for (auto& th : threads) th.join();
  std::istringstream lines(readFile(path_));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(.* \[DEBU\]\(\+\[LogUtil debug:\] 15\) thread \d line \d+)")))
        << line;
  }
  // Four threads with 50 lines each make 200. A lost line would pass the pattern check above; the
  // count reveals it.
  EXPECT_EQ(count, 200);
}

}  // namespace utiltest
