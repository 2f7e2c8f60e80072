// Database archives with the archive password, refused malicious archives,
// and gzip / zlib inflate.
#include <sys/resource.h>
#include <zlib.h>

#include <cstdlib>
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

// With a password every entry must be enciphered: a plain one may come
// from anyone who can place a file at the archive's URL.
TEST_F(ArchiveTest, APlainEntryWhereAPasswordIsGivenIsRefused) {
  writeFile(userDir() / "orvix.sqlite", "old");
  makeArchive({{"orvix.sqlite", "planted"}}, "");
  EXPECT_FALSE(StringUtil::unzipDb());
  EXPECT_EQ(readFile(userDir() / "orvix.sqlite"), "old");
}

namespace {
// Sets the uncompressed size both headers of the archive's one entry tell.
void tellUncompressedSize(const fs::path& archive, uint32_t size) {
  std::string bytes = readFile(archive);
  auto put = [&bytes, size](const std::string& signature, size_t offset) {
    const size_t at = bytes.find(signature);
    ASSERT_NE(at, std::string::npos) << "no header " << signature.size();
    for (int i = 0; i < 4; ++i) bytes[at + offset + i] = static_cast<char>((size >> (8 * i)) & 0xff);
  };
  put(std::string("PK\x03\x04", 4), 22);
  put(std::string("PK\x01\x02", 4), 24);
  writeFile(archive, bytes);
}
// Ends the process: 0 when the unpacking failed without writing a file
// past 4 MiB (the limit kills the process at the first byte past it).
[[noreturn]] void unpackWithinFileSizeLimit(const fs::path& archive, const std::string& password,
                                            const fs::path& destination) {
  const rlimit limit{4u << 20, 4u << 20};
  setrlimit(RLIMIT_FSIZE, &limit);
  const auto result = util::extractZipArchive(archive, password, destination, std::set<std::string>{"orvix.sqlite"});
  std::_Exit(result == util::ExtractResult::kFailed ? 0 : 1);
}
}  // namespace

// An entry that inflates past the size it tells, or archives that tell more
// than the bound, are stopped while being written: a process that may
// write no more than 4 MiB per file unpacks them without meeting that limit
// (it would be killed by SIGXFSZ), and nothing is left behind.
TEST_F(ArchiveTest, UnpackingStopsAtTheToldSizeAndTheBound) {
  testsupport::TempDir work;
  const fs::path zeros = work / "zeros";
  writeFile(zeros, std::string(24u << 20, '\0'));
  const fs::path archive = work / "bomb.zip";
  ASSERT_EQ(util::writeZipArchive(archive, password_, {{"orvix.sqlite", zeros}}), 1u);
  ASSERT_LT(fs::file_size(archive), 1u << 20);
  const fs::path destination = work / "out";
  fs::create_directories(destination);
  const uint32_t told[] = {1024, 0xC0000000u};  // too small; past the 2 GiB bound
  for (uint32_t size : told) {
    SCOPED_TRACE(size);
    tellUncompressedSize(archive, size);
    EXPECT_EXIT(unpackWithinFileSizeLimit(archive, password_, destination), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(util::extractZipArchive(archive, password_, destination, {"orvix.sqlite"}),
              util::ExtractResult::kFailed);
    EXPECT_TRUE(fs::is_empty(destination));
  }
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
