// Database archives with the archive password, refused malicious archives,
// and gzip / zlib inflate.
#include <zlib.h>

#include <filesystem>

#include "platform/deployment_settings.h"
#include "util/GzipUtil.h"
#include "util/StringUtil.h"
#include "util/zip_archive.h"
#include "util_fixture.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace utiltest {

class ArchiveTest : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    fs::create_directories(userDir());
    password_ = platform::DeploymentSettings::current().archivePassword;
  }
  // Builds an archive at the archive path from (entry name, content) pairs.
  void makeArchive(const std::vector<std::pair<std::string, std::string>>& entries,
                   const std::string& password) {
    testsupport::TempDir sources;
    std::vector<std::pair<std::string, fs::path>> list;
    int i = 0;
    for (const auto& [name, content] : entries) {
      const fs::path p = sources / ("src" + std::to_string(i++));
      writeFile(p, content);
      list.emplace_back(name, p);
    }
    ASSERT_EQ(util::writeZipArchive(StringUtil::getZipDbFilePath(), password, list), list.size());
  }
  std::string password_;
};

TEST_F(ArchiveTest, ZipAndUnzipRoundTripWithThePassword) {
  ASSERT_EQ(password_.size(), 12u);
  const std::string db(100000, 'd');
  writeFile(userDir() / "orvix.sqlite", db);
  writeFile(documents() / "orvix_user.sqlite", "user database");
  ASSERT_TRUE(StringUtil::zipDb());
  // The entries are enciphered: the plain content is not in the archive.
  EXPECT_EQ(readFile(StringUtil::getZipDbFilePath()).find("user database"), std::string::npos);

  writeFile(userDir() / "orvix.sqlite", "replaced later");
  ASSERT_TRUE(StringUtil::unzipDb());
  EXPECT_EQ(readFile(userDir() / "orvix.sqlite"), db);
  EXPECT_EQ(readFile(userDir() / "orvix_user.sqlite"), "user database");
  EXPECT_FALSE(fs::exists(StringUtil::getZipDbFilePath()));
  // No temporary folder is left behind.
  for (const auto& e : fs::directory_iterator(userDir())) {
    EXPECT_FALSE(e.path().filename().string().starts_with(".unzip")) << e.path();
  }
}

TEST_F(ArchiveTest, SingleEntryArchiveReplacesTheDatabase) {
  writeFile(userDir() / "orvix.sqlite", "old");
  makeArchive({{"orvix.sqlite", "new org"}}, password_);
  EXPECT_TRUE(StringUtil::unzipDb());
  EXPECT_EQ(readFile(userDir() / "orvix.sqlite"), "new org");
}

TEST_F(ArchiveTest, ReadsAnArchiveMadeByAnotherZipTool) {
  // Made by Info-ZIP's zip with -P and the deployment's archive password.
  fs::copy_file(fs::path(ORVIX_SOURCE_DIR) / "tests/util/data/file_service_archive.zip",
                StringUtil::getZipDbFilePath());
  ASSERT_TRUE(StringUtil::unzipDb());
  EXPECT_EQ(readFile(userDir() / "orvix.sqlite"), "org from the file service\n");
  EXPECT_EQ(readFile(userDir() / "orvix_user.sqlite"), "user db\n");
}

TEST_F(ArchiveTest, WrongPasswordLeavesEverythingInPlace) {
  writeFile(userDir() / "orvix.sqlite", "old");
  makeArchive({{"orvix.sqlite", std::string(5000, 'n')}}, "WrongPass123");
  EXPECT_FALSE(StringUtil::unzipDb());
  EXPECT_TRUE(fs::exists(StringUtil::getZipDbFilePath()));
  EXPECT_EQ(readFile(userDir() / "orvix.sqlite"), "old");
}

// The second database cannot be moved into place (a folder stands where it
// goes): the first is put back as it was, so a NO changes nothing.
TEST_F(ArchiveTest, ASecondMoveThatFailsPutsTheFirstDatabaseBack) {
  writeFile(userDir() / "orvix.sqlite", "old org");
  fs::create_directories(userDir() / "orvix_user.sqlite" / "in the way");
  makeArchive({{"orvix.sqlite", "new org"}, {"orvix_user.sqlite", "new user"}}, password_);
  EXPECT_FALSE(StringUtil::unzipDb());
  EXPECT_EQ(readFile(userDir() / "orvix.sqlite"), "old org");
  EXPECT_TRUE(fs::is_directory(userDir() / "orvix_user.sqlite"));
}

TEST_F(ArchiveTest, MaliciousOrUnexpectedEntriesAreRefused) {
  const std::vector<std::string> names = {"../orvix.sqlite", "/tmp/orvix.sqlite",
                                          "logo/orvix.sqlite", "..\\orvix.sqlite", "..",
                                          "notes.txt"};
  writeFile(userDir() / "orvix.sqlite", "old");
  for (const auto& bad : names) {
    makeArchive({{"orvix.sqlite", "good"}, {bad, "evil"}}, password_);
    EXPECT_FALSE(StringUtil::unzipDb()) << bad;
    EXPECT_EQ(readFile(userDir() / "orvix.sqlite"), "old") << bad;
    EXPECT_FALSE(fs::exists(documents() / "orvix.sqlite")) << bad;
    EXPECT_FALSE(fs::exists(userDir() / "logo" / "orvix.sqlite")) << bad;
    EXPECT_FALSE(fs::exists(userDir() / "notes.txt")) << bad;
  }
}

TEST_F(ArchiveTest, MissingEmptyOrBrokenArchivesFail) {
  EXPECT_FALSE(StringUtil::unzipDb());  // no archive at all
  writeFile(StringUtil::getZipDbFilePath(), "PK\x03\x04 not really a zip");
  EXPECT_FALSE(StringUtil::unzipDb());
  EXPECT_TRUE(fs::exists(StringUtil::getZipDbFilePath()));
  makeArchive({}, password_);
  EXPECT_FALSE(StringUtil::unzipDb());
}

namespace {
std::string compress(const std::string& text, int windowBits) {
  z_stream s{};
  deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, text.size()) + 32, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = static_cast<uInt>(text.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}
}  // namespace

TEST(GzipTest, GzipAndZlibStreamsInflateToTheSameText) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "组织架构 organisation line " + std::to_string(i) + "\n";
  const std::string gz = compress(text, 15 + 16);
  const std::string zl = compress(text, 15);
  ASSERT_GT(text.size(), gz.size() * 3);  // the buffer has to grow several times
  EXPECT_EQ(GzipUtil::uncompressZippedData(gz), text);
  EXPECT_EQ(GzipUtil::uncompressZippedData(zl), text);
}

TEST(GzipTest, BadInputGivesNothing) {
  EXPECT_FALSE(GzipUtil::uncompressZippedData(""));
  EXPECT_FALSE(GzipUtil::uncompressZippedData("x"));
  EXPECT_FALSE(GzipUtil::uncompressZippedData("plain text, not compressed"));
  const std::string gz = compress(std::string(4000, 'a'), 15 + 16);
  EXPECT_FALSE(GzipUtil::uncompressZippedData(gz.substr(0, gz.size() / 2)));  // truncated
  EXPECT_FALSE(GzipUtil::uncompressZippedData(compress("\xFF\xFE not utf-8", 15)));
}

}  // namespace utiltest
